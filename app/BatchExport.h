#pragma once

#include <QString>
#include <QStringList>

// Writing an invoice file as a document without any window: "tolvex --export".
namespace BatchExport {

struct Request
{
    QString format;
    QString page = QStringLiteral("A4");
    QString input;
    QString output;
};

QStringList formats();
// "--export FORMAT [--page A4|A5] IN OUT" (the arguments after the program name); an
// error text when the request is not complete.
Request parse(const QStringList &arguments, QString *error);

// Reads the invoice, computes its totals as the window does, lays it out with the margins,
// logo, currency and options of the saved defaults and writes the file. Nothing is written
// to the settings. Returns the process exit code; errors go to the error output.
int run(const Request &request, const QString &settingsPath);

} // namespace BatchExport
