/*
 * Runs the tolvex command line from the outside and checks how it classifies arguments, what it
 * prints, which exit code it returns and what it leaves in a database or on disk. The classify
 * rows call CommandLine::classify directly, while the other rows start the real binary through
 * QProcess with no display in its environment. initTestCase fills a SQLite sales database, the
 * default database under the test's data directory and, if a PostgreSQL test server starts, a
 * PostgreSQL copy of the same sales. The sales and import rows then read these back through
 * runTolvex, freshUrl and the Archive class. Every file the tests make lives under m_output, and
 * m_count keeps each row's names apart.
 */
#include "app/CommandLine.h"
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/InvoiceFile.h"
#include "invoice/Totals.h"
#include "support/PostgresServer.h"

#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Totals::kScale;

namespace {

// What one finished run of the binary gave back; exitCode stays -1 when the run timed out or did
// not end normally, so any comparison with a real code fails.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Builds in-memory invoice content from up to five text cells per row, with costs always "0" and
// no discount unless one is passed.
InvoiceContent invoice(const QString &number, const QString &date, const QString &customer,
                       const QList<std::array<QString, 5>> &rows, const QString &discount = "0")
{
    InvoiceContent content;
    content.number = number;
    content.date = date;
    content.customerName = customer;
    content.discount = discount;
    content.costs = "0";
    content.items = rows;
    return content;
}

// Files one archive entry per pair into the database at url, numbering invoices 1, 2, 3 in order
// and giving each the path /sales/N.KVT. The checksum is taken over that path's bytes and not over
// any file, so every entry differs. A nullopt amount files an invoice whose total is unknown. It
// stops at the first failure and puts the reason in error.
bool fill(const QString &url, const QList<std::pair<QString, std::optional<qint64>>> &invoices,
          QString *error)
{
    Database db;
    if (!db.open(url)) {
        *error = db.errorString();
        return false;
    }
    Archive archive(db);
    int number = 0;
    for (const auto &[date, amount] : invoices) {
        ArchiveEntry entry;
        entry.content = invoice(QString::number(++number), date, "حسن", {});
        entry.finalAmount = amount;
        entry.filePath = QString("/sales/%1.KVT").arg(number);
        entry.checksum = Archive::checksumOf(entry.filePath.toUtf8());
        if (!archive.fileInvoice(entry)) {
            *error = archive.errorString();
            return false;
        }
    }
    return true;
}

// Empty parts are skipped so that the trailing newline of the last line adds no empty entry to the
// count.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

using CommandLine::Kind;

// The data rows hold placeholder words (DB, PG, OUT, FOLDER, engine) that each test function swaps
// for real paths or URLs before it runs the binary.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void process_data();
    void process();
    void initTestCase();
    void cleanupTestCase();
    void sales_data();
    void sales();
    void archiveImport_data();
    void archiveImport();
    void importGoesOnPastRefusedFiles_data();
    void importGoesOnPastRefusedFiles();

private:
    // Runs the binary with the given arguments, waiting up to a minute, with the display variables
    // removed and the config and data homes pointed into m_output.
    Outcome runTolvex(const QStringList &arguments);
    // A URL for a new, empty database of the engine the row names.
    QString freshUrl(QString *error);

    // Holds every database, invoice tree and output file the tests make; the XDG homes of each run
    // point inside it too.
    QTemporaryDir m_output;
    TestSupport::PostgresServer m_server;
    // Why the server would not start; stays empty when it started but the sales database could not
    // be made.
    QString m_serverError;
    QString m_salesDb;
    // Empty whenever PostgreSQL was not available, which the sales row named with PG then reports.
    QString m_salesPostgres;
    // Shared by freshUrl, sales, archiveImport and importGoesOnPastRefusedFiles, so each call gets
    // a name no earlier row used.
    int m_count = 0;
};

