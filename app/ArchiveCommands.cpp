/*
 * Parses and runs the archive commands that need no window. parse strips an optional --database
 * URL and hands the rest to parseSales or parseImport, which fill a Request and set *error at the
 * first problem. run dispatches on the command. runSales opens the database, reads the sales for
 * the date range grouped by period, and writes them to a CSV file. runImport collects invoice
 * files under a folder and files them, then prints each skipped file, unfollowed link and warning
 * on standard error and the counts on standard output.
 */
#include "app/ArchiveCommands.h"

#include "archive/Database.h"
#include "services/ArchiveImport.h"
#include "services/InvoiceSettings.h"
#include "services/SalesCsv.h"

#include <QFileInfo>
#include <QTextStream>

namespace ArchiveCommands {

namespace {

// Usage lines added to parse errors, so a mistyped command shows the full expected shape.
const QString kSalesUsage = QStringLiteral("tolvex --sales FROM TO --by day|month|year --csv OUT");
const QString kImportUsage = QStringLiteral("tolvex --archive-import DIR");

// Prints with the same "tolvex: " prefix as the rest of the program and returns 1, so a caller can
// write return fail(...).
int fail(const QString &message)
{
    QTextStream(stderr) << "tolvex: " << message << '\n';
    return 1;
}

// rest holds what follows --sales; it is taken by value and consumed from the front. The order is
// fixed: FROM and TO first, then --by and --csv in either order, each at most once. Example:
// "1403/01/01 1403/12/29 --csv out.csv --by month" sets csv, then by = Month with haveBy true, and
// passes the final check.
Request parseSales(QStringList rest, Request request, QString *error)
{
    // Both dates must come before any option, so fewer than two items can never be complete.
    if (rest.size() < 2) {
        *error = QStringLiteral("برای فروش دو تاریخ لازم است: %1").arg(kSalesUsage);
        return request;
    }
    // Fills from, then to, with the normalised form of each typed date. An empty result means the
    // text is not a date, and the error quotes the text as typed.
    for (QString *date : {&request.from, &request.to}) {
        const QString typed = rest.takeFirst();
        *date = Archive::normalDate(typed);
        if (date->isEmpty()) {
            *error = QStringLiteral("تاریخ «%1» درست نیست؛ به شکل ۱۴۰۳/۰۱/۳۱ بنویسید").arg(typed);
            return request;
        }
    }
    // Dates of one form compare as text; a range that ends before it starts holds no sales,
    // which an empty table would hide.
    if (request.from > request.to) {
        *error = QStringLiteral("تاریخ آغاز «%1» پس از تاریخ پایان «%2» است").arg(request.from, request.to);
        return request;
    }
    bool haveBy = false;
    while (!rest.isEmpty()) {
        const QString option = rest.takeFirst();
        const bool isBy = option == QLatin1String("--by");
        // Refuses anything other than --by and --csv, and either option given twice: haveBy tracks
        // --by, and a non-empty csv field tracks --csv.
        if ((!isBy && option != QLatin1String("--csv")) || (isBy ? haveBy : !request.csv.isEmpty())) {
            *error = QStringLiteral("گزینه «%1» اینجا به کار نمی‌رود: %2")
                         .arg(option, kSalesUsage);
            return request;
        }
        // An option at the very end, or followed by an empty argument, has no value.
        if (rest.isEmpty() || rest.first().isEmpty()) {
            *error = QStringLiteral("%1 مقداری می‌خواهد: %2").arg(option, kSalesUsage);
            return request;
        }
        const QString value = rest.takeFirst();
        // --csv accepts any non-empty text; whether the path can be written is found out only when
        // SalesCsv::write runs.
        if (!isBy) {
            request.csv = value;
            continue;
        }
        haveBy = true;
        // Only these three exact lowercase words map to a period; anything else, including "Day",
        // is an error.
        if (value == QLatin1String("day"))
            request.by = SalesPeriod::Day;
        else if (value == QLatin1String("month"))
            request.by = SalesPeriod::Month;
        else if (value == QLatin1String("year"))
            request.by = SalesPeriod::Year;
        else {
            *error = QStringLiteral("--by یکی از day، month یا year است، نه «%1»").arg(value);
            return request;
        }
    }
    // Both options are required. With either one missing, the request goes back with the fields
    // parsed so far and error set.
    if (!haveBy || request.csv.isEmpty())
        *error = QStringLiteral("--by و --csv هر دو لازم‌اند: %1").arg(kSalesUsage);
    return request;
}

// Expects exactly one non-empty argument. It must be a directory when parsed, so a plain file or a
// missing path is refused before any database is opened.
Request parseImport(const QStringList &rest, Request request, QString *error)
{
    if (rest.size() != 1 || rest.first().isEmpty()) {
        *error = QStringLiteral("برای بایگانی یک پوشه لازم است: %1").arg(kImportUsage);
        return request;
    }
    request.folder = rest.first();
    if (!QFileInfo(request.folder).isDir())
        *error = QStringLiteral("«%1» پوشه نیست").arg(request.folder);
    return request;
}

// An empty databaseUrl opens the default database; any other URL has already passed
// Database::checkUrl in parse. The failure is printed here, so callers only return 1.
bool openDatabase(Database &db, const Request &request)
{
    if (request.databaseUrl.isEmpty() ? db.openDefault() : db.open(request.databaseUrl))
        return true;
    fail(QStringLiteral("پایگاه داده باز نشد: %1.").arg(db.errorString()));
    return false;
}

// Holds the whole grouped result in memory before writing. An empty optional from sales and a CSV
// write failure each give exit code 1 with their reason.
int runSales(const Request &request)
{
    Database db;
    if (!openDatabase(db, request))
        return 1;
    Archive archive(db);
    const auto lines = archive.sales(request.from, request.to, request.by);
    if (!lines)
        return fail(QStringLiteral("فروش از پایگاه داده خوانده نشد: %1.").arg(archive.errorString()));
    QString reason;
    if (!SalesCsv::write(request.csv, *lines, &reason))
        return fail(QStringLiteral("پرونده «%1» ساخته نشد: %2.").arg(request.csv, reason));
    return 0;
}

int runImport(const Request &request, const QString &settingsPath)
{
    QStringList links;
    // The folder is walked before the database is opened, so a database failure is reported only
    // after the walk.
    const QStringList paths = ArchiveImport::invoiceFiles(request.folder, &links);
    Database db;
    if (!openDatabase(db, request))
        return 1;
    Archive archive(db);
    ArchiveImport import(archive, InvoiceSettings::readFile(settingsPath));
    const ArchiveImport::Result result = import.run(paths);
    QTextStream errors(stderr);
    for (const QString &link : std::as_const(links))
        errors << "tolvex: " << QStringLiteral("«%1» بایگانی نشد: %2.").arg(link, ArchiveImport::linkReason())
               << '\n';
    for (const ArchiveImport::Skipped &skipped : result.skipped)
        errors << "tolvex: " << QStringLiteral("«%1» بایگانی نشد: %2.").arg(skipped.path, skipped.reason)
               << '\n';
    for (const ArchiveImport::Skipped &warned : result.warnings)
        errors << "tolvex: " << QStringLiteral("«%1» بایگانی شد، اما %2.").arg(warned.path, warned.reason)
               << '\n';
    // Flushed so the per-file lines come out before any fatal error or summary.
    errors.flush();
    // A fatal import error replaces the summary: only its message is printed, with exit code 1.
    if (!result.error.isEmpty())
        return fail(result.error);
    // Example: 12 filed, 3 already in the archive and 1 skipped fill the three places in that
    // order.
    QString summary = QStringLiteral("بایگانی شد: %1، از پیش در بایگانی: %2، رد شد: %3")
                          .arg(result.filed)
                          .arg(result.known)
                          .arg(result.skipped.size());
    // Told only when there are some, so a clean run's line stays as scripts know it.
    if (!links.isEmpty())
        summary += QStringLiteral("، پیوند دنبال‌نشده: %1").arg(links.size());
    if (!result.warnings.isEmpty())
        summary +=
            QStringLiteral("، بایگانی‌شده با هشدار: %1").arg(result.warnings.size());
    QTextStream(stdout) << summary << '\n';
    // Any skipped file, unfollowed link or warning makes the exit code 1, even though the other
    // files were filed.
    return result.skipped.isEmpty() && links.isEmpty() && result.warnings.isEmpty() ? 0 : 1;
}

} // namespace

// Decides from the argument shape alone. After "--database URL" the command is the third argument.
// "--database" with nothing after it counts as an archive command, so parse can report the missing
// URL. "--database URL", alone or followed by one file, is left to the window.
bool isArchiveCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return false;
    // "--database URL" alone, or before a file, chooses the archive of the window.
    const bool database = arguments.first() == QLatin1String("--database");
    const QString command = database ? arguments.value(2) : arguments.first();
    if (database && arguments.size() <= 2)
        return arguments.size() == 1;
    return command == QLatin1String("--sales") || command == QLatin1String("--archive-import");
}

