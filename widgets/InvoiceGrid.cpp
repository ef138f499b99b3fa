/*
 * Implements an editable table of line items made of three pieces: the grid, a second QTableView
 * laid over it showing only column 0 so the row numbers stay put while the rest scrolls sideways,
 * and a GridFooter placed in a bottom viewport margin. Both views share one model and one
 * selection model, their vertical scroll bars drive each other, and mouse input on the overlay is
 * handed to the grid. Editing goes through a GridDelegate whose signals feed the word history,
 * column growth, leaving the grid and the clipboard commands. Cut and paste are grouped into one
 * undo step when an undo stack is set.
 */
#include "widgets/InvoiceGrid.h"

#include "core/GridRoles.h"

#include "widgets/CellEditor.h"
#include "widgets/GridDelegate.h"
#include "widgets/GridFooter.h"
#include "widgets/GridLook.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUndoStack>

// The delegate gets the address of the grid's own word history, so its editors and the editorLeft
// handler below share one list.
InvoiceGrid::InvoiceGrid(QWidget *parent) : QTableView(parent), m_delegate(new GridDelegate(&m_history, this))
{
    setItemDelegate(m_delegate);
    // Any key or click on an editable cell opens its editor.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setFont(GridLook::cellFont());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // These colours are the same values as GridLook's gridLineColor, bandColor and selectionColor;
    // a change there has to be repeated here.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(208,215,229); "
                                 "alternate-background-color: rgb(240,244,250); "
                                 "selection-background-color: rgb(245,199,149); selection-color: black; }"));

    verticalHeader()->hide();
    // Rows are held at GridLook::rowHeight here and in the overlay so the rows of both views line
    // up pixel for pixel.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(GridLook::rowHeight);
    verticalHeader()->setDefaultSectionSize(GridLook::rowHeight);
    horizontalHeader()->setMinimumSectionSize(16);
    // The last column is fitted to the width left by the others (fitLastColumn): a header
    // that stretches it would not let it give up width when another column grows.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // The header is one row high; placeFrozenColumn lifts the overlay by this height so it covers
    // the header too.
    horizontalHeader()->setFixedHeight(GridLook::rowHeight);
    horizontalHeader()->setStyleSheet(GridLook::headerStyleSheet());

    // Scrolling by pixels lets scrollTo move the view by exactly the width a cell has under the
    // overlay.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The overlay is a child of the grid, not of its viewport; placeFrozenColumn puts it over the
    // viewport's leading edge and the header above it.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("frozenColumn"));
    // The row numbers are painted as the grid paints them, by a delegate of its own: a view
    // takes the commitData and closeEditor of every editor its delegate opens, so sharing the
    // grid's would hand each of the grid's editors to this view too.
    m_frozen->setItemDelegate(new GridDelegate(&m_history, m_frozen));
    // The overlay never takes focus or opens editors: the grid keeps the current cell and the
    // keyboard.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setFrameShape(QFrame::NoFrame);
    // Its own scroll bars stay off; its vertical position comes only from the grid's scroll bar.
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setWordWrap(false);
    m_frozen->setAlternatingRowColors(true);
    m_frozen->setFont(GridLook::cellFont());
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setMinimumSectionSize(GridLook::rowHeight);
    m_frozen->verticalHeader()->setDefaultSectionSize(GridLook::rowHeight);
    m_frozen->horizontalHeader()->setMinimumSectionSize(16);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setHighlightSections(false);
    m_frozen->horizontalHeader()->setFixedHeight(GridLook::rowHeight);
    m_frozen->horizontalHeader()->setStyleSheet(GridLook::headerStyleSheet());
    // Clicks and drags on it are the grid's own, on its row-number column.
    m_frozen->viewport()->installEventFilter(this);
    // The two vertical scroll bars feed each other; setValue with an unchanged value emits
    // nothing, so the pair settles after one round.
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    // A resize of column 0 is copied to the overlay, which is placed again; any resize changes the
    // room left for the last column.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == 0) {
            m_frozen->setColumnWidth(0, size);
            placeFrozenColumn();
        }
        fitLastColumn();
    });

    m_footer = new GridFooter(horizontalHeader(), GridRoles::FooterRole, this);
    // Horizontal scrolling moves sections without resizing them, so the footer is repainted here.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));

    // Each text change in an editor is reported column first, then row, and the column widens to
    // fit the text.
    connect(m_delegate, &GridDelegate::editTextChanged, this,
            [this](const QModelIndex &index, const QString &text) {
                Q_EMIT editChange(index.column(), index.row(), text);
                growColumnFor(index.column(), text);
            });
    // Text left behind when an editor loses focus or is destroyed goes into the word history.
    connect(m_delegate, &GridDelegate::editorLeft, this,
            [this](const QString &text) { m_history.add(text); });
    connect(m_delegate, &GridDelegate::leaveRequested, this, &InvoiceGrid::leaveGrid);
    connect(m_delegate, &GridDelegate::clipboardCommand, this,
            [this](GridDelegate::ClipboardCommand command) {
                switch (command) {
                case GridDelegate::ClipboardCommand::Copy:
                    copyCells();
                    break;
                case GridDelegate::ClipboardCommand::Cut:
                    cutCells();
                    break;
                case GridDelegate::ClipboardCommand::Paste:
                    pasteCells();
                    break;
                }
            });
}

void InvoiceGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // Each setModel gives a view a new selection model, so the grid's is handed to the overlay
    // afterwards; from then on a row selected in one shows selected in the other.
    m_frozen->setSelectionModel(selectionModel());
    if (model) {
        // A reset model brings its columns back into the frozen view: hidden again each time.
        const auto showFirstColumnOnly = [this] {
            if (!this->model())
                return;
            for (int column = 1; column < this->model()->columnCount(); ++column)
                m_frozen->setColumnHidden(column, true);
            m_frozen->setColumnWidth(0, columnWidth(0));
        };
        showFirstColumnOnly();
        // A reset or new columns make the overlay show every column again, so they are hidden
        // again each time.
        connect(model, &QAbstractItemModel::modelReset, m_frozen, showFirstColumnOnly);
        connect(model, &QAbstractItemModel::columnsInserted, m_frozen, showFirstColumnOnly);
        connect(model, &QAbstractItemModel::headerDataChanged, m_footer, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::modelReset, m_footer, qOverload<>(&QWidget::update));
        fitLastColumn();
    }
}

// Widths apply from column 0 in order; columns past the end of the list keep their width, and the
// last column is refit after.
void InvoiceGrid::setColumnWidths(const QList<int> &widths)
{
    for (int column = 0; column < widths.size(); ++column)
        setColumnWidth(column, widths.at(column));
    fitLastColumn();
}

void InvoiceGrid::setAutoCompletion(bool on)
{
    m_delegate->setAutoComplete(on);
    // The delegate setting applies to editors opened later; an editor already open is updated here
    // so the change takes effect at once.
    if (auto *editor = qobject_cast<CellEditor *>(cellEditor()))
        editor->setAutoComplete(m_delegate->completes(currentIndex().column()));
}

void InvoiceGrid::setNoCompletionColumns(const QList<int> &columns)
{
    m_delegate->setNoCompletionColumns(columns);
    if (auto *editor = qobject_cast<CellEditor *>(cellEditor()))
        editor->setAutoComplete(m_delegate->completes(currentIndex().column()));
}

void InvoiceGrid::setAsciiDigitColumns(const QList<int> &columns)
{
    // Only editors opened after this call pick up the new columns; one already open keeps its
    // digit mode.
    m_delegate->setAsciiDigitColumns(columns);
}

void InvoiceGrid::setPersianDigits(bool on)
{
    m_delegate->setPersianDigits(on);
    m_footer->setPersianDigits(on);
    // Cells are repainted so their figures show in the new digits without waiting for another
    // change.
    viewport()->update();
}

QString InvoiceGrid::shownText(const QModelIndex &index) const
{
    return m_delegate->shownText(index);
}

bool InvoiceGrid::autoCompletion() const
{
    return m_delegate->autoComplete();
}

void InvoiceGrid::setKeyActions(QAction *deleteRows, QAction *selectAll)
{
    m_deleteRows = deleteRows;
    m_selectAll = selectAll;
}

QWidget *InvoiceGrid::footer() const
{
    return m_footer;
}

