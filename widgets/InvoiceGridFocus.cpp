#include "widgets/InvoiceGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

// Where the keyboard focus goes in and out of the grid, and what stays in view while a
// row is edited.

void InvoiceGrid::landOnEditableCell()
{
    if (!model() || model()->rowCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    if (isEditableCell(current))
        return;
    const int row = current.isValid() ? current.row() : 0;
    setCurrentIndex(model()->index(row, firstEditableColumn()));
}

bool InvoiceGrid::startFirstRow(QKeyEvent *event)
{
    // Not on the way in: the focus passes through an empty grid without changing the items.
    const QString text = event->text();
    if (!model() || model()->rowCount() > 0 || text.isEmpty() || !text.at(0).isPrint() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    appendRow();
    if (model()->rowCount() == 0)
        return false;
    setCurrentIndex(model()->index(0, firstEditableColumn()));
    openCurrentEditor();
    QWidget *editor = cellEditor();
    if (!editor)
        return false;
    QApplication::sendEvent(editor, event);
    return true;
}

QWidget *InvoiceGrid::fieldBeside(bool forwards) const
{
    // The grid's own children (its open editor among them) are no fields of the window.
    QWidget *top = window();
    QWidget *field = const_cast<InvoiceGrid *>(this);
    for (;;) {
        field = forwards ? field->nextInFocusChain() : field->previousInFocusChain();
        if (!field || field == this)
            return nullptr;
        if (isAncestorOf(field) || field->window() != top || field->focusProxy())
            continue;
        if ((field->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && field->isEnabled() &&
            field->isVisibleTo(top))
            return field;
    }
}

void InvoiceGrid::leaveGrid(bool forwards)
{
    commitEdit();
    if (QWidget *field = fieldBeside(forwards))
        field->setFocus(forwards ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void InvoiceGrid::fitLastColumn()
{
    if (!model() || model()->columnCount() < 2 || m_fittingLastColumn)
        return;
    const int last = model()->columnCount() - 1;
    int others = 0;
    for (int column = 0; column < last; ++column)
        others += columnWidth(column);
    // A column grown for a long text takes its width from the last one first, so the
    // columns before it stay in view.
    const int width = qMax(LastColumnMinimum, viewport()->width() - others);
    if (columnWidth(last) == width)
        return;
    m_fittingLastColumn = true;
    setColumnWidth(last, width);
    m_fittingLastColumn = false;
}

void InvoiceGrid::keepCurrentRowInView()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Up or down only: the sideways place is the user's.
    QScrollBar *bar = horizontalScrollBar();
    const int sideways = bar->value();
    QTableView::scrollTo(current, EnsureVisible);
    bar->setValue(sideways);
}
