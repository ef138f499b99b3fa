#pragma once

#include <array>
#include <optional>
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

class QUndoStack;

// One line item: its five texts (description, quantity, unit price, row total, remarks) and
// whether the user edited it since it was loaded.
struct InvoiceItem
{
    std::array<QString, 5> cells;
    QString number; // the row number shown in column 0
    bool edited = false;
};

// The invoice's line items as the grid shows them: column 0 the row number, columns 1 to 5
// the item's texts. The header and footer rows of the grid are the model's header data; the
// footer and the edited rows answer the grid's roles (core/GridRoles.h).
class InvoiceItemsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNumber, ColDescription, ColQuantity, ColUnitPrice, ColTotal, ColRemarks, ColumnCount };

    explicit InvoiceItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    QString cell(int row, int column) const;
    // Writes a derived value (a row total, a row number); not a change the grid reports.
    void setCell(int row, int column, const QString &text);
    // Writes derived values into one column, row by row; nothing where a row has none. One
    // change notice covers the rows that changed.
    void setColumnTexts(int column, const std::vector<std::optional<QString>> &texts);
    QString footer(int column) const;
    void setFooter(int column, const QString &text);
    void markRowEdited(int row);

    const QList<InvoiceItem> &items() const { return m_items; }
    // Replaces every row; reports cellsChanged only when the number of rows changes. What
    // the undo stack held is dropped: it spoke of the rows that were replaced.
    void setItems(const QList<InvoiceItem> &items);

    // With a stack, every change of the rows made through the model (a cell's text, rows
    // inserted, removed or moved) becomes a step on it that can be undone and redone. Derived
    // values (row totals, row numbers, the footer) are not steps: they follow the rows.
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    QUndoStack *undoStack() const { return m_undoStack; }

Q_SIGNALS:
    // A cell edit was accepted, cells were pasted, cut or cleared, or rows were inserted,
    // appended, removed or moved: everything derived from the items must be recomputed.
    void cellsChanged();
    // A step was undone or redone at this row and column (a column of 0: the whole row), so
    // a view can show where.
    void stepRevisited(int row, int column);

private:
    friend class ItemsStep;

    bool isItemCell(const QModelIndex &index) const;
    void renumber();
    // The changes themselves, done straight away; the public operations and the undo steps
    // both come here.
    void applyText(int row, int column, const QString &text);
    void applyInsert(int row, const QList<InvoiceItem> &items);
    void applyRemove(int row, int count);
    void applyMove(int sourceRow, int count, int destinationChild);

    QList<InvoiceItem> m_items;
    std::array<QString, ColumnCount> m_footer;
    QUndoStack *m_undoStack = nullptr;
    // An undo changes several things before the one change notice.
    bool m_holdNotices = false;
};