QWidget *InvoiceGrid::cellEditor() const
{
    // Closed editors linger hidden until deleted; the open one is the visible one.
    const auto editors = viewport()->findChildren<CellEditor *>(Qt::FindDirectChildrenOnly);
    for (CellEditor *editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

bool InvoiceGrid::isEditableCell(const QModelIndex &index) const
{
    return index.isValid() && (index.flags() & Qt::ItemIsEditable);
}

int InvoiceGrid::firstEditableColumn() const
{
    // Column 0 is the fixed row-number column, so editing, pasting and moving the cursor start at
    // column 1.
    return 1;
}

void InvoiceGrid::openCurrentEditor()
{
    const QModelIndex current = currentIndex();
    // Does nothing for an invalid or read-only current cell, or while the view is already in
    // EditingState.
    if (isEditableCell(current) && state() != QAbstractItemView::EditingState)
        edit(current, QAbstractItemView::AllEditTriggers, nullptr);
}

void InvoiceGrid::selectItemRows(int first, int last)
{
    // An empty, reversed or out-of-range span selects nothing; otherwise every column of rows
    // first to last is selected and the previous selection dropped.
    if (!model() || first < 0 || last >= model()->rowCount() || first > last)
        return;
    const QItemSelection rows(model()->index(first, 0), model()->index(last, model()->columnCount() - 1));
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives the lowest and highest selected row, covering any unselected rows between them: cells
// selected in rows 2 and 5 give {2, 5}. With nothing selected it falls back to the current row,
// and with no current row both are -1.
QPair<int, int> InvoiceGrid::selectedRowRange() const
{
    int first = -1;
    int last = -1;
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    for (const QModelIndex &index : selected) {
        if (first < 0 || index.row() < first)
            first = index.row();
        last = qMax(last, index.row());
    }
    if (first < 0 && currentIndex().isValid())
        first = last = currentIndex().row();
    return {first, last};
}

void InvoiceGrid::deleteSelectedRows()
{
    const auto [first, last] = selectedRowRange();
    if (!model() || first < 0)
        return;
    // Taken before the removal; qMax keeps the cursor off the row-number column, so a current
    // column of 0 or -1 becomes 1.
    const int column = qMax(currentIndex().column(), firstEditableColumn());
    // Every row from first to last goes, including unselected rows between the selected ones.
    model()->removeRows(first, last - first + 1);
    selectionModel()->clearSelection();
    const int rows = model()->rowCount();
    if (rows > 0)
        setCurrentIndex(model()->index(qMin(first, rows - 1), column));
}

void InvoiceGrid::commitEdit()
{
    // commitData reaches the view, which writes through the delegate's setModelData; it writes
    // only when the text differs from the cell.
    if (QWidget *editor = cellEditor())
        Q_EMIT m_delegate->commitData(editor);
}

void InvoiceGrid::appendRow()
{
    // The model decides whether a row is really added, so callers check rowCount afterwards.
    if (model())
        model()->insertRows(model()->rowCount(), 1);
}

void InvoiceGrid::insertRowBelowCurrent()
{
    if (!model())
        return;
    const QModelIndex current = currentIndex();
    // With no current cell the new row goes at the end.
    const int row = current.isValid() ? current.row() + 1 : model()->rowCount();
    if (model()->insertRows(row, 1))
        setCurrentIndex(model()->index(row, qMax(current.column(), firstEditableColumn())));
}

bool InvoiceGrid::hasFocusWithin() const
{
    const QWidget *focus = QApplication::focusWidget();
    // True when the grid or any child of it, such as an open cell editor, has the keyboard focus.
    return focus && (focus == this || isAncestorOf(focus));
}

void InvoiceGrid::moveCurrentRow(int by)
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return;
    const int row = current.row();
    const int to = row + by;
    if (by == 0 || to < 0 || to >= model()->rowCount())
        return;
    // Read before commitEdit and the move, which can take the focus or the editor away; focus and
    // an editor are brought back only if the user was working in the grid.
    const bool editing = hasFocusWithin();
    commitEdit();
    // moveRows wants the row before which the moved row lands: moving row 2 down by one passes 4,
    // moving it up to 1 passes 1.
    if (!model()->moveRows(QModelIndex(), row, 1, QModelIndex(), by < 0 ? to : to + 1))
        return;
    setCurrentIndex(model()->index(to, qMax(current.column(), firstEditableColumn())));
    if (editing) {
        setFocus(Qt::OtherFocusReason);
        openCurrentEditor();
    }
    // Reports the row's old and new index.
    Q_EMIT rowMoved(row, to);
}

void InvoiceGrid::deleteCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return;
    const bool editing = hasFocusWithin();
    const int row = current.row();
    const int column = qMax(current.column(), firstEditableColumn());
    // What is being typed in the row goes with it, and comes back with it on undo.
    commitEdit();
    model()->removeRows(row, 1);
    selectionModel()->clearSelection();
    const int rows = model()->rowCount();
    if (rows > 0)
        setCurrentIndex(model()->index(qMin(row, rows - 1), column));
    if (editing) {
        setFocus(Qt::OtherFocusReason);
        openCurrentEditor();
    }
}

void InvoiceGrid::showChangedCell(int row, int column, bool edit)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // The open editor shows its cell as it is now: leaving it must not write back the text
    // that was just undone.
    if (QWidget *editor = cellEditor())
        m_delegate->setEditorData(editor, currentIndex());
    // A column of 0 or less keeps the current column, but never the row-number column.
    const int at = column > 0 ? column : qMax(currentIndex().column(), firstEditableColumn());
    // Rows just added are laid out first, so the scroll range reaches them.
    executeDelayedItemsLayout();
    setCurrentIndex(model()->index(row, at));
    scrollTo(currentIndex());
    if (edit) {
        setFocus(Qt::OtherFocusReason);
        openCurrentEditor();
    }
}