// Clears *error first, so an empty error afterwards means a complete request. The URL must be
// non-empty and must not look like an option. It then has to pass Database::checkUrl, whose
// non-empty text becomes the error.
Request parse(const QStringList &arguments, QString *error)
{
    error->clear();
    Request request;
    QStringList rest = arguments;
    if (!rest.isEmpty() && rest.first() == QLatin1String("--database")) {
        rest.removeFirst();
        if (rest.isEmpty() || rest.first().isEmpty() || rest.first().startsWith(QLatin1String("--"))) {
            *error = QStringLiteral(
                "--database نشانی پایگاه داده را می‌خواهد: sqlite:PATH یا "
                "postgresql://USER@HOST:PORT/DATABASE");
            return request;
        }
        request.databaseUrl = rest.takeFirst();
        *error = Database::checkUrl(request.databaseUrl);
        if (!error->isEmpty())
            return request;
    }
    // Nothing after the URL, or any word other than the two commands, is an error.
    const QString command = rest.isEmpty() ? QString() : rest.takeFirst();
    if (command == QLatin1String("--sales")) {
        request.command = Request::Command::Sales;
        return parseSales(rest, request, error);
    }
    if (command == QLatin1String("--archive-import")) {
        request.command = Request::Command::Import;
        return parseImport(rest, request, error);
    }
    *error = QStringLiteral("--database تنها پیش از --sales یا --archive-import می‌آید");
    return request;
}

// Dispatches on command alone. settingsPath matters only to the import, which reads the invoice
// defaults from it.
int run(const Request &request, const QString &settingsPath)
{
    return request.command == Request::Command::Sales ? runSales(request) : runImport(request, settingsPath);
}

} // namespace ArchiveCommands
