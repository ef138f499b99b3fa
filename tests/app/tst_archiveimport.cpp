/*
 * Runs the built program as separate processes with "--archive-import" against folders of invoice
 * files, and checks four things: the one-line count summary on standard output, the per-file lines
 * on standard error, the exit code, and what the archive database then holds. The namespace
 * helpers write invoice files into a temporary folder. start, finish and import wrap QProcess with
 * an isolated environment and a time limit. BothEngines supplies SQLite and PostgreSQL database
 * URLs and the suffixes that keep each row's folders apart. The tests cover two overlapping
 * imports at once, links that are reported but not followed, and damaged or undated invoices that
 * are filed with a warning.
 */
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/InvoiceFile.h"
#include "invoice/Totals.h"
#include "services/ArchiveImport.h"
#include "support/BothEngines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using Totals::kScale;

namespace {

// Derives everything from number: each of the rows items has quantity 1 and price number * 1000,
// with zero discount and costs. Invoice 2 with two complete rows is therefore expected to total
// 4000, and the sales total over invoices 1..n is 1000 times their sum.
InvoiceContent invoice(int number, const QString &date, int rows = 1)
{
    InvoiceContent content;
    content.number = QString::number(number);
    content.date = date;
    content.customerName = QString("مشتری %1").arg(number);
    content.discount = "0";
    content.costs = "0";
    for (int row = 0; row < rows; ++row)
        content.items.append({QString("کالا %1").arg(row + 1), "1", QString::number(number * 1000), "", ""});
    return content;
}

// The folders are made first because some paths lie in subfolders such as "more/". The failure
// reason is dropped, so a false result only says that a step failed.
bool save(const QString &path, const InvoiceContent &content)
{
    QString reason;
    return QDir().mkpath(QFileInfo(path).path()) && InvoiceFile::saveToFile(path, content, &reason);
}

// Outcome of one child process. exitCode stays -1 when the process timed out or did not exit
// normally, so the callers' exit-code checks also catch hangs and crashes.
struct Run
{
    int exitCode = -1;
    QString out;
    // Standard error split into non-empty lines, so it compares directly with a list of expected
    // messages.
    QStringList err;
};

} // namespace