void InvoiceGrid::beginStep(const QString &text)
{
    // Each beginStep is matched by an endStep; both are skipped together when no undo stack is
    // set.
    if (m_undoStack)
        m_undoStack->beginMacro(text);
}

void InvoiceGrid::endStep()
{
    if (m_undoStack)
        m_undoStack->endMacro();
}

QList<QPair<int, int>> InvoiceGrid::targetCells() const
{
    QList<QPair<int, int>> cells;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // With more than one selected cell the targets are all editable columns of every row from the
    // first to the last selected row, whatever cells were actually selected; otherwise only the
    // current cell, if editable. Cells come in row order, left to right, which copyCells relies
    // on.
    if (selected.size() > 1) {
        const auto [first, last] = selectedRowRange();
        for (int row = first; row <= last; ++row) {
            for (int column = firstEditableColumn(); column < model()->columnCount(); ++column)
                cells.append({row, column});
        }
    } else if (isEditableCell(currentIndex())) {
        cells.append({currentIndex().row(), currentIndex().column()});
    }
    return cells;
}

void InvoiceGrid::copyCells()
{
    if (!model())
        return;
    // Commits first so text still being typed is part of the copy.
    commitEdit();
    const auto cells = targetCells();
    QString text;
    int row = -1;
    // A tab separates cells of a row and a newline separates rows, with none after the last: cells
    // (2,1), (2,2), (3,1) holding a, b, c give a, tab, b, newline, c.
    for (const auto &[cellRow, column] : cells) {
        if (cellRow != row) {
            if (row >= 0)
                text += QLatin1Char('\n');
            row = cellRow;
        } else {
            text += QLatin1Char('\t');
        }
        text += model()->index(cellRow, column).data(Qt::EditRole).toString();
    }
    // With no target cells the clipboard keeps its old contents.
    if (!cells.isEmpty())
        QApplication::clipboard()->setText(text);
}

void InvoiceGrid::cutCells()
{
    if (!model())
        return;
    // copyCells commits the editor first, so the copied text and the cleared cells agree.
    copyCells();
    // Clearing all target cells becomes one undo step under this label.
    beginStep(QStringLiteral("برش"));
    for (const auto &[row, column] : targetCells())
        model()->setData(model()->index(row, column), QString(), Qt::EditRole);
    endStep();
}

bool InvoiceGrid::clipboardHoldsCells()
{
    const QString text = QApplication::clipboard()->text();
    // Text with a tab or newline counts as cells; anything else is left for the open editor to
    // paste as plain text.
    return text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'));
}