// Day totals follow from the same rounding: 1402/01/15 gives 21 - 3 = 18, 1402/02 gives 100, and
// the year 1402 gives 29 + 100 = 129 over four invoices. 1403/01 has two invoices, one with no
// known total, so its total is left blank, and the row that is not a date falls in no period.
void TestCommandLine::initTestCase()
{
    QVERIFY(m_output.isValid());
    // Each invoice is rounded as it prints, then added: 11 + 21 - 3 = 29 for the first month.
    const QList<std::pair<QString, std::optional<qint64>>> sales{
        {"1402/01/01", 105000},       {"1402/01/15", 205000},        {"1402/01/15", -34000},
        {"1402/02/01", 100 * kScale}, {"1403/01/01", std::nullopt}, // beyond the range: total unknown
        {"1403/01/01", 7 * kScale},   {"not a date", 1000 * kScale},
    };
    QString error;
    // The sqlite: prefix followed by a path is the URL form the binary takes for --database.
    m_salesDb = "sqlite:" + m_output.filePath("sales.sqlite");
    QVERIFY2(fill(m_salesDb, sales, &error), qPrintable(error));
    // What the program opens when no --database is given.
    QVERIFY2(fill("sqlite:" + m_output.filePath("data/Quarnel/Tolvex2/tolvex.sqlite"),
                  {{"1404/06/06", 5 * kScale}}, &error),
             qPrintable(error));
    // Reported by each PostgreSQL row, so the others still run without a server.
    if (!m_server.start()) {
        // Keeping the reason lets freshUrl and the sales rows fail with it, so the SQLite rows
        // still run when no server is present.
        m_serverError = m_server.errorString();
    } else if (m_server.createDatabase("sales")) {
        m_salesPostgres = m_server.url("sales");
        QVERIFY2(fill(m_salesPostgres, sales, &error), qPrintable(error));
    }
}

void TestCommandLine::cleanupTestCase()
{
    m_server.stop();
}

// Each run gets a fresh environment copy, so nothing set for one run carries into the next.
Outcome TestCommandLine::runTolvex(const QStringList &arguments)
{
    QProcess tolvex;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these removed the toolkit finds no desktop session, the way a batch job would run.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("XDG_CONFIG_HOME", m_output.filePath("config"));
    // The "default database" row and the database filled in initTestCase both depend on the data
    // home pointing here.
    environment.insert("XDG_DATA_HOME", m_output.filePath("data"));
    tolvex.setProcessEnvironment(environment);
    tolvex.start(QStringLiteral(TOLVEX_BINARY), arguments);
    Outcome outcome;
    // A timeout or crash returns the outcome with exitCode still -1 and no output read.
    if (!tolvex.waitForFinished(60000) || tolvex.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = tolvex.exitCode();
    outcome.out = QString::fromUtf8(tolvex.readAllStandardOutput());
    outcome.err = QString::fromUtf8(tolvex.readAllStandardError());
    return outcome;
}

// Must be called only from a test function whose data has an "engine" column, because it reads it
// with QFETCH. For "sqlite" it only names a new file; for PostgreSQL it creates the database on
// the test server. On failure it returns an empty string and sets error.
QString TestCommandLine::freshUrl(QString *error)
{
    QFETCH(QString, engine);
    if (engine == "sqlite")
        return "sqlite:" + m_output.filePath(QString("import-%1.sqlite").arg(++m_count));
    // Checked before creating anything, so the PostgreSQL row fails with the startup reason and
    // not with a connection error.
    if (!m_server.isRunning()) {
        *error = "PostgreSQL test server not running: " + m_serverError;
        return {};
    }
    const QString name = QString("import_%1").arg(++m_count);
    if (!m_server.createDatabase(name)) {
        *error = m_server.errorString();
        return {};
    }
    return m_server.url(name);
}

// Rows that open the window or print help are not errors, and several forms of --database decide
// only that the argument list is valid and which command it leads to.
void TestCommandLine::classify_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");

    QTest::newRow("nothing") << QStringList{} << int(Kind::Window);
    QTest::newRow("file") << QStringList{"a.KVT"} << int(Kind::Window);
    // A lone dash counts as a file name, not an option.
    QTest::newRow("stdin dash is a file") << QStringList{"-"} << int(Kind::Window);
    QTest::newRow("qt option with value")
        << QStringList{"-platform", "offscreen", "a.KVT"} << int(Kind::Window);
    QTest::newRow("qt option, two dashes, =") << QStringList{"--style=Fusion"} << int(Kind::Window);
    QTest::newRow("qt flag") << QStringList{"-reverse"} << int(Kind::Window);
    // The value of a toolkit option is not an option of ours, even when it starts with a dash.
    QTest::newRow("qt option value with dash") << QStringList{"-qwindowtitle", "-x-"} << int(Kind::Window);
    QTest::newRow("help") << QStringList{"--help"} << int(Kind::Help);
    QTest::newRow("short help") << QStringList{"-h"} << int(Kind::Help);
    // Words after --version are ignored rather than treated as an error.
    QTest::newRow("version") << QStringList{"--version", "ignored"} << int(Kind::Version);
    QTest::newRow("export") << QStringList{"--export", "pdf", "a", "b"} << int(Kind::Export);
    QTest::newRow("unknown long") << QStringList{"--bogus"} << int(Kind::Error);
    QTest::newRow("unknown after file") << QStringList{"a.KVT", "-x"} << int(Kind::Error);
    QTest::newRow("export not first") << QStringList{"a.KVT", "--export"} << int(Kind::Error);
    QTest::newRow("sales") << QStringList{"--sales", "1402/01/01"} << int(Kind::Archive);
    QTest::newRow("archive import") << QStringList{"--archive-import"} << int(Kind::Archive);
    // --database may come before --sales and still lead to the archive kind, but only in first
    // place; the last rows show it, --sales and --export refused after anything else.
    QTest::newRow("database first") << QStringList{"--database", "sqlite:x", "--sales"} << int(Kind::Archive);
    QTest::newRow("database for the window")
        << QStringList{"--database", "postgresql://shop@db:5432/tolvex"} << int(Kind::Window);
    QTest::newRow("database and a file")
        << QStringList{"--database", "sqlite:x", "a.KVT"} << int(Kind::Window);
    // The URL is checked at classification time, so a bad scheme, a missing SQLite path or a
    // missing PostgreSQL database name is an error even when a file follows.
    QTest::newRow("database not a URL") << QStringList{"--database", "x", "a.KVT"} << int(Kind::Error);
    QTest::newRow("database of another engine")
        << QStringList{"--database", "mysql://shop@db/tolvex", "a.KVT"} << int(Kind::Error);
    QTest::newRow("database, sqlite without a path")
        << QStringList{"--database", "sqlite:"} << int(Kind::Error);
    QTest::newRow("database, postgresql without a database")
        << QStringList{"--database", "postgresql://shop@db"} << int(Kind::Error);
    QTest::newRow("database, unknown option")
        << QStringList{"--database", "sqlite:x", "--bogus"} << int(Kind::Error);
    QTest::newRow("sales not first") << QStringList{"a.KVT", "--sales"} << int(Kind::Error);
    QTest::newRow("database not first") << QStringList{"-reverse", "--database", "x"} << int(Kind::Error);
}

