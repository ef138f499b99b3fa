#include "TfrmTolvexMain.h"

#include "GoodsStore.h"
#include "TfrmBank.h"

#include <algorithm>
#include <cmath>
#include <QCoreApplication>

// The purchase from the warehouse: the ordered goods become invoice rows and their stock
// goes down.

QString TfrmTolvexMain::goodsPath() const
{
    return m_options.goodsPath.isEmpty() ? GoodsStore::defaultPath(QCoreApplication::applicationDirPath())
                                         : m_options.goodsPath;
}

void TfrmTolvexMain::actBankExecute()
{
    // The window deducts the stock before it closes with OK; the ordered goods then become rows.
    TfrmBank bank(m_messages, goodsPath(), m_numberLocale, this);
    if (bank.exec() != QDialog::Accepted)
        return;
    InvoiceItemsModel *items = m_document.items();
    // The last item row takes the first goods when it is empty; a filled one stays, and the
    // goods follow it. No empty row is left after the last goods item.
    int row = items->rowCount();
    if (row > 0) {
        const InvoiceItem &last = items->items().last();
        if (std::all_of(last.cells.begin(), last.cells.end(),
                        [](const QString &cell) { return cell.isEmpty(); }))
            --row;
    }
    for (const TDataMem &goods : bank.memData()) {
        if (goods.Count <= 0)
            continue;
        if (row >= items->rowCount())
            items->insertRows(items->rowCount(), 1);
        // The row total is the whole part of count times price, rounded down.
        const long double total = std::floor((long double)goods.Count * goods.Price / 10000.0L);
        items->setData(items->index(row, InvoiceItemsModel::ColDescription), goods.Name);
        items->setData(items->index(row, InvoiceItemsModel::ColQuantity), QString::number(goods.Count));
        items->setData(items->index(row, InvoiceItemsModel::ColUnitPrice),
                       bank.store().priceText(goods.Price));
        items->setData(items->index(row, InvoiceItemsModel::ColTotal), QString::number(qint64(total)));
        ++row;
        // Bought goods are part of the invoice now: closing or opening another asks first.
        m_document.setModified(true);
    }
}
