#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

// Colours and fonts of the line-item grids, kept in one place so the view, its delegate
// and its footer agree.
namespace GridLook {

QColor textColor();
QColor gridLineColor();
QColor selectionColor();
QColor bandColor();
QColor modifiedMarkColor();
QFont cellFont();
QFont fixedCellFont();
QFont currentCellFont();
QBrush fixedCellBrush(const QRect &rect);
QBrush currentCellBrush(const QRect &rect);
QString currentCellStyleSheet();
QString headerStyleSheet();
constexpr int rowHeight = 21;

} // namespace GridLook