// Besides the kind, an error must carry a message and every other kind none, and the message must
// fit on one line.
void TestCommandLine::classify()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    const CommandLine::Decision decision = CommandLine::classify(arguments);
    QCOMPARE(int(decision.kind), kind);
    QCOMPARE(decision.message.isEmpty(), kind != int(Kind::Error));
    QVERIFY(!decision.message.contains(QLatin1Char('\n')));
}

// The out and err columns are substrings that must appear, not the whole output; an empty string
// matches anything.
void TestCommandLine::process_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("help") << QStringList{"--help"} << 0 << QString("tolvex --export") << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QString("تولوکس نسخه %1\nTolvex %1\n").arg(QStringLiteral(TOLVEX_VERSION))
                             << QString();
    // Exit code 2 marks a usage error, and its message ends with a single newline.
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << 2 << QString()
                             << QString("tolvex: unknown option '--frobnicate' (try --help)\n");
    QTest::newRow("bad export") << QStringList{"--export", "doc", "a", "b"} << 2 << QString()
                                << QString("unknown export format 'doc'");
    QTest::newRow("help lists the archive commands")
        << QStringList{"--help"} << 0 << QString("tolvex [--database URL] --archive-import DIR") << QString();
    QTest::newRow("import without a folder")
        << QStringList{"--archive-import"} << 2 << QString() << QString("برای بایگانی یک پوشه لازم است");
    // A file given as the import folder is refused by name with exit code 2.
    QTest::newRow("import of a file")
        << QStringList{"--archive-import", QFINDTESTDATA("../../examples/sample.KVT")} << 2 << QString()
        << QString("sample.KVT» پوشه نیست");
    // Two folders are refused with the same message as none at all.
    QTest::newRow("import of two folders") << QStringList{"--archive-import", ".", "."} << 2 << QString()
                                           << QString("برای بایگانی یک پوشه لازم است");
    // A batch job's log holds only the program's own lines, whatever Qt would say.
    QTest::newRow("export without a desktop session")
        << QStringList{"--export", "pdf", QFINDTESTDATA("../../examples/sample.KVT"),
                       m_output.filePath("out.pdf")}
        << 0 << QString() << QString();
}

