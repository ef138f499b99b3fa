#pragma once

#include <QStyledItemDelegate>

class LookupHistory;

// Opens a CellEditor over a cell, paints the fixed row-number column and the current cell,
// and turns Enter, Ctrl+Tab and the clipboard keys inside the editor into grid commands.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class ClipboardCommand { Copy, Cut, Paste };

    GridDelegate(LookupHistory *history, QObject *parent);

    void setAutoComplete(bool on) { m_autoComplete = on; }
    bool autoComplete() const { return m_autoComplete; }
    void setAsciiDigitColumns(const QList<int> &columns) { m_asciiDigitColumns = columns; }
    // Figures are painted in the digits the setting chooses; the cells keep what was typed.
    void setPersianDigits(bool on) { m_persianDigits = on; }
    // A cell's text as it is painted.
    QString shownText(const QModelIndex &index) const;
    void setNoCompletionColumns(const QList<int> &columns) { m_noCompletionColumns = columns; }
    // Whether an editor opened in that column proposes entries of the word list.
    bool completes(int column) const { return m_autoComplete && !m_noCompletionColumns.contains(column); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

Q_SIGNALS:
    void editTextChanged(const QModelIndex &index, const QString &text);
    void clipboardCommand(GridDelegate::ClipboardCommand command);
    void editorLeft(const QString &text);
    // Ctrl+Tab (forwards) or Ctrl+Shift+Tab in the editor: the focus is to leave the grid.
    void leaveRequested(bool forwards);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void paintFixedCell(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const;
    bool handleEditorKey(QWidget *editor, QKeyEvent *event);

    LookupHistory *m_history;
    bool m_autoComplete = true;
    bool m_persianDigits = false;
    QList<int> m_asciiDigitColumns;
    QList<int> m_noCompletionColumns;
};