void InvoiceGrid::pasteCells()
{
    if (!model())
        return;
    QString text = QApplication::clipboard()->text();
    // Removing carriage returns makes CR LF line ends split like plain newlines.
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Trailing empty lines, such as the one after a final newline, would otherwise paste blank
    // rows.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // With several cells selected, pasting starts at the first editable column of the first
    // selected row; otherwise at the current cell, moved off column 0.
    int startRow = selected.size() > 1 ? selectedRowRange().first : currentIndex().row();
    int startColumn =
        selected.size() > 1 ? firstEditableColumn() : qMax(currentIndex().column(), firstEditableColumn());
    // With no current cell the lines go into new rows added at the end.
    if (startRow < 0) {
        startRow = model()->rowCount();
        startColumn = firstEditableColumn();
    }
    beginStep(QStringLiteral("چسباندن"));
    for (int i = 0; i < lines.size(); ++i) {
        const int row = startRow + i;
        // Rows are added one at a time as the lines run past the end of the model.
        if (row >= model()->rowCount())
            appendRow();
        const QStringList values = lines.at(i).split(QLatin1Char('\t'));
        // Values beyond the last column are dropped: three values pasted from column 4 of a
        // six-column model fill columns 4 and 5 only.
        for (int j = 0; j < values.size() && startColumn + j < model()->columnCount(); ++j)
            model()->setData(model()->index(row, startColumn + j), values.at(j), Qt::EditRole);
    }
    endStep();
}

bool InvoiceGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the grid handles itself must not be taken by the window's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        // These tests must match those in keyPressEvent: a key accepted here but not handled there
        // would do nothing at all.
        const bool insert = key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier;
        const bool del = key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::AltModifier);
        if (insert || del || key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)) {
            key->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void InvoiceGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        insertRowBelowCurrent();
    } else if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::AltModifier)) {
        // A delete-rows action given through setKeyActions takes precedence, so the key does what
        // that action does; without one the selected rows are removed directly.
        if (m_deleteRows)
            m_deleteRows->trigger();
        else
            deleteSelectedRows();
    } else if (event->matches(QKeySequence::SelectAll)) {
        // Select All acts only through the action given by setKeyActions.
        if (m_selectAll)
            m_selectAll->trigger();
    } else if (event->matches(QKeySequence::Copy)) {
        copyCells();
    } else if (event->matches(QKeySequence::Cut)) {
        cutCells();
    } else if (event->matches(QKeySequence::Paste)) {
        pasteCells();
    } else if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
               (event->modifiers() & Qt::ControlModifier)) {
        leaveGrid(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
    } else if (startFirstRow(event)) {
        return;
    } else {
        QTableView::keyPressEvent(event);
        return;
    }
    // Each branch above handled its key, so the event is accepted and goes no further.
    event->accept();
}

void InvoiceGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_dragging = false;
    m_pressRow = -1;
    // A left press on the row-number column may start a row drag; its row and point are kept until
    // the release.
    if (index.isValid() && index.column() == 0 && event->button() == Qt::LeftButton) {
        m_pressRow = index.row();
        m_pressPos = event->position().toPoint();
        setFocus(Qt::MouseFocusReason);
    }
    // The press still reaches the view, which sets the current cell and selection as usual.
    QTableView::mousePressEvent(event);
}

void InvoiceGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        const QPoint pos = event->position().toPoint();
        // A drag starts only once the pointer has moved the platform's drag distance, so a plain
        // click on a row number stays a click.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            m_dropRow = dropRowAt(pos.y());
            viewport()->update();
        }
        // While a row-number press is held, moves never reach the view, so no selection is dragged
        // out.
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void InvoiceGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const int from = m_pressRow;
        const int to = m_dropRow;
        m_dragging = false;
        m_pressRow = -1;
        m_dropRow = -1;
        viewport()->update();
        // A drop at from or from + 1 leaves the row where it is, so nothing moves; the drop row is
        // the gap before which the row lands.
        if (model() && to >= 0 && to != from && to != from + 1 &&
            model()->moveRows(QModelIndex(), from, 1, QModelIndex(), to)) {
            // Dragging row 1 to gap 4 puts it at index 3, since the rows below it close up by one.
            const int row = to > from ? to - 1 : to;
            setCurrentIndex(model()->index(row, 0));
            selectItemRows(row, row);
            // Reports the row's old and final index.
            Q_EMIT rowMoved(from, row);
        }
        event->accept();
        return;
    }
    m_pressRow = -1;
    const QModelIndex index = indexAt(event->position().toPoint());
    // The view sees the release before clickCell, so the current cell and selection already
    // reflect the click.
    QTableView::mouseReleaseEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton) {
        // Stored before the signal, so anything reading m_clickModifiers while handling clickCell
        // sees this click's keys.
        m_clickModifiers = event->modifiers();
        Q_EMIT clickCell(index.row(), index.column());
    }
}