// Sets up its own environment like runTolvex but leaves the data home unset, and waits only thirty
// seconds, since none of these rows touch a database.
void TestCommandLine::process()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // No display at all: help, version and errors must still answer.
    QProcess tolvex;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("XDG_CONFIG_HOME", m_output.filePath("config"));
    tolvex.setProcessEnvironment(environment);
    tolvex.start(QStringLiteral(TOLVEX_BINARY), arguments);
    QVERIFY(tolvex.waitForFinished(30000));
    QCOMPARE(tolvex.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tolvex.exitCode(), exitCode);
    const QString stdoutText = QString::fromUtf8(tolvex.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(tolvex.readAllStandardError());
    QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
    QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
    // A usage error writes exactly one line to stderr; every other row must leave stderr empty,
    // which catches any toolkit warning about the missing display.
    if (exitCode == 2)
        QCOMPARE(stderrText.count(QLatin1Char('\n')), 1);
    else
        QVERIFY(stderrText.isEmpty());
}

// Each error row expects the output file still to hold "old", so a failed run may not truncate or
// replace it.
void TestCommandLine::sales_data()
{
    // DB, OUT and FOLDER stand for the sales database, a fresh output file holding "old" and an
    // existing folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("csv"); // the output file afterwards
    QTest::addColumn<QString>("err");

    // The expected output file for every row that ends in failure.
    const QByteArray old("old\n");
    const QStringList range{"--database", "DB", "--sales", "1402/01/01", "1403/12/29"};
    // Monthly periods from the sales database: 1402/01 has three invoices totalling 29, and
    // 1403/01 has two with a blank total because one is unknown.
    QTest::newRow("by month") << range + QStringList{"--by", "month", "--csv", "OUT"} << 0
                              << QByteArray(
                                     "period,invoices,total\n1402/01,3,29\n1402/02,1,100\n1403/01,2,\n")
                              << QString();
    QTest::newRow("by day") << range + QStringList{"--by", "day", "--csv", "OUT"} << 0
                            << QByteArray("period,invoices,total\n1402/01/01,1,11\n1402/01/15,2,18\n"
                                          "1402/02/01,1,100\n1403/01/01,2,\n")
                            << QString();
    // Option order after --sales does not matter.
    QTest::newRow("by year, --csv first")
        << range + QStringList{"--csv", "OUT", "--by", "year"} << 0
        << QByteArray("period,invoices,total\n1402,4,129\n1403,2,\n") << QString();
    // Persian digits are read as dates, single-digit months are accepted, and both ends of the
    // range are included, so 1402/02/01 is counted.
    QTest::newRow("Persian digits, bounds inclusive")
        << QStringList{"--database", "DB", "--sales", "۱۴۰۲/۰۱/۱۵", "۱۴۰۲/۲/۱", "--by", "day", "--csv", "OUT"}
        << 0 << QByteArray("period,invoices,total\n1402/01/15,2,18\n1402/02/01,1,100\n") << QString();
    // An empty range still writes the header line and exits with 0.
    QTest::newRow("nothing in range")
        << QStringList{"--database", "DB",  "--sales", "1300/01/01", "1401/12/29",
                       "--by",       "day", "--csv",   "OUT"}
        << 0 << QByteArray("period,invoices,total\n") << QString();
    // No --database: the binary opens the database under the data home that initTestCase filled,
    // which holds one invoice of 5 in 1404/06.
    QTest::newRow("default database")
        << QStringList{"--sales", "1404/01/01", "1404/12/29", "--by", "month", "--csv", "OUT"} << 0
        << QByteArray("period,invoices,total\n1404/06,1,5\n") << QString();
    // The same sales as the SQLite row, so the PostgreSQL output must match it line for line.
    QTest::newRow("postgresql by month")
        << QStringList{"--database", "PG",    "--sales", "1402/01/01", "1403/12/29",
                       "--by",       "month", "--csv",   "OUT"}
        << 0 << QByteArray("period,invoices,total\n1402/01,3,29\n1402/02,1,100\n1403/01,2,\n") << QString();

    // Month 13 is rejected, and the message quotes the date as given.
    QTest::newRow("bad date") << QStringList{"--database", "DB",  "--sales", "1402/13/01", "1403/01/01",
                                             "--by",       "day", "--csv",   "OUT"}
                              << 2 << old << QString("تاریخ «1402/13/01» درست نیست");
    QTest::newRow("unknown --by") << range + QStringList{"--by", "week", "--csv", "OUT"} << 2 << old
                                  << QString("نه «week»");
    // A repeated --by is reported as an option that does not belong there.
    QTest::newRow("--by twice") << range + QStringList{"--by", "day", "--by", "year", "--csv", "OUT"} << 2
                                << old
                                << QString("گزینه «--by» اینجا به کار نمی‌رود");
    QTest::newRow("no --csv") << range + QStringList{"--by", "day"} << 2 << old << QString("--csv");
    QTest::newRow("--csv without a value") << range + QStringList{"--by", "day", "--csv"} << 2 << old
                                           << QString("--csv مقداری می‌خواهد");
    QTest::newRow("unknown argument")
        << range + QStringList{"--by", "day", "--csv", "OUT", "--page"} << 2 << old
        << QString("گزینه «--page» اینجا به کار نمی‌رود");
    QTest::newRow("one date") << QStringList{"--sales", "1402/01/01"} << 2 << old << QString("دو تاریخ");
    QTest::newRow("--database without a URL")
        << QStringList{"--database"} << 2 << old
        << QString("--database نشانی پایگاه داده را می‌خواهد");
    // --export accepts no --database in front of it.
    QTest::newRow("--database before --export")
        << QStringList{"--database", "sqlite:DB", "--export", "pdf", "a", "OUT"} << 2 << old
        << QString("--export must come first");
    // A word that is not a URL after --database gets the English usage message.
    QTest::newRow("--database with no URL before a file")
        << QStringList{"--database", "a.KVT"} << 2 << old << QString("--database needs sqlite:PATH");
    QTest::newRow("one day, FROM equal to TO")
        << QStringList{"--database", "DB",  "--sales", "1402/01/15", "1402/01/15",
                       "--by",       "day", "--csv",   "OUT"}
        << 0 << QByteArray("period,invoices,total\n1402/01/15,2,18\n") << QString();
    QTest::newRow("FROM after TO") << QStringList{"--database", "DB",  "--sales", "1403/01/01", "1402/12/29",
                                                  "--by",       "day", "--csv",   "OUT"}
                                   << 2 << old
                                   << QString("تاریخ آغاز «1403/01/01» پس از تاریخ پایان «1402/12/29» است");
    // The message shows the dates in Latin digits and padded to two places even when they were
    // given in Persian digits.
    QTest::newRow("FROM after TO, Persian digits")
        << QStringList{"--database", "DB", "--sales", "۱۴۰۲/۲/۱", "۱۴۰۲/۰۱/۳۱", "--by", "day", "--csv", "OUT"}
        << 2 << old << QString("تاریخ آغاز «1402/02/01» پس از تاریخ پایان «1402/01/31» است");
    // Each command with a URL that names no database: a usage error, before anything opens.
    const QString badUrl = "نشانی پایگاه داده درست نیست";
    // Each bad URL is tried with both --sales and --archive-import, and every one must be refused
    // as a usage error before any database is opened.
    const QList<std::pair<const char *, QString>> urls{
        {"another engine", "mysql://shop@db/tolvex"},
        {"sqlite without a path", "sqlite:"},
        {"no scheme", "tolvex.sqlite"},
        {"postgresql without a host", "postgresql://shop@/tolvex"},
        {"postgresql without a database", "postgresql://shop@db:5432/"},
        {"postgresql, a path for a database", "postgresql://shop@db:5432/a/b"},
        {"postgresql, port not a number", "postgresql://shop@db:port/tolvex"},
        {"postgres, nothing after the scheme", "postgres://"},
    };
    for (const auto &[name, url] : urls) {
        QTest::addRow("--sales, %s", name)
            << QStringList{"--database", url,   "--sales", "1402/01/01", "1402/12/29",
                           "--by",       "day", "--csv",   "OUT"}
            << 2 << old << badUrl;
        QTest::addRow("--archive-import, %s", name)
            << QStringList{"--database", url, "--archive-import", "FOLDER"} << 2 << old << badUrl;
    }
    // A URL carrying a password is refused with its own message.
    QTest::newRow("a password in the URL")
        << QStringList{"--database", "postgresql://shop:secret@db/tolvex", "--archive-import", "FOLDER"} << 2
        << old << QString("گذرواژه در نشانی پایگاه داده نوشته نمی‌شود");
    // Only the option name has to appear in the message.
    QTest::newRow("an unknown connection option")
        << QStringList{"--database", "postgresql://shop@db/tolvex?sslmode=sometimes", "--archive-import",
                       "FOLDER"}
        << 2 << old << QString("sslmode");
    // OUT becomes a path under the existing out.csv file, so the SQLite file cannot be created;
    // this is a runtime failure, exit code 1, and the output file must stay as it was.
    QTest::newRow("database cannot be opened") << QStringList{"--database",  "sqlite:OUT/tolvex.sqlite",
                                                              "--sales",     "1402/01/01",
                                                              "1403/12/29",  "--by",
                                                              "day",         "--csv",
                                                              "FOLDER/x.csv"}
                                               << 1 << old << QString("پایگاه داده باز نشد: ");
    // The CSV target is an existing directory, so the file cannot be made; the message names the
    // real folder after substitution.
    QTest::newRow("file cannot be written") << range + QStringList{"--by", "day", "--csv", "FOLDER"} << 1
                                            << old << QString("پرونده «FOLDER» ساخته نشد: ");
}

