/*
 * Decides from the arguments after the program name what the program is to do, and gives the help
 * and version texts. classify looks only at the first argument for help, version, export and
 * archive commands. Otherwise it allows a leading "--database URL" pair, then walks the rest,
 * letting plain words (files), a lone "-" and Qt's own options with their values through, and
 * turns any other dash-word into an error. A command placed after other arguments gets its own
 * error saying it must come first; an empty list, or one with only files and Qt options, yields
 * the default Decision.
 */
#include "app/CommandLine.h"

#include "app/ArchiveCommands.h"
#include "app/BatchExport.h"
#include "archive/Database.h"

#include <QSet>

namespace CommandLine {

namespace {

// Options Qt itself takes on every platform; the application object removes them later.
const QSet<QString> &qtOptionsWithValue()
{
    // Built once on the first call and shared by every later classify.
    static const QSet<QString> options{
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"),     QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),      QStringLiteral("-session"),
        QStringLiteral("-display"),         QStringLiteral("-geometry"),
        QStringLiteral("-title"),           QStringLiteral("-name")};
    return options;
}

const QSet<QString> &qtFlags()
{
    static const QSet<QString> flags{QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                     QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                     QStringLiteral("-sync")};
    return flags;
}

// Example: "--style=fusion" is cut at '=' to "--style", which becomes "-style" and is found in the
// set of options with a value; "-style" stays as it is.
QString bare(QString option)
{
    // Qt accepts its options with one dash or two.
    if (option.startsWith(QLatin1String("--")))
        option.remove(0, 1);
    return option;
}

} // namespace

Decision classify(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return {};
    const QString first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("-?"))
        return {Kind::Help, {}};
    if (first == QLatin1String("--version") || first == QLatin1String("-v"))
        return {Kind::Version, {}};
    if (first == QLatin1String("--export"))
        return {Kind::Export, {}};
    if (ArchiveCommands::isArchiveCommand(arguments))
        return {Kind::Archive, {}};

    // "--database URL" before a file or nothing: the window files into that archive.
    qsizetype start = 0;
    if (first == QLatin1String("--database")) {
        // value(1) gives an empty string when no URL follows, which checkUrl then judges; a
        // non-empty answer from checkUrl rejects the URL.
        if (!Database::checkUrl(arguments.value(1)).isEmpty())
            return {Kind::Error,
                    QStringLiteral("--database needs sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE")};
        // Skips both the option and its URL so the loop below checks neither.
        start = 2;
    }
    for (qsizetype i = start; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        // Words that do not begin with a dash are taken as file names; a lone "-" passes too.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            continue;
        const QString option = bare(argument.section(QLatin1Char('='), 0, 0));
        if (qtFlags().contains(option))
            continue;
        if (qtOptionsWithValue().contains(option)) {
            // Without "=", the value is the next argument and is skipped: "-style fusion" skips
            // "fusion", "-style=fusion" skips nothing. As the last argument, the loop simply ends.
            if (!argument.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        // Each word is tested alone, so a command that is valid only in first place is caught here
        // with a clearer message than "unknown option".
        if (argument == QLatin1String("--help") || argument == QLatin1String("--version") ||
            argument == QLatin1String("--export") || ArchiveCommands::isArchiveCommand({argument}))
            return {Kind::Error, QStringLiteral("%1 must come first (try --help)").arg(argument)};
        return {Kind::Error, QStringLiteral("unknown option '%1' (try --help)").arg(argument)};
    }
    return {};
}

QString helpText()
{
    const QString formats = BatchExport::formats().join(QLatin1Char('|'));
    // The single %1 is filled with the export format names joined by '|', the same list parse
    // accepts.
    return QStringLiteral(
               "تولوکس: نوشتن، چاپ و بایگانی فاکتور فروش\n"
               "Tolvex: write, print and file sales invoices\n"
               "\n"
               "استفاده / Usage:\n"
               "  tolvex [--database URL] [FILE.KVT]\n"
               "      پنجره را باز می‌کند و در صورت نیاز فاکتور را می‌خواند\n"
               "      opens the window, and the invoice if one is given\n"
               "  tolvex --export %1 [--page A4|A5] IN.KVT OUT\n"
               "      فاکتور را بدون پنجره به پرونده خروجی می‌برد\n"
               "      writes the invoice to OUT without opening a window\n"
               "  tolvex [--database URL] --sales FROM TO --by day|month|year --csv OUT\n"
               "      فروش هر روز، ماه یا سال از تاریخ FROM تا TO (خورشیدی) را در پرونده CSV می‌نویسد\n"
               "      writes the sales per day, month or year from FROM to TO (Solar dates) as CSV\n"
               "  tolvex [--database URL] --archive-import DIR\n"
               "      همه فاکتورهای .KVT پوشه و زیرپوشه‌هایش را بایگانی می‌کند\n"
               "      files every .KVT invoice in DIR and its subfolders in the archive\n"
               "      URL: sqlite:PATH | postgresql://USER@HOST:PORT/DATABASE[?OPTIONS]\n"
               "      OPTIONS: sslmode=MODE&sslrootcert=FILE&connect_timeout=SECONDS&application_name=NAME\n"
               "  tolvex --help      این راهنما / this help\n"
               "  tolvex --version   نسخه برنامه / the program's version\n")
        .arg(formats);
}

QString versionText()
{
    // TOLVEX_VERSION must be a string macro given at build time; both %1 markers take the same
    // version.
    return QStringLiteral("تولوکس نسخه %1\nTolvex %1\n").arg(QStringLiteral(TOLVEX_VERSION));
}

} // namespace CommandLine
