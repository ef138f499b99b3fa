#pragma once

#include "invoice/InvoiceDocument.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"
#include "services/InvoiceSettings.h"

#include <QString>

// The one way from an invoice to its printed pages, taken by the window (preview, printing,
// exports) and by the command-line export alike.
namespace InvoicePrinting {

// The choices of the settings tab that shape the printed invoice, read from the settings.
using Choices = PrintChoices;

Report::Template chosenTemplate(const Choices &choices);
// The invoice laid out on its pages; throws when it cannot be (no memory, a broken template).
Report::Prepared prepare(const InvoiceDocument &document, const Choices &choices);
// The title written into exported documents.
QString documentTitle(const InvoiceDocument &document);

} // namespace InvoicePrinting