// Each row gets its own directory holding only out.csv, pre-filled with "old", so both the file's
// content and the absence of any other entry can be checked afterwards.
void TestCommandLine::sales()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, csv);
    QFETCH(QString, err);
    const QString place = m_output.filePath(QString("sales-%1").arg(++m_count));
    QVERIFY(QDir().mkpath(place));
    const QString out = place + "/out.csv";
    {
        // The block closes the file before the binary runs.
        QFile file(out);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old\n") == 4);
    }
    const QString folder = m_output.filePath("a folder");
    QVERIFY(QDir().mkpath(folder));
    // Fails the PG row with the server's reason instead of passing an empty URL to the binary.
    if (arguments.contains("PG"))
        QVERIFY2(!m_salesPostgres.isEmpty(),
                 qPrintable("PostgreSQL test server not running: " + m_serverError));
    // DB and PG must match a whole argument, while OUT and FOLDER are replaced wherever they
    // appear, which lets "sqlite:OUT/tolvex.sqlite" and "FOLDER/x.csv" name paths inside them.
    for (QString &argument : arguments) {
        if (argument == "DB")
            argument = m_salesDb;
        else if (argument == "PG")
            argument = m_salesPostgres;
        argument.replace("OUT", out).replace("FOLDER", folder);
    }
    // The expected message may quote FOLDER, so it gets the same substitution as the arguments.
    err.replace("FOLDER", folder);

    const Outcome outcome = runTolvex(arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    // A sales report goes only to the CSV file, never to standard output.
    QVERIFY2(outcome.out.isEmpty(), qPrintable(outcome.out));
    if (exitCode == 0) {
        QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));
    } else {
        // One line, in Persian, telling what went wrong.
        QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(outcome.err.startsWith("tolvex: ") && outcome.err.contains(err), qPrintable(outcome.err));
    }
    // Read back on success and failure alike: on failure it must still hold "old".
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), csv);
    // Nothing left beside it from the writing.
    QCOMPARE(QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"out.csv"});
}