// Returns the gap between rows nearest the pointer: above a row's middle means before it, below
// means after it. Unscrolled, with 21-pixel rows, y 55 is in row 2, which starts at 42, and past
// 42 + 10, giving 3. Below the last row rowAt gives -1 and the gap after all rows is returned;
// with no rows or above the top, 0.
int InvoiceGrid::dropRowAt(int y) const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0 || y < 0)
        return 0;
    const int row = rowAt(y);
    if (row < 0)
        return rows;
    return y > rowViewportPosition(row) + rowHeight(row) / 2 ? row + 1 : row;
}

void InvoiceGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Only entry by Tab or Shift+Tab moves the cursor through landOnEditableCell, before an editor
    // is opened.
    if (byKeyboard)
        landOnEditableCell();
    // Any focus in, even by mouse, opens the current cell's editor when none is open.
    openCurrentEditor();
    // An editor left open when the focus went elsewhere takes the keys again.
    if (QWidget *editor = cellEditor(); editor && byKeyboard)
        editor->setFocus(event->reason());
}

void InvoiceGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moving within a row emits nothing.
    if (current.row() != previous.row())
        Q_EMIT currentRowChanged(current.row());
    // The row-number column marks the current row.
    if (previous.isValid())
        update(previous.sibling(previous.row(), 0));
    if (current.isValid())
        update(current.sibling(current.row(), 0));
    m_frozen->viewport()->update();
}

void InvoiceGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Next-item and previous-item hints are taken over: the editor closes with no hint so the base
    // view does not move the cursor itself, and advance moves it instead.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        advance(hint == QAbstractItemDelegate::EditPreviousItem);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void InvoiceGrid::advance(bool backwards)
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return;
    int row = current.row();
    int column = current.column();
    const int lastColumn = model()->columnCount() - 1;
    if (!backwards) {
        // Forwards goes to the next column, or from the last column to the first editable column
        // of the next row: with five columns, (2, 4) goes to (3, 1).
        if (column < lastColumn) {
            ++column;
        } else {
            // At the last row a row is appended; if the model adds none, the check below leaves
            // the cursor on the last cell.
            if (row == model()->rowCount() - 1)
                appendRow();
            if (row + 1 < model()->rowCount()) {
                ++row;
                column = firstEditableColumn();
            }
        }
    } else if (column > firstEditableColumn()) {
        --column;
    } else if (row > 0) {
        --row;
        column = lastColumn;
    }
    setCurrentIndex(model()->index(row, column));
    openCurrentEditor();
}

QModelIndex InvoiceGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // Moving down from the last row appends a row and goes to it in the same column; if the model
    // adds none, the base view's move is used.
    if (cursorAction == MoveDown && model() && current.isValid() &&
        current.row() == model()->rowCount() - 1) {
        appendRow();
        if (current.row() + 1 < model()->rowCount())
            return model()->index(current.row() + 1, current.column());
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

QItemSelectionModel::SelectionFlags InvoiceGrid::selectionCommand(const QModelIndex &index,
                                                                  const QEvent *event) const
{
    // No range selection: a click or a key selects the one cell; whole rows are selected
    // only through the row-number column.
    if (event && event->type() == QEvent::MouseMove)
        return QItemSelectionModel::NoUpdate;
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    // Each valid press or key replaces the selection with the one cell, so Ctrl and Shift add
    // nothing here.
    return QItemSelectionModel::ClearAndSelect;
}

void InvoiceGrid::growColumnFor(int column, const QString &text)
{
    // The last column is sized by fitLastColumn, so it is never grown here.
    if (!model() || column == model()->columnCount() - 1)
        return;
    // Twelve pixels of room over the text's width in the bold current-cell font: text 80 pixels
    // wide asks for 92. Columns only widen here, never shrink back.
    const int needed = QFontMetrics(GridLook::currentCellFont()).horizontalAdvance(text) + 12;
    if (needed > columnWidth(column))
        setColumnWidth(column, needed);
}

void InvoiceGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Until the footer exists there is nothing to make room for.
    if (!m_footer)
        return;
    const int footerHeight = GridLook::rowHeight;
    const QMargins margins = viewportMargins();
    // The bottom viewport margin reserves one row height for the footer, which placeFooter then
    // puts in it.
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    placeFooter();
}

