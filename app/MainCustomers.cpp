#include "app/TfrmTolvexMain.h"

#include "app/CustomerCompletion.h"
#include "app/CustomersWindow.h"
#include "app/SalesWindow.h"
#include "services/ArchiveSession.h"

#include <QLineEdit>

// The customers window, the sales view and the completion of the header's customer field, all
// over the session's archive.

void TfrmTolvexMain::acCustomersExecute()
{
    Database *database = m_archiveSession->database();
    if (!database)
        return;
    CustomersWindow customers(*database, m_messages, this);
    customers.setPersianDigits(persianDigits());
    customers.exec();
}

void TfrmTolvexMain::acSalesExecute()
{
    Archive *archive = m_archiveSession->archive();
    if (!archive)
        return;
    SalesWindow sales(*archive, m_messages, m_document.numberLocale(), this);
    sales.setPersianDigits(persianDigits());
    sales.exec();
}

void TfrmTolvexMain::createCustomerCompletion()
{
    // Quietly: a customer typed without an archive is still a customer; the user hears about
    // the archive when saving files it.
    m_customerCompletion = new CustomerCompletion(
        edtCustName,
        [this]() -> Database * {
            return m_archiveSession->connect() ? m_archiveSession->database() : nullptr;
        },
        this);
    // Through the document, as a typed edit goes: the invoice is modified and the field shows
    // it. Only the customer's name: the header's company and address are the shop's own.
    connect(m_customerCompletion, &CustomerCompletion::customerChosen, this,
            [this](const Customer &customer) {
                m_document.setText(InvoiceDocument::Field::CustomerName, customer.name);
            });
}