// The import tests run once for each database engine; freshUrl reads this column.
void TestCommandLine::archiveImport_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QString("sqlite");
    QTest::newRow("postgresql") << QString("postgresql");
}

// Builds a tree of invoices, copies and files that must be skipped, then imports it four times:
// first, again unchanged, after one file changes, and after the skipped files are removed. Each
// run's summary line, exit code and per-file error lines are checked, and the archive contents are
// read back through Archive.
void TestCommandLine::archiveImport()
{
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    // The tree name uses the shared counter, so the two engine rows import separate trees.
    const QString top = m_output.filePath(QString("tree-%1").arg(++m_count));
    QVERIFY(QDir().mkpath(top + "/sub/deeper"));
    const auto save = [](const QString &path, const InvoiceContent &content) {
        QString reason;
        return InvoiceFile::saveToFile(path, content, &reason);
    };
    const InvoiceContent first = invoice("1", "1402/01/05", "علی", {{"میز", "2", "1500", "", ""}}, "500");
    // Only files ending in .KVT in any letter case, at any depth, are taken as invoices.
    QVERIFY(save(top + "/1.KVT", first));
    QVERIFY(save(top + "/sub/2.kvt", invoice("2", "1402/01/06", "مینا", {{"کتاب", "3", "100", "", ""}})));
    QVERIFY(
        save(top + "/sub/deeper/3.Kvt",
             invoice("3", "1402/02/01", "رضا", {{"دفتر", "1", "70", "", ""}, {"قلم", "10", "5", "", ""}})));
    // The same bytes under another name: filed once.
    QVERIFY(QFile::copy(top + "/1.KVT", top + "/sub/copy of 1.KVT"));
    // Not invoices by their names.
    QVERIFY(QFile::copy(top + "/1.KVT", top + "/1.KVT.bak"));
    // A file named exactly KVT, with no dot before it, is not an invoice.
    QVERIFY(QFile::copy(top + "/1.KVT", top + "/sub/KVT"));
    // Skipped, each with its reason.
    QMap<QString, QString> skipped{{top + "/sub/x.KVT", "پرونده معمولی نیست"},
                                   {top + "/folder.KVT", "نام یک پوشه است"},
                                   {top + "/dangling.kvt", "پیوند نمادین است"}};
    // A named pipe with an invoice name; it is not a regular file and must be reported as skipped.
    QCOMPARE(::mkfifo(QFile::encodeName(top + "/sub/x.KVT").constData(), 0600), 0);
    QVERIFY(QDir().mkpath(top + "/folder.KVT"));
    QVERIFY(QFile::link(top + "/nowhere", top + "/dangling.kvt"));
    // Permissions do not bind root: the row is left out there.
    if (::geteuid() != 0) {
        QVERIFY(save(top + "/locked.KVT", invoice("4", "1402/03/01", "سارا", {})));
        // With every permission removed the file cannot be read, which only holds for a user other
        // than root.
        QVERIFY(QFile::setPermissions(top + "/locked.KVT", {}));
        skipped.insert(top + "/locked.KVT", "خوانده نشد");
    }
    // The link is named with the skipped files and counted apart.
    const QString summary = QString("بایگانی شد: %1، از پیش در بایگانی: %2، رد شد: %3%4\n");
    // The dangling link is reported as a skipped file but counted in its own field, so the refused
    // count is one less than the number of skipped entries.
    const auto links = [&] {
        return skipped.contains(top + "/dangling.kvt") ? QString("، پیوند دنبال‌نشده: 1")
                                                       : QString();
    };
    // Each skipped path must have exactly one stderr line that starts with its quoted path and
    // holds its reason; the lines may come in any order.
    const auto checkSkipped = [&](const Outcome &outcome) {
        const QStringList errors = lines(outcome.err);
        QCOMPARE(errors.size(), skipped.size());
        for (auto it = skipped.cbegin(); it != skipped.cend(); ++it) {
            const QString start = "tolvex: «" + it.key() + "» بایگانی نشد: ";
            const auto line = std::find_if(errors.begin(), errors.end(),
                                           [&](const QString &line) { return line.startsWith(start); });
            QVERIFY2(line != errors.end(), qPrintable(outcome.err));
            QVERIFY2(line->contains(it.value()), qPrintable(*line));
        }
    };
    // The same command serves every run, so the later summaries show how much is already in the
    // archive.
    const QStringList arguments{"--database", url, "--archive-import", top};

    // Any skipped file makes the run exit with 1 even though the other files were filed.
    Outcome outcome = runTolvex(arguments);
    QCOMPARE(outcome.exitCode, 1);
    // Three invoices filed, and one already present: the copy holds the same bytes as 1.KVT.
    QCOMPARE(outcome.out, summary.arg(3).arg(1).arg(skipped.size() - 1).arg(links()));
    checkSkipped(outcome);

    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    // An empty search returns every entry; the checks below expect them in the order 1, 2, 3.
    auto found = archive.search({});
    QVERIFY2(found, qPrintable(archive.errorString()));
    QCOMPARE(found->size(), 3);
    // Totals as the window computes them: rows multiplied, the discount taken off.
    const QList<std::tuple<QString, QString, qint64, qint64, QString>> expected{
        {"1", "علی", 2500, 3000, top + "/1.KVT"},
        {"2", "مینا", 300, 300, top + "/sub/2.kvt"},
        {"3", "رضا", 120, 120, top + "/sub/deeper/3.Kvt"},
    };
    // The stored checksum must match the bytes of the file at the stored path, which ties each
    // entry to the original and not to its copy.
    for (int i = 0; i < 3; ++i) {
        const ArchivedInvoice &filed = found->at(i);
        const auto &[number, customer, finalAmount, rowsTotal, path] = expected.at(i);
        QCOMPARE(filed.number, number);
        QCOMPARE(filed.customer, customer);
        // Invoice 1 has rows totalling 2 × 1500 = 3000 and a discount of 500, giving 2500; invoice
        // 3 has 1 × 70 + 10 × 5 = 120.
        QCOMPARE(filed.finalAmount, std::optional<qint64>(finalAmount * kScale));
        QCOMPARE(filed.rowsTotal, std::optional<qint64>(rowsTotal * kScale));
        QCOMPARE(filed.filePath, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(filed.checksum, Archive::checksumOf(file.readAll()));
    }
    const QList<std::array<QString, 5>> rows{{"میز", "2", "1500", "3000", ""}};
    // The stored row has its total, 3000, filled in the fourth cell, which was blank in the saved
    // file.
    QCOMPARE(archive.rows(found->first().id), std::optional(rows));

    // Again: nothing is filed twice.
    outcome = runTolvex(arguments);
    QCOMPARE(outcome.exitCode, 1);
    // Nothing new: all four invoice files, the copy included, count as already filed.
    QCOMPARE(outcome.out, summary.arg(0).arg(4).arg(skipped.size() - 1).arg(links()));
    checkSkipped(outcome);
    QCOMPARE(archive.search({})->size(), 3);

    // A changed file replaces the entry of its path.
    QVERIFY(
        save(top + "/sub/2.kvt", invoice("2", "1402/01/06", "مینا احمدی", {{"کتاب", "4", "100", "", ""}})));
    outcome = runTolvex(arguments);
    QCOMPARE(outcome.exitCode, 1);
    // One filed, the changed file, while its entry is replaced rather than added, so the archive
    // still holds three.
    QCOMPARE(outcome.out, summary.arg(1).arg(3).arg(skipped.size() - 1).arg(links()));
    found = archive.search({});
    QCOMPARE(found->size(), 3);
    // The second entry now has the new customer and the new total, 4 × 100 = 400.
    QCOMPARE(found->at(1).customer, QString("مینا احمدی"));
    QCOMPARE(found->at(1).finalAmount, std::optional<qint64>(400 * kScale));

    // Nothing skipped: a clean run.
    for (const QString &path : skipped.keys())
        QVERIFY(QFile::remove(path) || QDir(path).removeRecursively());
    // With the list empty, links() also returns nothing, so the summary loses its link field.
    skipped.clear();
    outcome = runTolvex(arguments);
    QCOMPARE(outcome.exitCode, 0);
    // No skipped file leaves exit code 0 and no stderr at all.
    QCOMPARE(outcome.out, summary.arg(0).arg(4).arg(0).arg(links()));
    QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err));
}

