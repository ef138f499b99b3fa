#include "app/TfrmTolvexMain.h"

#include "app/TfrmBank.h"
#include "archive/Database.h"
#include "services/ArchiveSession.h"
#include "warehouse/GoodsStore.h"
#include "warehouse/Purchase.h"
#include "widgets/InvoiceGrid.h"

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

void TfrmTolvexMain::actBankExecute()
{
    // The window deducts the stock before it closes with OK; the ordered goods then become rows.
    std::unique_ptr<TfrmBank> bank;
    if (command(Command::actGoodsInDatabase)->isChecked()) {
        // The archive's database: the user has been told once when it cannot be opened.
        Database *database = archiveSession()->database();
        if (!database)
            return;
        bank = std::make_unique<TfrmBank>(m_messages, *database, m_document.numberLocale(), this);
    } else {
        bank = std::make_unique<TfrmBank>(m_messages, goodsPath(), m_document.numberLocale(), this);
    }
    bank->setPersianLetters(command(Command::actPersianLetters)->isChecked());
    if (bank->exec() != QDialog::Accepted)
        return;
    // Bought goods are part of the invoice now: closing or opening another asks first.
    const QList<std::array<QString, 5>> rows = Purchase::invoiceRows(bank->memData(), bank->store());
    m_document.appendRows(rows);
    showAddedRows(int(rows.size()));
}

void TfrmTolvexMain::showAddedRows(int added)
{
    // The goods end the invoice: its last row is the last of them, and the grid goes there.
    const int rows = m_document.items()->rowCount();
    if (added <= 0 || rows == 0)
        return;
    m_grid->showChangedCell(rows - 1, 0, false);
}
