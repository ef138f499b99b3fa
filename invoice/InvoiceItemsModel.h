#pragma once

#include <array>
#include <optional>
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// One line item: its five texts (description, quantity, unit price, row total, remarks) and
// whether the user edited it since it was loaded.
struct InvoiceItem
{
    std::array<QString, 5> cells;
    QString number; // the row number shown in column 0
    bool edited = false;
};

// The invoice's line items as the grid shows them: column 0 the row number, columns 1 to 5
// the item's texts. The header and footer rows of the grid are the model's header data.
class InvoiceItemsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNumber, ColDescription, ColQuantity, ColUnitPrice, ColTotal, ColRemarks, ColumnCount };
    static constexpr int FooterRole = Qt::UserRole + 1;
    static constexpr int RowEditedRole = Qt::UserRole + 2;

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
    // Replaces every row; reports cellsChanged only when the number of rows changes.
    void setItems(const QList<InvoiceItem> &items);

Q_SIGNALS:
    // A cell edit was accepted, cells were pasted, cut or cleared, or rows were inserted,
    // appended, removed or moved: everything derived from the items must be recomputed.
    void cellsChanged();

private:
    bool isItemCell(const QModelIndex &index) const;
    void renumber();

    QList<InvoiceItem> m_items;
    std::array<QString, ColumnCount> m_footer;
};