// "tolvex --archive-import" as a shop runs it: real processes, real folders, both engines.
class TestArchiveImport : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole class, holding the invoice folders, the config and
    // data homes given to the child, and the SQLite files.
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"import"};

    // Clears both display variables and points the XDG config and data homes into the temporary
    // folder, so the child has no display and uses no settings of the account running the test. It
    // returns without waiting, which lets two children run at once.
    void start(QProcess &tolvex, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
        environment.insert("XDG_DATA_HOME", m_folder.filePath("data"));
        tolvex.setProcessEnvironment(environment);
        tolvex.start(QStringLiteral(TOLVEX_BINARY), arguments);
    }

    // Waits at most 240000 ms. Output is read only after exit, and a run that fails the wait keeps
    // the default Run, with -1 and empty texts.
    static Run finish(QProcess &tolvex)
    {
        Run run;
        if (!tolvex.waitForFinished(240000) || tolvex.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = tolvex.exitCode();
        run.out = QString::fromUtf8(tolvex.readAllStandardOutput());
        run.err = QString::fromUtf8(tolvex.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return run;
    }

    Run import(const QString &url, const QString &folder)
    {
        QProcess tolvex;
        start(tolvex, {"--database", url, "--archive-import", folder});
        return finish(tolvex);
    }

    // Adds m_engines.next() to the name, so repeated data rows do not reuse one another's folders.
    QString folder(const QString &name)
    {
        return m_folder.filePath(QString("%1-%2").arg(name).arg(m_engines.next()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }
    void cleanupTestCase() { m_engines.stop(); }

    // A folder and its backup copy with more in it, imported by two counters at the same
    // moment: each invoice is filed once, and the sales are those of the invoices.
    void twoImportsAtOnce_data()
    {
        QTest::addColumn<QString>("engine");
        // The copy's names in the opposite order: the two imports meet each other's rows from
        // both ends, which PostgreSQL may answer with a deadlock that the import gets past.
        QTest::addColumn<bool>("opposite");
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s: same order", engine) << QString(engine) << false;
            QTest::addRow("%s: opposite order", engine) << QString(engine) << true;
        }
    }
    // The shop folder holds 300 invoices. The backup holds byte copies of the same 300 plus 50
    // more under "more/". The summaries must add up to every file each process saw, and the
    // archive must end with 350 invoices whose sales match.
    void twoImportsAtOnce()
    {
        QFETCH(bool, opposite);
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        // The schema is made before, so both processes meet at the filing, not at the migration.
        {
            Database db;
            QVERIFY2(db.open(url), qPrintable(db.errorString()));
        }
        constexpr int shared = 300;
        constexpr int extra = 50;
        const QString shop = folder("shop");
        const QString backup = folder("backup");
        QVERIFY(QDir().mkpath(backup));
        for (int n = 1; n <= shared; ++n) {
            // Zero-padded to four digits, so invoice 7 is "0007.KVT" and names sort in number
            // order.
            const QString name = QString("%1.KVT").arg(n, 4, 10, QChar('0'));
            // With opposite set, shop "0001.KVT" becomes backup "0300.KVT", so the backup's name
            // order runs through the same invoices in reverse.
            const QString copy = QString("%1.KVT").arg(opposite ? shared + 1 - n : n, 4, 10, QChar('0'));
            QVERIFY(save(shop + "/" + name,
                         invoice(n, QString("1404/01/%1").arg(n % 28 + 1, 2, 10, QChar('0')))));
            QVERIFY(QFile::copy(shop + "/" + name, backup + "/" + copy));
        }
        for (int n = shared + 1; n <= shared + extra; ++n)
            QVERIFY(save(QString("%1/more/%2.KVT").arg(backup).arg(n), invoice(n, "1404/02/01")));

        QProcess first;
        QProcess second;
        // Both processes are started before either is waited on, so their filing overlaps.
        start(first, {"--database", url, "--archive-import", shop});
        start(second, {"--database", url, "--archive-import", backup});
        const Run one = finish(first);
        const Run two = finish(second);
        QVERIFY2(one.exitCode == 0, qPrintable(one.err.join('\n')));
        QVERIFY2(two.exitCode == 0, qPrintable(two.err.join('\n')));

        // Demands exactly one line with a rejected count of zero. The first capture is the newly
        // filed count and the second is the count already in the archive.
        const QRegularExpression counts("^بایگانی شد: (\\d+)، از پیش در بایگانی: (\\d+)، رد شد: 0\n$");
        const QRegularExpressionMatch a = counts.match(one.out);
        const QRegularExpressionMatch b = counts.match(two.out);
        QVERIFY2(a.hasMatch() && b.hasMatch(), qPrintable(one.out + two.out));
        // The first process accounts for all 300 files and the second for all 350. The two newly
        // filed counts together give 350, so no invoice was filed twice and none was lost.
        QCOMPARE(a.captured(1).toInt() + a.captured(2).toInt(), shared);
        QCOMPARE(b.captured(1).toInt() + b.captured(2).toInt(), shared + extra);
        QCOMPARE(a.captured(1).toInt() + b.captured(1).toInt(), shared + extra);

        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        ArchiveCriteria everything;
        everything.includeVoid = true;
        QCOMPARE(archive.summary(everything)->invoices, shared + extra);
        // The sum of 1000 * n over n = 1..350, that is 1000 * 350 * 351 / 2 = 61425000. It is
        // compared as the single 1404 sales line, with a count of 350.
        const qint64 units = 1000LL * (shared + extra) * (shared + extra + 1) / 2;
        QCOMPARE(archive.sales("1404/01/01", "1404/12/29", SalesPeriod::Year),
                 std::optional(QList<SalesLine>{{"1404", shared + extra, units}}));
    }

    // Links are not followed, and not passed over in silence either.
    void linksAreNamed()
    {
        // The four links are a folder link, a link to a real invoice, a link to a missing target,
        // and a loop from inside real back up to top.
        const QString top = folder("links");
        QVERIFY(save(top + "/real/1.KVT", invoice(1, "1404/01/01")));
        const QStringList links{top + "/a folder link", top + "/a file link.KVT", top + "/dangling.KVT",
                                top + "/real/loop"};
        QVERIFY(QFile::link(top + "/real", links.at(0)));
        QVERIFY(QFile::link(top + "/real/1.KVT", links.at(1)));
        QVERIFY(QFile::link(top + "/nowhere.KVT", links.at(2)));
        QVERIFY(QFile::link(top, links.at(3)));
        // Which engine files the one real invoice does not matter here.
        const QString url = "sqlite:" + m_folder.filePath(QString("links-%1.sqlite").arg(m_engines.next()));

        const Run run = import(url, top);
        // Skipped links make the exit code 1 and add a fourth count to the summary, here 4.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(
            run.out,
            QString(
                "بایگانی شد: 1، از پیش در بایگانی: 0، رد شد: 0، پیوند دنبال‌نشده: 4\n"));
        QStringList expected;
        for (const QString &link : links)
            expected.append("tolvex: «" + link + "» بایگانی نشد: " + ArchiveImport::linkReason() + ".");
        // Sorted because run.err is compared in order, so the program's messages must arrive in
        // this sorted order.
        expected.sort();
        QCOMPARE(run.err, expected);
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        // Only the one real invoice is filed, so neither the file link nor the folder link added a
        // second one.
        QCOMPARE(archive.search({})->size(), 1);
    }

    // Filed, named and marked: a file cut in a row and invoices whose date is not a date.
    void damagedAndUndatedAreNamed_data() { TestSupport::BothEngines::addEngines(); }
    void damagedAndUndatedAreNamed()
    {
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        const QString top = folder("flagged");
        QVERIFY(save(top + "/1 whole.KVT", invoice(1, "1404/03/01", 3)));
        QVERIFY(save(top + "/2 cut.KVT", invoice(2, "1404/03/01", 3)));
        // Cuts the saved three-row file to four whole records plus 100 trailing bytes. The
        // expected message names those 100 bytes and reports two complete rows filed.
        QVERIFY(QFile::resize(top + "/2 cut.KVT", 4 * InvoiceFile::RecordSize + 100));
        // Confirms that normalDate rejects 1404/12/30, so the "not leap" file really carries an
        // invalid date.
        QVERIFY(Archive::normalDate("1404/12/30").isEmpty());
        QVERIFY(save(top + "/3 not leap.KVT", invoice(3, "1404/12/30")));
        QVERIFY(save(top + "/4 month 13.KVT", invoice(4, "1405/13/01")));
        QVERIFY(save(top + "/5 no date.KVT", invoice(5, "")));

        Run run = import(url, top);
        // Warnings make the exit code 1 and add a fourth count, here 4. All five files are still
        // filed, and the whole invoice gets no message.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(
            run.out,
            QString(
                "بایگانی شد: 5، از پیش در بایگانی: 0، رد شد: 0، بایگانی‌شده با هشدار: 4\n"));
        // %1 is the file name and %2 the reason. The expected list runs in file-name order.
        const QString filed = "tolvex: «" + top + "/%1» بایگانی شد، اما %2.";
        QCOMPARE(
            run.err,
            (QStringList{
                filed.arg("2 cut.KVT", "پرونده ناقص است (100 بایت پس از آخرین رکورد کامل)؛ "
                                       "تنها 2 ردیف کامل بایگانی شد"),
                filed.arg(
                    "3 not leap.KVT",
                    "تاریخ «1404/12/30» تاریخ درستی نیست و در فروش شمرده نمی‌شود"),
                filed.arg(
                    "4 month 13.KVT",
                    "تاریخ «1405/13/01» تاریخ درستی نیست و در فروش شمرده نمی‌شود"),
                filed.arg("5 no date.KVT",
                          "تاریخ ندارد و در فروش شمرده نمی‌شود")}));

        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        ArchiveCriteria flagged;
        // onlyFlagged narrows the search to the four warned invoices.
        flagged.onlyFlagged = true;
        const auto found = archive.search(flagged);
        QCOMPARE(found->size(), 4);
        const auto cut = std::find_if(found->begin(), found->end(),
                                      [](const ArchivedInvoice &i) { return i.number == "2"; });
        QVERIFY(cut != found->end() && cut->damaged);
        QCOMPARE(cut->rowCount, 2);
        // Two complete rows of 2000 each give 4000, stored scaled by kScale.
        QCOMPARE(cut->finalAmount, std::optional<qint64>(4000 * kScale));

        // Already filed: nothing new to say.
        run = import(url, top);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString("بایگانی شد: 0، از پیش در بایگانی: 5، رد شد: 0\n"));
    }
};

// A GUI-less application is enough here, since the imports run in child processes.
QTEST_GUILESS_MAIN(TestArchiveImport)
#include "tst_archiveimport.moc"
