#include "widgets/GridDelegate.h"
#include "core/GridRoles.h"
#include "core/PersianText.h"

#include "widgets/CellEditor.h"
#include "widgets/GridLook.h"
#include "widgets/InvoiceGrid.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

GridDelegate::GridDelegate(LookupHistory *history, QObject *parent)
    : QStyledItemDelegate(parent), m_history(history)
{
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    auto *editor = new CellEditor(m_history, completes(index.column()), parent);
    editor->setObjectName(QStringLiteral("cellEditor"));
    editor->setAsciiDigits(m_asciiDigitColumns.contains(index.column()));
    editor->setFont(GridLook::currentCellFont());
    editor->setAlignment(Qt::AlignBottom | Qt::AlignLeading);
    editor->setStyleSheet(GridLook::currentCellStyleSheet());
    // The open cell is still a grid cell: a right click on it passes on to the grid's menu
    // rather than opening the edit field's own.
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    auto *self = const_cast<GridDelegate *>(this);
    const QPersistentModelIndex cell(index);
    connect(editor, &CellEditor::editTextChanged, self,
            [self, cell](const QString &text) { Q_EMIT self->editTextChanged(cell, text); });
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *cell = qobject_cast<CellEditor *>(editor))
        cell->load(index.data(Qt::EditRole).toString());
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *cell = qobject_cast<CellEditor *>(editor);
    if (!cell)
        return;
    if (model->data(index, Qt::EditRole).toString() != cell->text())
        model->setData(index, cell->text(), Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (auto *cell = qobject_cast<CellEditor *>(editor))
        Q_EMIT const_cast<GridDelegate *>(this)->editorLeft(cell->text());
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<CellEditor *>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleEditorKey(editor, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::FocusOut:
        // The editor stays open when the focus goes elsewhere, but what was typed is taken
        // into the cell (and the word list) at once, so totals and saving see it.
        // Not while the window itself goes away: the grid is letting go of its editors.
        if (editor->isVisible() && !editor->window()->isHidden()) {
            Q_EMIT commitData(editor);
            Q_EMIT editorLeft(editor->text());
        }
        return false;
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::handleEditorKey(QWidget *editor, QKeyEvent *event)
{
    auto *cell = static_cast<CellEditor *>(editor);
    // Tab and Shift+Tab go from cell to cell; with Ctrl they leave the grid, as in any
    // item view that keeps Tab for itself.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT commitData(editor);
        Q_EMIT leaveRequested(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
        return true;
    case Qt::Key_Escape: {
        // Escape takes back what was typed but the editor stays open.
        auto *view = qobject_cast<QAbstractItemView *>(parent());
        if (view)
            setEditorData(editor, view->currentIndex());
        cell->selectAll();
        return true;
    }
    default:
        break;
    }
    // The grid's clipboard works while editing. Cells on the clipboard are pasted as cells;
    // with text selected in the editor, cut and copy act on that text as in any edit field.
    if (event->matches(QKeySequence::Paste)) {
        if (!InvoiceGrid::clipboardHoldsCells())
            return false;
        Q_EMIT clipboardCommand(ClipboardCommand::Paste);
        return true;
    }
    if (cell->hasSelectedText())
        return false;
    if (event->matches(QKeySequence::Copy)) {
        Q_EMIT clipboardCommand(ClipboardCommand::Copy);
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        Q_EMIT clipboardCommand(ClipboardCommand::Cut);
        return true;
    }
    return false;
}

QString GridDelegate::shownText(const QModelIndex &index) const
{
    return PersianText::shownFigure(index.data().toString(), m_persianDigits);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    if (index.column() == 0) {
        paintFixedCell(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text = PersianText::shownFigure(opt.text, m_persianDigits);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const bool current = view && view->currentIndex() == index;
    if (current && !(opt.state & QStyle::State_Selected)) {
        painter->save();
        painter->fillRect(opt.rect, GridLook::currentCellBrush(opt.rect));
        painter->restore();
        opt.backgroundBrush = Qt::NoBrush;
        opt.font = GridLook::currentCellFont();
        opt.features &= ~QStyleOptionViewItem::Alternate;
    }
    opt.state &= ~QStyle::State_HasFocus;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

void GridDelegate::paintFixedCell(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(r, selected ? QBrush(GridLook::selectionColor()) : GridLook::fixedCellBrush(r));
    painter->setFont(GridLook::fixedCellFont());
    painter->setPen(GridLook::textColor());
    painter->drawText(r.adjusted(2, 0, -2, -2), Qt::AlignBottom | Qt::AlignHCenter, shownText(index));

    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const bool currentRow =
        view && view->currentIndex().isValid() && view->currentIndex().row() == index.row();
    const bool rtl = option.direction == Qt::RightToLeft;
    if (currentRow) {
        // A small arrow at the inner edge points at the current row.
        const int h = 8;
        const int cy = r.center().y();
        const int edge = rtl ? r.left() + 3 : r.right() - 3;
        const int tip = edge;
        const int base = rtl ? edge + h / 2 + 1 : edge - h / 2 - 1;
        QPainterPath arrow;
        arrow.moveTo(tip, cy);
        arrow.lineTo(base, cy - h / 2);
        arrow.lineTo(base, cy + h / 2);
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, GridLook::textColor());
    }
    if (index.data(GridRoles::RowEditedRole).toBool()) {
        // A dot in the outer corner marks a row whose cells were edited.
        const int d = 5;
        const QPoint corner =
            rtl ? QPoint(r.right() - d - 2, r.top() + 3) : QPoint(r.left() + 3, r.top() + 3);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(GridLook::modifiedMarkColor());
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(QRect(corner, QSize(d, d)));
    }
    painter->setPen(GridLook::gridLineColor());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}
