#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class GoodsCatalogue;

// The goods of the warehouse window as a table: all goods, the goods with an order count, or
// the hits of a search. A row is a position in the store's list and shows what the list holds
// there; the rows are chosen when the goods are shown, and stay put while their values change,
// so that goods ordered down to none stay in view until the list is shown afresh.
class GoodsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColId, ColCount, ColStock, ColPrice, ColName, ColCode, ColumnCount };

    explicit GoodsModel(GoodsCatalogue *store, QObject *parent = nullptr);

    // Each shows the goods afresh from the store's list.
    void showAll();
    void showSelected();
    // Goods whose name or code contains the text; none for an empty text.
    void showSearch(const QString &text);

    // The goods' position in the store's list; -1 for no row.
    int position(int row) const;
    // After the store changed the goods at position in place: their row shows the new values.
    void goodsChanged(int position);
    // One step up (held to the stock) or down (held to none); the new order count.
    qint64 stepOrderCount(int row, bool up);
    // The order count held between none and the stock; the count set.
    qint64 setOrderCount(int row, qint64 count);

    // Names shown with Persian yeh and kaf; the store keeps them as they are.
    void setPersianLetters(bool persian);
    bool persianLetters() const { return m_persianLetters; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    template <typename Shown> void show(Shown shown);

    GoodsCatalogue *m_store;
    QList<int> m_positions; // ascending
    bool m_persianLetters = false;
};
