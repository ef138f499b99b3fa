#pragma once

#include "archive/Archive.h"

#include <QString>
#include <QStringList>

// The archive without any window: "tolvex [--database URL] --sales ..." and
// "tolvex [--database URL] --archive-import DIR".
namespace ArchiveCommands {

struct Request
{
    enum class Command { Sales, Import };
    Command command = Command::Sales;
    QString databaseUrl; // empty: the default SQLite file
    // --sales
    QString from; // YYYY/MM/DD
    QString to;
    SalesPeriod by = SalesPeriod::Day;
    QString csv;
    // --archive-import
    QString folder;
};

// Whether the arguments (after the program name) ask for an archive command.
bool isArchiveCommand(const QStringList &arguments);
// The request, or an error text (one Persian line) when the arguments are not a complete one.
Request parse(const QStringList &arguments, QString *error);

// Returns the process exit code: 0 done, 1 when the database or a file failed (or, on import,
// some files were skipped, symbolic links were met and not followed, or files were filed with
// a warning: cut short or without a valid date). Messages go to the error output, the import summary to the
// output.
int run(const Request &request, const QString &settingsPath);

} // namespace ArchiveCommands
