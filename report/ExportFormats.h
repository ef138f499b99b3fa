#pragma once

#include "report/Output.h"
#include "report/PreparedReport.h"

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

namespace Report {

// Every format an invoice can be written in, in the order the export commands list them;
// the command line, the window's export commands and writeReport all take them from here.
struct ExportFormat
{
    using Writer = std::function<bool(const Prepared &report, const QString &path, int dotsPerInch,
                                      const QString &title, QString *error, const Progress &progress)>;

    QString name;         // as the command line takes it: "pdf"
    QString title;        // the save dialog's title
    QString filter;       // the save dialog's filter, "description|pattern;pattern"
    QStringList suffixes; // the first is added when a chosen name has none of them
    bool raster = false;  // one picture per page, at a resolution the user chooses
    // The main window's command for it: the action's object name (settings and icons go by
    // it), its ribbon button's caption (the letter after "&" is the key tip), the button's
    // place in the ribbon's export group counted from the right, as the user reads it, and
    // the line of its screen tip under the title.
    QString command;
    QString ribbonCaption;
    int ribbonPlace = 0;
    QString description;
    Writer write;
};

const QList<ExportFormat> &exportFormats();
// The format of that name, or null.
const ExportFormat *exportFormat(const QString &name);
QStringList exportFormatNames();

} // namespace Report