// Uses the same engine rows as archiveImport.
void TestCommandLine::importGoesOnPastRefusedFiles_data()
{
    archiveImport_data();
}

// A file whose text holds NUL is filed (a space in its place); one the database refuses for
// what it holds is named, and the files after it are filed all the same.
void TestCommandLine::importGoesOnPastRefusedFiles()
{
    // A SQLite trigger or a PostgreSQL check constraint, added before the import, makes the
    // database reject file 2 by its customer. The test expects one error line for that file, a
    // summary that starts with two filed, and files 1 and 3 both in the archive.
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    {
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        // The archive refuses the customer «رد», as a database refuses a row for what it holds.
        QVERIFY2(
            db.exec(
                db.engine() == Database::Engine::PostgreSQL
                    ? QString("ALTER TABLE invoices ADD CONSTRAINT refused_customer CHECK (customer <> 'رد')")
                    : QString("CREATE TRIGGER refused_customer BEFORE INSERT ON invoices WHEN NEW.customer"
                              " = 'رد' BEGIN SELECT RAISE(ABORT, 'refused'); END")),
            qPrintable(db.errorString()));
    }
    // The files are named 1, 2 and 3 so that the refused one lies between two that must be filed.
    const QString top = m_output.filePath(QString("refusing-%1").arg(++m_count));
    QVERIFY(QDir().mkpath(top));
    // The first customer holds a NUL character, which the archive stores as a space.
    const QList<std::pair<QString, QString>> files{
        {"1.KVT", QString("علی") + QChar(0) + "رضا"}, {"2.KVT", "رد"}, {"3.KVT", "مینا"}};
    for (const auto &[name, customer] : files) {
        QString reason;
        QVERIFY2(InvoiceFile::saveToFile(
                     top + "/" + name,
                     invoice(name.left(1), "1402/01/05", customer, {{"میز", "2", "1500", "", ""}}), &reason),
                 qPrintable(reason));
    }

    // Exit code 1 because one file was not filed.
    const Outcome outcome = runTolvex({"--database", url, "--archive-import", top});
    QCOMPARE(outcome.exitCode, 1);
    const QStringList errors = lines(outcome.err);
    // Only the refused file is named; the NUL file must not produce an error line.
    QVERIFY2(errors.size() == 1, qPrintable(outcome.err));
    QVERIFY2(errors.first().startsWith("tolvex: «" + top + "/2.KVT» بایگانی نشد: "), qPrintable(outcome.err));
    QVERIFY2(outcome.out.startsWith("بایگانی شد: 2،"), qPrintable(outcome.out));

    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const auto found = archive.search({});
    QVERIFY2(found, qPrintable(archive.errorString()));
    // Two entries, in path order, with the refused file absent.
    QCOMPARE(found->size(), 2);
    QCOMPARE(found->at(0).filePath, top + "/1.KVT");
    QCOMPARE(found->at(0).customer, QString("علی رضا"));
    QCOMPARE(found->at(1).filePath, top + "/3.KVT");
    QCOMPARE(found->at(1).customer, QString("مینا"));
}

// The main function runs without a GUI application, matching the display-free runs of the binary.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
