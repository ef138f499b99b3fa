/*
 * Shows a list of GoodsSales as a four-column table. setGoods swaps the whole list inside a model
 * reset, and data turns each cell into text through text, which formats quantities and amounts
 * with the locale given at construction or writes «-» when a sum is absent.
 */
#include "archive/GoodsSalesModel.h"

#include "archive/SalesModel.h"
#include "invoice/Totals.h"

GoodsSalesModel::GoodsSalesModel(const QLocale &numberLocale, QObject *parent)
    : QAbstractTableModel(parent), m_locale(numberLocale)
{
}

void GoodsSalesModel::setGoods(const QList<GoodsSales> &goods)
{
    beginResetModel();
    m_goods = goods;
    endResetModel();
}

int GoodsSalesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_goods.size());
}

int GoodsSalesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GoodsSalesModel::data(const QModelIndex &index, int role) const
{
    // The row check keeps at() from reading past the current list when an index is out of range.
    if (!index.isValid() || index.row() >= m_goods.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(m_goods.at(index.row()), index.column());
    case Qt::TextAlignmentRole:
        // Only the description column is aligned right; every figure column is aligned left.
        return int(index.column() == Description ? Qt::AlignRight | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString GoodsSalesModel::text(const GoodsSales &line, int column) const
{
    switch (column) {
    case Description:
        return line.description;
    case Rows:
        return QString::number(line.rows);
    // The stored quantity counts steps of 1/Totals::kScale. Dividing as long double keeps the
    // fraction for formatGeneral to write, and an empty optional shows «-».
    case Quantity:
        // Quantities may have a fraction: written as the invoice would write it.
        return line.quantity ? Totals::formatGeneral(
                                   static_cast<long double>(*line.quantity) / Totals::kScale, m_locale)
                             : QStringLiteral("-");
    // The amount is first cut to whole units by Totals::wholeUnits, then grouped the way
    // SalesModel writes its totals.
    case Amount:
        return line.amount ? SalesModel::amountText(Totals::wholeUnits(*line.amount), m_locale)
                           : QStringLiteral("-");
    default:
        return {};
    }
}

QVariant GoodsSalesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titles{QStringLiteral("کالا"), QStringLiteral("ردیف"), QStringLiteral("تعداد"),
                                    QStringLiteral("مبلغ")};
    // A section past the four titles gets an empty string from value rather than an out-of-range
    // read.
    return titles.value(section);
}
