#pragma once

#include "services/SettingsKeys.h"

#include <functional>
#include <optional>
#include <QString>

// The choices that shape a printed invoice, as plain numbers and switches; InvoicePrinting
// turns them into a template and its pages.
struct PrintChoices
{
    // In millimetres.
    struct Margins
    {
        double top = 5;
        double bottom = 5;
        double left = 5;
        double right = 5;
    };

    bool a4 = true;
    QString logo;
    Margins margins;
    bool persianLetters = true; // every printed text with Persian yeh and kaf
    // Figures, dates, page numbers and digits among Persian words in Persian digits.
    bool persianDigits = false;
    bool pageTotals = false; // each page's total and the total carried on to the next
};

// The saved defaults an invoice starts with in the window: its logo, currency and options,
// and how it prints.
struct InvoiceDefaults
{
    QString logo;
    QString currency;
    bool autoMultiply = true;
    bool persianLetters = true;
    bool persianDigits = false;
    bool pageTotals = false;
    PrintChoices::Margins margins;
};

// The one reading of those settings, for the window (from the controls that show them) and for
// the command line (from options.ini): both give each setting's text as the settings file
// stores it ("True"/"False", whole numbers in decimal).
namespace InvoiceSettings {

// A setting's stored text; empty when it is not set, which leaves its default.
using Lookup = std::function<std::optional<QString>(SettingsKeys::Setting)>;

InvoiceDefaults read(const Lookup &value);
// The defaults saved in the settings file at settingsPath; nothing is written to it.
InvoiceDefaults readFile(const QString &settingsPath);
// What a page of the given size prints with, under these defaults and with this logo.
PrintChoices printChoices(const InvoiceDefaults &defaults, bool a4, const QString &logo);

} // namespace InvoiceSettings
