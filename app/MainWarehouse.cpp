#include "app/TfrmTolvexMain.h"

#include "app/TfrmBank.h"
#include "archive/Database.h"
#include "core/UserMessages.h"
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

void TfrmTolvexMain::actGoodsInDatabaseExecute()
{
    saveStore(*m_warehouseStore);
}

Database *TfrmTolvexMain::goodsDatabase()
{
    if (m_goodsDatabase && m_goodsDatabase->isOpen())
        return m_goodsDatabase.get();
    m_goodsDatabase = std::make_unique<Database>();
    if (m_goodsDatabase->open(m_options.databaseUrl.isEmpty() ? Database::defaultUrl()
                                                              : m_options.databaseUrl))
        return m_goodsDatabase.get();
    m_messages->showError(
        QStringLiteral("پایگاه داده کالاها باز نشد: %1.").arg(m_goodsDatabase->errorString()));
    m_goodsDatabase.reset();
    return nullptr;
}

void TfrmTolvexMain::actBankExecute()
{
    // The window deducts the stock before it closes with OK; the ordered goods then become rows.
    std::unique_ptr<TfrmBank> bank;
    if (command(Command::actGoodsInDatabase)->isChecked()) {
        Database *database = goodsDatabase();
        if (!database)
            return;
        bank = std::make_unique<TfrmBank>(m_messages, *database, m_document.numberLocale(), this);
    } else {
        bank = std::make_unique<TfrmBank>(m_messages, goodsPath(), m_document.numberLocale(), this);
    }
    if (bank->exec() != QDialog::Accepted)
        return;
    // Bought goods are part of the invoice now: closing or opening another asks first.
    m_document.appendRows(Purchase::invoiceRows(bank->memData(), bank->store()));
}
