#include "BatchExport.h"

#include "Exporters.h"
#include "IniFile.h"
#include "InvoiceFile.h"
#include "InvoiceVariables.h"
#include "LayoutEngine.h"
#include "Totals.h"

#include <QFileInfo>
#include <QTextStream>

namespace BatchExport {

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "tolvex: " << message << '\n';
    return 1;
}

// The saved defaults the window would start with.
struct Defaults
{
    QString logo;
    QString currency;
    bool autoMultiply = true;
    bool persianLetters = true;
    bool persianDigits = false;
    double margins[4] = {5, 5, 5, 5}; // top, bottom, left, right
};

Defaults readDefaults(const QString &settingsPath)
{
    Defaults defaults;
    IniFile settings(settingsPath);
    settings.ensureLoaded();
    const QString section = QStringLiteral("Defaults");
    defaults.logo = settings.value(section, QStringLiteral("txtimgArm.Text"));
    defaults.currency = settings.value(section, QStringLiteral("cmbPriceUnit.Text"));
    const auto isFalse = [&](const char *key) {
        return settings.value(section, QString::fromLatin1(key))
                   .compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
    };
    const auto isTrue = [&](const char *key) {
        return settings.value(section, QString::fromLatin1(key))
                   .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    };
    defaults.autoMultiply = !isFalse("actAutoMulti.Checked");
    defaults.persianLetters = !isFalse("actPersianLetters.Checked");
    defaults.persianDigits = isTrue("actPersianDigits.Checked");
    const char *const spins[4] = {"spnTop.Value", "spnBotton.Value", "spnLeft.Value", "spnRight.Value"};
    for (int i = 0; i < 4; ++i) {
        const QString key = QString::fromLatin1(spins[i]);
        if (settings.hasKey(section, key))
            defaults.margins[i] = Totals::intTextValue(settings.value(section, key)).value_or(0);
    }
    return defaults;
}

} // namespace

QStringList formats()
{
    return {QStringLiteral("pdf"), QStringLiteral("html"), QStringLiteral("jpg"),
            QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("rtf")};
}

Request parse(const QStringList &arguments, QString *error)
{
    Request request;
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
        request.page = rest.isEmpty() ? QString() : rest.takeFirst().toUpper();
        if (request.page != QLatin1String("A4") && request.page != QLatin1String("A5")) {
            *error = QStringLiteral("--page takes A4 or A5");
            return request;
        }
    }
    if (rest.size() != 2) {
        *error = QStringLiteral("usage: tolvex --export pdf|html|jpg|gif|bmp|rtf [--page A4|A5] IN.KVT OUT");
        return request;
    }
    request.input = rest.at(0);
    request.output = rest.at(1);
    return request;
}

int run(const Request &request, const QString &settingsPath)
{
    InvoiceContent content;
    int records = 0;
    QString error;
    if (!InvoiceFile::loadFromFile(request.input, content, &records, &error))
        return fail(QStringLiteral("پرونده «%1» خوانده نشد: %2.").arg(request.input, error));
    const Defaults defaults = readDefaults(settingsPath);

    Totals::Input totals;
    totals.locale = QLocale::system();
    totals.discount = content.discount;
    totals.costs = content.costs;
    totals.currency = defaults.currency;
    totals.currentFile = request.input;
    totals.autoMultiply = defaults.autoMultiply;
    InvoiceView view;
    for (const auto &cells : content.items) {
        InvoiceItem item;
        item.cells = {cells[0], cells[1], cells[2], cells[3], cells[4]};
        item.number = QString::number(view.items.size() + 1);
        view.items.append(item);
        totals.rows.push_back({cells[1], cells[2], cells[3]});
    }
    const Totals::Result result = Totals::calculate(totals);
    for (qsizetype i = 0; i < view.items.size(); ++i) {
        if (result.rowTotals[size_t(i)])
            view.items[i].cells[InvoiceItemsModel::ColTotal - 1] = *result.rowTotals[size_t(i)];
    }
    view.footer = {result.footerCount, Totals::footerLabel(), result.footerQuantity,
                   QString(),          result.footerTotal,    QString()};
    view.amountFields = {QString(), content.discount, content.costs, content.status};
    view.finalFigures = result.figures;
    view.finalWords = result.words;
    view.date = content.date;
    view.fields = {{QStringLiteral("edtNumber"), content.number},
                   {QStringLiteral("edtCustName"), content.customerName},
                   {QStringLiteral("edtCompany"), content.company},
                   {QStringLiteral("edtAdr"), content.address}};
    view.memos = {{QStringLiteral("memNote"), content.notes}};
    view.locale = totals.locale;
    view.persianLetters = defaults.persianLetters;
    view.persianDigits = defaults.persianDigits;

    Report::Template chosen = Report::invoiceTemplate(
        request.page != QLatin1String("A5"), defaults.logo,
        {defaults.margins[0], defaults.margins[1], defaults.margins[2], defaults.margins[3]});
    chosen.persianDigits = defaults.persianDigits;
    const Report::Prepared prepared = Report::LayoutEngine::prepare(
        chosen, int(view.items.size()),
        [&view](const QString &name, int record) { return resolveInvoiceVariable(view, name, record); });

    // Images at 150 dots per inch, as the export dialog proposes.
    if (!Report::writeReport(prepared, request.format, request.output, 150,
                             QStringLiteral("تولوکس") + content.number, &error))
        return fail(QStringLiteral("پرونده «%1» ساخته نشد: %2.").arg(request.output, error));
    return 0;
}

} // namespace BatchExport
