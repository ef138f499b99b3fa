#pragma once

#include "widgets/LookupHistory.h"

#include <QTableView>

class GridDelegate;
class GridFooter;
class QAction;
class QUndoStack;

// A table of text cells whose current cell is always open for typing, with a fixed
// row-number column at the start and a footer row that stays visible under the items.
// Tab and Shift+Tab move from cell to cell; Ctrl+Tab and Ctrl+Shift+Tab leave the grid.
// Rows are added, inserted, deleted and moved through the model's row operations, so the
// same grid serves any QAbstractItemModel that implements them; the footer texts and the
// edited-row marks come from the model through the roles of core/GridRoles.h.
class InvoiceGrid : public QTableView
{
    Q_OBJECT
public:
    // The last column takes the width the others leave, down to this.
    static constexpr int LastColumnMinimum = 150;

    explicit InvoiceGrid(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setColumnWidths(const QList<int> &widths);

    LookupHistory &history() { return m_history; }
    void setAutoCompletion(bool on);
    // Columns of figures: digits typed in another script go in as ASCII digits.
    void setAsciiDigitColumns(const QList<int> &columns);
    // Figures in the cells and the footer are shown in Persian digits, or in ASCII ones.
    void setPersianDigits(bool on);
    // A cell's text as the grid paints it.
    QString shownText(const QModelIndex &index) const;
    // Columns whose cells are never completed from the word list: a figure must be exactly
    // what was typed. What is left in them still joins the list.
    void setNoCompletionColumns(const QList<int> &columns);
    bool autoCompletion() const;

    // The Delete and Ctrl+A keys, when they reach the grid rather than the cell editor,
    // trigger these actions (the grid's popup commands).
    void setKeyActions(QAction *deleteRows, QAction *selectAll);

    void selectItemRows(int first, int last);
    // Rows of the current selection from top to bottom; the current row when none is selected.
    QPair<int, int> selectedRowRange() const;
    void deleteSelectedRows();
    // Takes what is typed in the open cell editor into the cell.
    void commitEdit();
    void appendRow();
    void insertRowBelowCurrent();
    // The current row one place up (by -1) or down (by 1), the current cell going with it.
    void moveCurrentRow(int by);
    void deleteCurrentRow();
    // After an undo or redo: the changed cell (a column of 0: the current column of that row)
    // becomes current, open for typing when edit is set.
    void showChangedCell(int row, int column, bool edit);
    // Pasting and cutting several cells are one step each on this stack.
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    void copyCells();
    void cutCells();
    void pasteCells();
    // The clipboard holds cells (tab- or line-separated) rather than a piece of text.
    static bool clipboardHoldsCells();

    // The keyboard modifiers of the last click reported by clickCell.
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

    QWidget *footer() const;
    QWidget *cellEditor() const;

    // The focus goes to the next (or previous) field of the window outside the grid, as
    // Ctrl+Tab (Ctrl+Shift+Tab) does.
    void leaveGrid(bool forwards);

Q_SIGNALS:
    void clickCell(int row, int column);
    void editChange(int column, int row, const QString &value);
    void rowMoved(int from, int to);
    void currentRowChanged(int row);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void updateGeometries() override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isEditableCell(const QModelIndex &index) const;
    void openCurrentEditor();
    void advance(bool backwards);
    void growColumnFor(int column, const QString &text);
    void placeFooter();
    void placeFrozenColumn();
    QRect frozenArea() const;
    int dropRowAt(int y) const;
    int firstEditableColumn() const;
    QList<QPair<int, int>> targetCells() const;
    bool hasFocusWithin() const;
    // Coming in by the keyboard: the current cell is one that takes typing.
    void landOnEditableCell();
    // Text typed into a grid without rows goes into a first row; false for other keys.
    bool startFirstRow(QKeyEvent *event);
    QWidget *fieldBeside(bool forwards) const;
    void fitLastColumn();
    void keepCurrentRowInView();
    void beginStep(const QString &text);
    void endStep();

    LookupHistory m_history;
    GridDelegate *m_delegate;
    GridFooter *m_footer = nullptr;
    // The row-number column again, laid over the viewport's leading edge so it stays while
    // the other columns scroll sideways; it shares the model and the selection.
    QTableView *m_frozen = nullptr;
    QAction *m_deleteRows = nullptr;
    QUndoStack *m_undoStack = nullptr;
    QAction *m_selectAll = nullptr;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_dropRow = -1;
    Qt::KeyboardModifiers m_clickModifiers;
    bool m_fittingLastColumn = false;
};
