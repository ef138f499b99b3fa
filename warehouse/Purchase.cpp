/*
 * Turns ordered goods into invoice rows, with each row total derived from the count and the price
 * in ten-thousandths.
 */
#include "warehouse/Purchase.h"

#include <cmath>

namespace Purchase {

qint64 rowTotal(qint64 count, qint64 price)
{
    // Example: count 3 at price 12500 gives 3.75, floored to 3; a negative total such as -3.75
    // floors to -4.
    return qint64(std::floor((long double)count * price / 10000.0L));
}

QList<std::array<QString, 5>> invoiceRows(const QList<TDataMem> &goods, const GoodsCatalogue &store)
{
    QList<std::array<QString, 5>> rows;
    for (const TDataMem &item : goods) {
        if (item.Count <= 0)
            continue;
        rows.append({item.Name, QString::number(item.Count), store.priceText(item.Price),
                     QString::number(rowTotal(item.Count, item.Price)), QString()});
    }
    return rows;
}

} // namespace Purchase
