/*
 * Turns each setting's stored text into the defaults an invoice starts with, and those defaults
 * into the choices it prints with. read asks a Lookup for one setting at a time. That lets the
 * window's controls and readFile share the same parsing. readFile builds its Lookup over an
 * IniFile that it loads first. printChoices copies only the print-related defaults, beside a page
 * size and logo chosen by the caller.
 */
#include "services/InvoiceSettings.h"

#include "core/IniFile.h"
#include "core/WholeNumber.h"

namespace InvoiceSettings {

using SettingsKeys::Setting;

namespace {

// The comparison ignores case, so "true" or "TRUE" matches "True". An unset value never matches.
bool isText(const std::optional<QString> &value, QLatin1String text)
{
    return value && value->compare(text, Qt::CaseInsensitive) == 0;
}

// A margin whose text is not a whole number counts as 0 mm; one not set keeps its default.
void readMargin(const Lookup &value, Setting setting, double *margin)
{
    if (const std::optional<QString> text = value(setting))
        *margin = WholeNumber::read(*text).value_or(0);
}

} // namespace

InvoiceDefaults read(const Lookup &value)
{
    InvoiceDefaults defaults;
    defaults.logo = value(Setting::Logo).value_or(QString());
    defaults.currency = value(Setting::Currency).value_or(QString());
    // Switched off only by a stored False; on only by a stored True.
    defaults.autoMultiply = !isText(value(Setting::AutoMultiply), QLatin1String("False"));
    defaults.persianLetters = !isText(value(Setting::PersianLetters), QLatin1String("False"));
    // A stored "1" or "yes" leaves these two off, because only "True" in some casing turns them
    // on.
    defaults.persianDigits = isText(value(Setting::PersianDigits), QLatin1String("True"));
    defaults.pageTotals = isText(value(Setting::PageTotals), QLatin1String("True"));
    // Each margin is read on its own. One left unset keeps the 5 mm from Margins' initializer.
    readMargin(value, Setting::MarginTop, &defaults.margins.top);
    readMargin(value, Setting::MarginBottom, &defaults.margins.bottom);
    readMargin(value, Setting::MarginLeft, &defaults.margins.left);
    readMargin(value, Setting::MarginRight, &defaults.margins.right);
    return defaults;
}

InvoiceDefaults readFile(const QString &settingsPath)
{
    IniFile settings(settingsPath);
    // The file is loaded here, once, before read makes its first lookup through the lambda.
    settings.ensureLoaded();
    return read([&settings](Setting setting) -> std::optional<QString> {
        const SettingsKeys::Key &key = SettingsKeys::key(setting);
        // A key absent from its section yields nullopt, so the setting keeps its default instead
        // of being read as text.
        if (!settings.hasKey(key.section, key.name()))
            return std::nullopt;
        return settings.value(key.section, key.name());
    });
}

PrintChoices printChoices(const InvoiceDefaults &defaults, bool a4, const QString &logo)
{
    PrintChoices choices;
    choices.a4 = a4;
    choices.logo = logo;
    // The currency, autoMultiply and defaults.logo stay behind. The logo printed is the one passed
    // in.
    choices.margins = defaults.margins;
    choices.persianLetters = defaults.persianLetters;
    choices.persianDigits = defaults.persianDigits;
    choices.pageTotals = defaults.pageTotals;
    return choices;
}

} // namespace InvoiceSettings
