#include "app/TfrmTolvexMain.h"

#include "app/TfrmBank.h"
#include "warehouse/GoodsStore.h"
#include "warehouse/Purchase.h"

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
    TfrmBank bank(m_messages, goodsPath(), m_document.numberLocale(), this);
    if (bank.exec() != QDialog::Accepted)
        return;
    // Bought goods are part of the invoice now: closing or opening another asks first.
    m_document.appendRows(Purchase::invoiceRows(bank.memData(), bank.store()));
}
