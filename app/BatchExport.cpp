#include "app/BatchExport.h"

#include "app/InvoicePrinting.h"
#include "app/SettingsKeys.h"
#include "core/IniFile.h"
#include "core/WholeNumber.h"
#include "invoice/InvoiceFile.h"
#include "report/Exporters.h"
#include "report/ExportFormats.h"

#include <QFileInfo>
#include <QTextStream>

namespace BatchExport {

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "tolvex: " << message << '\n';
    return 1;
}

} // namespace

Defaults readDefaults(const QString &settingsPath)
{
    using SettingsKeys::Setting;
    Defaults defaults;
    IniFile settings(settingsPath);
    settings.ensureLoaded();
    const auto value = [&settings](Setting setting) {
        const SettingsKeys::Key &key = SettingsKeys::key(setting);
        return settings.value(key.section, key.name());
    };
    const auto isFalse = [&](Setting setting) {
        return value(setting).compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
    };
    const auto isTrue = [&](Setting setting) {
        return value(setting).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    };
    defaults.logo = value(Setting::Logo);
    defaults.currency = value(Setting::Currency);
    defaults.autoMultiply = !isFalse(Setting::AutoMultiply);
    defaults.persianLetters = !isFalse(Setting::PersianLetters);
    defaults.persianDigits = isTrue(Setting::PersianDigits);
    defaults.pageTotals = isTrue(Setting::PageTotals);
    const Setting margins[4] = {Setting::MarginTop, Setting::MarginBottom, Setting::MarginLeft,
                                Setting::MarginRight};
    for (int i = 0; i < 4; ++i) {
        const SettingsKeys::Key &key = SettingsKeys::key(margins[i]);
        if (settings.hasKey(key.section, key.name()))
            defaults.margins[i] = WholeNumber::read(value(margins[i])).value_or(0);
    }
    return defaults;
}

void loadDocument(InvoiceDocument &document, const InvoiceContent &content, int records,
                  const Defaults &defaults, const QString &path)
{
    document.setNumberLocale(QLocale::system());
    document.setAutoMultiply(defaults.autoMultiply);
    document.setText(InvoiceDocument::Field::Currency, defaults.currency);
    document.setText(InvoiceDocument::Field::LogoPath, defaults.logo);
    document.load(content, records, defaults.persianLetters);
    document.setCurrentFile(path);
    document.recalculate();
}

QStringList formats()
{
    return Report::exportFormatNames();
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
    InvoiceContent content;
    int records = 0;
    QString error;
    if (!InvoiceFile::loadFromFile(request.input, content, &records, &error))
        return fail(QStringLiteral("پرونده «%1» خوانده نشد: %2.").arg(request.input, error));
    const Defaults defaults = readDefaults(settingsPath);

    InvoiceDocument document;
    loadDocument(document, content, records, defaults, request.input);

    InvoicePrinting::Choices choices;
    choices.a4 = request.page != QLatin1String("A5");
    choices.logo = document.text(InvoiceDocument::Field::LogoPath);
    choices.margins = {defaults.margins[0], defaults.margins[1], defaults.margins[2], defaults.margins[3]};
    choices.persianLetters = defaults.persianLetters;
    choices.persianDigits = defaults.persianDigits;
    choices.pageTotals = defaults.pageTotals;
    const Report::Prepared prepared = InvoicePrinting::prepare(document, choices);

    // Images at 150 dots per inch, as the export dialog proposes.
    if (!Report::writeReport(prepared, request.format, request.output, 150,
                             InvoicePrinting::documentTitle(document), &error))
        return fail(QStringLiteral("پرونده «%1» ساخته نشد: %2.").arg(request.output, error));
    return 0;
}

} // namespace BatchExport
