/*
 * Turns a windowless export request into a written file. parse reads the arguments that begin at
 * "--export": a format from the known export names, an optional "--page A4|A5", then exactly an
 * input and an output path. On the first problem it sets the error text and returns the request as
 * filled so far, so callers must check that text. run opens the invoice, reads the saved defaults
 * from the settings path, loads both into a document, prepares the report with the defaults' print
 * choices and writes it; every failure goes through fail to the error output with exit code 1.
 */
#include "app/BatchExport.h"

#include "app/InvoicePrinting.h"
#include "invoice/InvoiceDocument.h"
#include "report/Exporters.h"
#include "report/ExportFormats.h"
#include "services/InvoiceOpening.h"
#include "services/InvoiceSettings.h"

#include <QFileInfo>
#include <QTextStream>

namespace BatchExport {

namespace {

// Prefixes the message with the program name on the error output and gives 1, the exit code of
// every failure in run.
int fail(const QString &message)
{
    QTextStream(stderr) << "tolvex: " << message << '\n';
    return 1;
}

} // namespace

QStringList formats()
{
    return Report::exportFormatNames();
}

Request parse(const QStringList &arguments, QString *error)
{
    Request request;
    // Example: for "--export FORMAT --page a5 in.kvt out", rest becomes "FORMAT --page a5 in.kvt
    // out" and is consumed from the front by each step below.
    QStringList rest = arguments.mid(1); // after --export
    if (rest.isEmpty()) {
        *error = QStringLiteral("--export needs a format: %1").arg(formats().join(QLatin1String(", ")));
        return request;
    }
    request.format = rest.takeFirst().toLower();
    if (!formats().contains(request.format)) {
        *error = QStringLiteral("unknown export format '%1' (known: %2)")
                     .arg(request.format, formats().join(QLatin1String(", ")));
        return request;
    }
    if (!rest.isEmpty() && rest.first() == QLatin1String("--page")) {
        rest.removeFirst();
        // "--page" with nothing after it leaves the page empty, which then fails the A4/A5 check;
        // "a5" is raised to "A5" and passes.
        request.page = rest.isEmpty() ? QString() : rest.takeFirst().toUpper();
        if (request.page != QLatin1String("A4") && request.page != QLatin1String("A5")) {
            *error = QStringLiteral("--page takes A4 or A5");
            return request;
        }
    }
    // Exactly the input and output must remain, so a missing or extra path is a usage error;
    // without "--page" the page keeps the Request default of A4.
    if (rest.size() != 2) {
        *error =
            QStringLiteral("usage: tolvex --export %1 [--page A4|A5] IN.KVT OUT").arg(formats().join(u'|'));
        return request;
    }
    request.input = rest.at(0);
    request.output = rest.at(1);
    return request;
}

int run(const Request &request, const QString &settingsPath)
{
    const OpenedInvoice opened = InvoiceOpening::open(InvoiceOpening::Request::file(request.input));
    if (!opened.isRead())
        return fail(InvoiceOpening::readFailure(request.input, opened.reason));
    const InvoiceDefaults defaults = InvoiceSettings::readFile(settingsPath);

    InvoiceDocument document;
    InvoiceOpening::loadInto(document, opened.content, opened.records, defaults, request.input);

    // Any page but A5 asks for the A4 layout; parse lets only A4 or A5 through.
    const Report::Prepared prepared = InvoicePrinting::prepare(
        document, InvoiceSettings::printChoices(defaults, request.page != QLatin1String("A5"),
                                                document.text(InvoiceDocument::Field::LogoPath)));

    // Images at 150 dots per inch, as the export dialog proposes.
    QString error;
    // writeReport fills error, which is reported with the output path.
    if (!Report::writeReport(prepared, request.format, request.output, 150,
                             InvoicePrinting::documentTitle(document), &error))
        return fail(QStringLiteral("پرونده «%1» ساخته نشد: %2.").arg(request.output, error));
    return 0;
}

} // namespace BatchExport