bool InvoiceGrid::viewportEvent(QEvent *event)
{
    // A scroll bar that comes or goes resizes the viewport after the geometries were
    // updated: the footer follows the viewport itself.
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        placeFooter();
        fitLastColumn();
        // A scroll bar that came with a grown column must not hide the row being edited.
        if (hasFocusWithin())
            keepCurrentRowInView();
    }
    return handled;
}

void InvoiceGrid::placeFooter()
{
    if (!m_footer)
        return;
    const QRect area = viewport()->geometry();
    // Just below the viewport, in the reserved margin, and as wide as the viewport, so it stops
    // where the vertical scroll bar begins.
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), GridLook::rowHeight);
    m_footer->update();
    // The overlay's height follows the viewport, so it is placed again with the footer.
    placeFrozenColumn();
}

QRect InvoiceGrid::frozenArea() const
{
    // In viewport coordinates: the leading edge, right in a right-to-left grid.
    const int width = columnWidth(0);
    const QRect area = viewport()->rect();
    // With a viewport 500 wide and column 0 40 wide, a right-to-left grid gives x 460.
    return QRect(isRightToLeft() ? area.right() + 1 - width : 0, 0, width, area.height());
}

void InvoiceGrid::placeFrozenColumn()
{
    if (!m_frozen)
        return;
    // Moves the area from viewport to grid coordinates, since the overlay is a child of the grid.
    const QRect area = frozenArea().translated(viewport()->geometry().topLeft());
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    // Stretched upward by the header height so the overlay covers the header's first section with
    // its own.
    m_frozen->setGeometry(area.adjusted(0, -headerHeight, 0, 0));
    // Synced again after a layout change, which may have changed the scroll range.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->show();
    // Raised so it stays above the viewport and header.
    m_frozen->raise();
}

bool InvoiceGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_frozen || watched != m_frozen->viewport())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // Handed on at the row-number column's place in the grid, wherever it has scrolled to:
        // the same row, the same point across the column.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        // The point's offset inside the overlay's column is kept and added to column 0's place in
        // the grid: with column 0 at x 460 in the grid and at 0 in the overlay, a click at x 12 is
        // sent at x 472.
        const QPoint at(columnViewportPosition(0) + pos.x() - m_frozen->columnViewportPosition(0), pos.y());
        // The global position is worked out from the grid's viewport so it agrees with the new
        // local one.
        QMouseEvent moved(mouse->type(), at, viewport()->mapToGlobal(at), mouse->button(), mouse->buttons(),
                          mouse->modifiers());
        QApplication::sendEvent(viewport(), &moved);
        return true;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        // The menu point is mapped through global coordinates, and the global position kept, so
        // the grid's menu opens under the pointer.
        const QPoint at = viewport()->mapFromGlobal(m_frozen->viewport()->mapToGlobal(menu->pos()));
        QContextMenuEvent moved(menu->reason(), at, menu->globalPos(), menu->modifiers());
        QApplication::sendEvent(viewport(), &moved);
        return true;
    }
    case QEvent::Wheel:
        // Wheel events go to the grid; the overlay follows through the linked scroll bars.
        QApplication::sendEvent(viewport(), event);
        return true;
    default:
        return QTableView::eventFilter(watched, event);
    }
}

void InvoiceGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *bar = horizontalScrollBar();
    // Kept before the base scroll, which may move sideways.
    const int sideways = bar->value();
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || !m_frozen)
        return;
    // The row-number column is always in sight; going to it scrolls only up or down.
    if (index.column() == 0) {
        bar->setValue(sideways);
        return;
    }
    // A cell is not in sight under the row-number column: scroll it out from under.
    const QRect cell = visualRect(index);
    const QRect frozen = frozenArea();
    // How much of the cell lies under the overlay: left to right, with the overlay 40 wide and the
    // cell starting at x 25, 15 pixels, and the bar moves back by 15.
    const int under = isRightToLeft() ? cell.right() + 1 - frozen.left() : frozen.right() + 1 - cell.left();
    if (under > 0)
        bar->setValue(bar->value() - under);
}

void InvoiceGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!m_dragging || !model() || m_dropRow < 0)
        return;
    const int rows = model()->rowCount();
    // The line goes at the top of the target row, or at the bottom of the last row when the drop
    // is after all rows.
    const int y = m_dropRow < rows ? rowViewportPosition(m_dropRow)
                                   : rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    // Drawn after the base paint so the two-pixel line lies over the cells.
    QPainter painter(viewport());
    painter.setPen(QPen(GridLook::textColor(), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}
