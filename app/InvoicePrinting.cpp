#include "app/InvoicePrinting.h"

#include "core/PersianText.h"
#include "invoice/InvoiceVariables.h"
#include "report/LayoutEngine.h"

namespace InvoicePrinting {

Report::Template chosenTemplate(const Choices &choices)
{
    const Report::PageMargins margins{choices.margins.top, choices.margins.bottom, choices.margins.left,
                                      choices.margins.right};
    Report::Template chosen = Report::invoiceTemplate(choices.a4, choices.logo, margins);
    chosen.persianDigits = choices.persianDigits;
    if (choices.pageTotals)
        Report::addPageTotals(chosen, choices.a4);
    // The template's own labels («قیمت كل») follow the letters of the texts printed beside them;
    // the names of its variables are Latin and stay as they are.
    if (choices.persianLetters) {
        for (Report::Band &band : chosen.bands) {
            for (Report::Object &object : band.objects)
                object.text = PersianText::withPersianLetters(object.text);
        }
    }
    return chosen;
}

Report::Prepared prepare(const InvoiceDocument &document, const Choices &choices)
{
    // The invoice as it stands now answers every variable of this preparation.
    const InvoiceView view = document.printedView(choices.persianLetters, choices.persianDigits);
    return Report::LayoutEngine::prepare(
        chosenTemplate(choices), int(view.items.size()),
        [&view](const QString &name, int record) { return resolveInvoiceVariable(view, name, record); },
        [&view](int first, int end) { return rowTotalsSum(view, first, end); });
}

QString documentTitle(const InvoiceDocument &document)
{
    return QStringLiteral("تولوکس") + document.text(InvoiceDocument::Field::Number);
}

} // namespace InvoicePrinting
