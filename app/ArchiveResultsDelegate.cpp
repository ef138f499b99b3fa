/*
 * Styles archive list cells from the entry state the model gives under EntryStateRole, on top of
 * the figure styling of FigureDelegate: a void entry gets grey struck-out text, a flagged one a
 * light orange background.
 */
#include "app/ArchiveResultsDelegate.h"

#include "archive/ArchiveResultsModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

void ArchiveResultsDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    FigureDelegate::initStyleOption(option, index);
    using State = ArchiveResultsModel::EntryState;
    switch (State(index.data(ArchiveResultsModel::EntryStateRole).toInt())) {
    case State::Void:
        option->palette.setBrush(QPalette::Text, QBrush(QColor(0x80, 0x80, 0x80)));
        option->font.setStrikeOut(true);
        // The metrics are rebuilt from the struck-out font, so eliding measures the font that is
        // actually drawn.
        option->fontMetrics = QFontMetrics(option->font);
        break;
    case State::Flagged:
        option->backgroundBrush = QBrush(QColor(0xfd, 0xe6, 0xc8));
        break;
    case State::Plain:
        break;
    }
}
