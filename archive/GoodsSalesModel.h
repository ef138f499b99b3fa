#pragma once

#include "archive/Archive.h"

#include <QAbstractTableModel>
#include <QLocale>

// The goods sold most in a date range (Archive::topGoods), as the sales window lists them: the
// description as written, how many rows, the quantity and the amount. Figures in ASCII digits;
// the view shows them in the digits the setting chooses; «-» where a sum is not a number.
class GoodsSalesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Description, Rows, Quantity, Amount, ColumnCount };

    explicit GoodsSalesModel(const QLocale &numberLocale, QObject *parent = nullptr);

    void setGoods(const QList<GoodsSales> &goods);
    const QList<GoodsSales> &goods() const { return m_goods; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const GoodsSales &line, int column) const;

    QLocale m_locale;
    QList<GoodsSales> m_goods;
};
