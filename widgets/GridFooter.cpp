/*
 * Paints a footer row that follows the header's column widths and scrolling, with each column's
 * text read from the model's horizontal header data under the role given at construction. The
 * constructor repaints on header resizes and geometry changes, but the footer does not itself
 * watch scrolling, so the owner repaints it then. cellRect places columns where the header puts
 * them, except column 0, which stays pinned at the leading edge. paintEvent draws the scrolling
 * columns first and the pinned one last, over them.
 */
#include "widgets/GridFooter.h"
#include "core/PersianText.h"

#include "widgets/GridLook.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>

GridFooter::GridFooter(QHeaderView *header, int footerRole, QWidget *parent)
    : QWidget(parent), m_header(header), m_role(footerRole)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(false);
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
}

QString GridFooter::text(int column) const
{
    const QAbstractItemModel *model = m_header->model();
    // With no model the footer shows empty text in every column.
    return model ? PersianText::shownFigure(model->headerData(column, Qt::Horizontal, m_role).toString(),
                                            m_persianDigits)
                 : QString();
}

void GridFooter::setPersianDigits(bool on)
{
    m_persianDigits = on;
    update();
}

QRect GridFooter::cellRect(int column) const
{
    // The first column, the row numbers, stays at the leading edge however the others scroll.
    if (column == 0)
        return QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, m_header->sectionSize(0), height()));
    // sectionViewportPosition already includes the header's scroll offset, so these cells move
    // sideways with the items.
    return QRect(m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column), height());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), GridLook::fixedCellBrush(rect()));
    const QAbstractItemModel *model = m_header->model();
    if (!model)
        return;
    painter.setFont(GridLook::fixedCellFont());
    // The fixed first cell is drawn last, over the cells scrolled in under it.
    for (int i = 1; i <= model->columnCount(); ++i) {
        // With three columns, i runs 1, 2, 3 and column comes out 1, 2, 0, so the pinned column is
        // painted after the others; with no columns the loop does not run.
        const int column = i % model->columnCount();
        if (m_header->isSectionHidden(column))
            continue;
        const QRect cell = cellRect(column);
        if (column == 0)
            painter.fillRect(cell, GridLook::fixedCellBrush(rect()));
        painter.setPen(GridLook::gridLineColor());
        painter.drawLine(cell.topLeft(), cell.topRight());
        // The divider goes on the trailing side of each cell, its left edge in a right-to-left
        // layout.
        painter.drawLine(layoutDirection() == Qt::RightToLeft ? cell.topLeft() : cell.topRight(),
                         layoutDirection() == Qt::RightToLeft ? cell.bottomLeft() : cell.bottomRight());
        painter.setPen(GridLook::textColor());
        const Qt::Alignment align = Qt::AlignBottom | (column == 0 ? Qt::AlignHCenter : Qt::AlignLeading);
        painter.drawText(cell.adjusted(3, 0, -3, -3), int(QStyle::visualAlignment(layoutDirection(), align)),
                         text(column));
    }
}
