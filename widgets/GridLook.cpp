/*
 * Each function builds a fresh colour, font, brush or style sheet on every call, with nothing
 * cached or shared. The style sheets repeat values as literals: the cell editor's gradient matches
 * currentCellBrush, and the header's colours and 11-pixel bold text match fixedCellBrush,
 * textColor, gridLineColor and fixedCellFont, so changing one side means changing the other by
 * hand.
 */
#include "widgets/GridLook.h"

#include <QLinearGradient>

namespace GridLook {

QColor textColor()
{
    return QColor(8, 55, 114);
}
QColor gridLineColor()
{
    return QColor(208, 215, 229);
}
QColor selectionColor()
{
    return QColor(245, 199, 149);
}
QColor bandColor()
{
    return QColor(240, 244, 250);
}
QColor modifiedMarkColor()
{
    return QColor(255, 120, 40);
}

QFont cellFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    return font;
}

QFont fixedCellFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QFont currentCellFont()
{
    QFont font = cellFont();
    font.setBold(true);
    return font;
}

// The gradient runs from the top to the bottom of the given rectangle, so callers pass the cell's
// own rect to stretch it across that cell.
static QBrush verticalGradient(const QRect &rect, const QColor &from, const QColor &to)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return QBrush(gradient);
}

QBrush fixedCellBrush(const QRect &rect)
{
    return verticalGradient(rect, QColor(241, 243, 243), QColor(200, 201, 202));
}

QBrush currentCellBrush(const QRect &rect)
{
    return verticalGradient(rect, QColor(255, 204, 153), QColor(255, 156, 105));
}

QString currentCellStyleSheet()
{
    return QStringLiteral("QLineEdit { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                          "stop:0 rgb(255,204,153), stop:1 rgb(255,156,105)); color: rgb(0,0,0); "
                          "selection-background-color: rgb(8,55,114); border: none; padding: 0 2px; }");
}

QString headerStyleSheet()
{
    return QStringLiteral("QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                          "stop:0 rgb(241,243,243), stop:1 rgb(200,201,202)); color: rgb(8,55,114); "
                          "border: none; border-right: 1px solid rgb(208,215,229); "
                          "border-bottom: 1px solid rgb(208,215,229); padding: 2px; font-weight: bold; "
                          "font-size: 11px; }");
}

} // namespace GridLook
