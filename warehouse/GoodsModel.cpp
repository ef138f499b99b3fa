/*
 * Presents the catalogue's list as a six-column table whose rows are a chosen subset of positions
 * in the store's list. show rebuilds m_positions inside a model reset, and only the show calls
 * change which goods are rows. Later edits emit dataChanged for rows already shown, so goods that
 * stop matching a filter stay visible. Order counts changed through the model are written into the
 * store's in-memory list and kept between zero and the stock. The model keeps the store pointer
 * but does not own it.
 */
#include "warehouse/GoodsModel.h"

#include "core/PersianText.h"
#include "core/TextFolding.h"
#include "warehouse/GoodsCatalogue.h"

#include <algorithm>

GoodsModel::GoodsModel(GoodsCatalogue *store, QObject *parent) : QAbstractTableModel(parent), m_store(store)
{
}

template <typename Shown> void GoodsModel::show(Shown shown)
{
    // Positions are appended in list order, so m_positions stays ascending, which goodsChanged's
    // binary search relies on.
    beginResetModel();
    m_positions.clear();
    for (int position = 0; position < m_store->goods().size(); ++position) {
        if (shown(m_store->goods().at(position)))
            m_positions.append(position);
    }
    endResetModel();
}

void GoodsModel::showAll()
{
    show([](const TDataMem &) { return true; });
}

void GoodsModel::showSelected()
{
    show([](const TDataMem &item) { return item.Count >= 1; });
}

void GoodsModel::showSearch(const QString &text)
{
    // A name typed on a Persian keyboard finds names stored in the code page's letters.
    const QString wanted = foldForSearch(text);
    // wanted is captured by reference and lives until show returns. An empty folded text matches
    // nothing. A code matches by substring of its decimal digits, so "12" finds code 3120.
    show([&wanted](const TDataMem &item) {
        return !wanted.isEmpty() &&
               (foldForSearch(item.Name).contains(wanted) || QString::number(item.Code).contains(wanted));
    });
}

int GoodsModel::position(int row) const
{
    // value returns -1 for a row outside the list.
    return m_positions.value(row, -1);
}

void GoodsModel::goodsChanged(int position)
{
    // Positions that are not shown are found missing and ignored; no rows are added or removed.
    const auto at = std::lower_bound(m_positions.cbegin(), m_positions.cend(), position);
    if (at == m_positions.cend() || *at != position)
        return;
    const int row = int(at - m_positions.cbegin());
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

qint64 GoodsModel::stepOrderCount(int row, bool up)
{
    const int at = position(row);
    if (at < 0 || at >= m_store->goods().size())
        return 0;
    // A copy is taken, so the bounds below use the values from before the change.
    const TDataMem item = m_store->goods().at(at);
    qint64 count = item.Count;
    // Up stops at the stock, so a stock of zero or below never increments. Down stops at zero. A
    // count already above the stock, for example after a reload, can still step down.
    if (up && count < item.CountEx)
        ++count;
    else if (!up && count > 0)
        --count;
    m_store->setOrderCount(at, count);
    const QModelIndex shown = index(row, ColCount);
    Q_EMIT dataChanged(shown, shown);
    return count;
}

qint64 GoodsModel::setOrderCount(int row, qint64 count)
{
    const int at = position(row);
    if (at < 0 || at >= m_store->goods().size())
        return 0;
    const qint64 stock = m_store->goods().at(at).CountEx;
    // The upper bound is raised to zero so the clamp never gets a bound below its lower one.
    // Example: stock -3 with count 5 gives 0; stock 7 with count 10 gives 7.
    m_store->setOrderCount(at, std::clamp<qint64>(count, 0, qMax<qint64>(stock, 0)));
    const QModelIndex shown = index(row, ColCount);
    Q_EMIT dataChanged(shown, shown);
    // Returns the count as read back from the store.
    return m_store->goods().at(at).Count;
}

void GoodsModel::setPersianLetters(bool persian)
{
    if (persian == m_persianLetters)
        return;
    m_persianLetters = persian;
    // With no rows, index(0, ColName) would be invalid, so no signal is sent.
    if (!m_positions.isEmpty())
        Q_EMIT dataChanged(index(0, ColName), index(rowCount() - 1, ColName));
}

int GoodsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

int GoodsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GoodsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // checkIndex has already confirmed the row is within m_positions.
    const int at = m_positions.at(index.row());
    // A change the window has not shown yet may have shortened the list.
    if (at >= m_store->goods().size())
        return {};
    const TDataMem &item = m_store->goods().at(at);
    // Texts, not numbers: a view would write numbers in its own locale's digits and groups.
    switch (index.column()) {
    case ColId:
        // The ID column shows the goods' position in the store's list, not a stored value.
        return QString::number(at);
    case ColCount:
        return QString::number(item.Count);
    case ColStock:
        return QString::number(item.CountEx);
    case ColPrice:
        return m_store->priceText(item.Price);
    case ColName:
        // Letters change only on display; the stored name stays as it is.
        return m_persianLetters ? PersianText::withPersianLetters(item.Name) : item.Name;
    case ColCode:
        return QString::number(item.Code);
    }
    return {};
}

QVariant GoodsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColId:
        return QStringLiteral("ID");
    case ColCount:
        return QStringLiteral("تعداد سفارش");
    case ColStock:
        return QStringLiteral("موجودی");
    case ColPrice:
        return QStringLiteral("قیمت");
    case ColName:
        return QStringLiteral("کالا /خدمات");
    case ColCode:
        return QStringLiteral("کد");
    }
    return {};
}

Qt::ItemFlags GoodsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
