#pragma once

#include "warehouse/GoodsStore.h"

#include <array>
#include <QList>
#include <QString>

// Goods ordered in the warehouse window, as they go into the invoice.
namespace Purchase {

// Count times price (kept in ten-thousandths), in whole units rounded down.
qint64 rowTotal(qint64 count, qint64 price);

// One invoice row for each ordered goods (count above zero), in order: description, quantity,
// unit price as the goods list shows it, row total, and empty remarks.
QList<std::array<QString, 5>> invoiceRows(const QList<TDataMem> &goods, const GoodsCatalogue &store);

} // namespace Purchase
