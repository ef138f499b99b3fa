/*
 * Builds a folder of invoice files on disk, lists them with ArchiveImport::invoiceFiles and runs
 * ArchiveImport::run into a new archive on each engine. It then checks the Result's counts,
 * warnings and progress calls against what the folder holds. Each test row takes its own database
 * from BothEngines::freshUrl and its own folder from shop(), so no row sees another row's entries.
 * The progress callback records the counts it is given, and its return value decides whether the
 * run goes on. The cancel test uses that return value to stop after a set number of files.
 */
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/InvoiceFile.h"
#include "invoice/Totals.h"
#include "services/ArchiveImport.h"
#include "support/BothEngines.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The folder import in the program's own process, as the archive window runs it: what is
// filed, known, named with a warning, and where Cancel stops, on both engines.

namespace {

// Only the number and date differ between the invoices shop() writes. a.KVT and b.KVT are written
// from one encoding, so their bytes are identical.
InvoiceContent invoice(const QString &number, const QString &date)
{
    InvoiceContent content;
    content.number = number;
    content.date = date;
    content.customerName = "مهسا";
    content.discount = "0";
    content.costs = "0";
    // Typed 7000 beside 3 x 1500: which one is filed tells whether rows were multiplied.
    content.items.append({"قلم", "3", "1500", "7000", ""});
    // This row's price is 0, so the final amount comes from the first row alone, which is what the
    // check on invoice 1 below expects.
    content.items.append({"قلم دیگر", "1", "0", "", ""});
    return content;
}

// Makes the parent folders first so that sub/f.KVT can be written. Returns true only when the
// whole byte array was written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace

class TestFolderImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"folderimport"};

    // a.KVT and its copy b.KVT, c.kvt cut in its last row, d.KVT with a date that is not a
    // date, sub/f.KVT, and a text file that is no invoice.
    QString shop()
    {
        // Each call numbers a new folder with m_engines.next(), so the rows of folderIsFiled never
        // import one another's files.
        const QString top = m_folder.filePath(QString("shop-%1").arg(m_engines.next()));
        const QByteArray a = InvoiceFile::encode(invoice("1", "1405/09/21"));
        const QByteArray c = InvoiceFile::encode(invoice("2", "1405/09/22"));
        // The && chain stops at the first write that fails. The empty path returned then fails the
        // caller's isEmpty check.
        const bool written =
            writeBytes(top + "/a.KVT", a) && writeBytes(top + "/b.KVT", a) &&
            writeBytes(top + "/c.kvt", c.left(c.size() - 100)) &&
            writeBytes(top + "/d.KVT", InvoiceFile::encode(invoice("3", "1405/13/40"))) &&
            writeBytes(top + "/sub/f.KVT", InvoiceFile::encode(invoice("4", "1405/10/01"))) &&
            writeBytes(top + "/notes.txt", "not an invoice");
        return written ? top : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }
    void cleanupTestCase() { m_engines.stop(); }

    void folderIsFiled_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("batchSize");
        QTest::addColumn<bool>("autoMultiply");
        // Each engine gets three rows. Batch size 1 against 200 shows the counts do not depend on
        // how files are grouped into transactions, and the last row turns autoMultiply off.
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s, one transaction per file", engine) << QString(engine) << 1 << true;
            QTest::addRow("%s, batches", engine) << QString(engine) << 200 << true;
            QTest::addRow("%s, rows as typed", engine) << QString(engine) << 200 << false;
        }
    }
    void folderIsFiled()
    {
        QFETCH(int, batchSize);
        QFETCH(bool, autoMultiply);
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        const QString top = shop();
        QVERIFY(!top.isEmpty());
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);

        const QStringList paths = ArchiveImport::invoiceFiles(top);
        // notes.txt is left out and c.kvt is kept, so files are picked by extension regardless of
        // case, and sub is searched too.
        QCOMPARE(paths, (QStringList{top + "/a.KVT", top + "/b.KVT", top + "/c.kvt", top + "/d.KVT",
                                     top + "/sub/f.KVT"}));
        InvoiceDefaults defaults;
        defaults.autoMultiply = autoMultiply;
        ArchiveImport import(archive, defaults);
        import.setBatchSize(batchSize);
        QList<int> told;
        // The callback returns true only while total is 5, so a run that counted a different total
        // would stop early.
        const ArchiveImport::Result result = import.run(paths, [&told](int done, int total) {
            told.append(done);
            return total == 5;
        });
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(!result.cancelled);
        // Progress is reported once before the first file, with 0, and once after each of the five
        // files.
        QCOMPARE(told, (QList<int>{0, 1, 2, 3, 4, 5}));
        // b.KVT has the same bytes as a.KVT, so it counts as known rather than filed: 5 files give
        // 4 filed and 1 known.
        QCOMPARE(result.filed, 4);
        QCOMPARE(result.known, 1);
        QVERIFY(result.skipped.isEmpty());
        // The cut file and the bad date are still filed. They come back as warnings, in listing
        // order, and not as skipped files.
        QCOMPARE(result.warnings.size(), 2);
        QCOMPARE(result.warnings.at(0).path, top + "/c.kvt");
        QVERIFY2(result.warnings.at(0).reason.startsWith("پرونده ناقص است ("),
                 qPrintable(result.warnings.at(0).reason));
        QCOMPARE(result.warnings.at(1).path, top + "/d.KVT");
        QCOMPARE(
            result.warnings.at(1).reason,
            "تاریخ «1405/13/40» تاریخ درستی نیست و در فروش شمرده نمی‌شود");

        const auto filed = archive.search({});
        QVERIFY(filed);
        QCOMPARE(filed->size(), 4);
        for (const ArchivedInvoice &entry : *filed) {
            // Only the file cut in its last row is marked damaged.
            QCOMPARE(entry.damaged, entry.filePath.endsWith("c.kvt"));
            if (entry.number == "1")
                QCOMPARE(entry.finalAmount,
                         std::optional<qint64>((autoMultiply ? 4500 : 7000) * Totals::kScale));
        }
    }

    // Cancel between files keeps what was filed before it, and counts it.
    void cancelKeepsWhatWasFiled_data() { TestSupport::BothEngines::addEngines(); }
    void cancelKeepsWhatWasFiled()
    {
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        const QString top = shop();
        QVERIFY(!top.isEmpty());
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        ArchiveImport import(archive, InvoiceDefaults());
        const ArchiveImport::Result result =
            import.run(ArchiveImport::invoiceFiles(top), [](int done, int) { return done < 3; });
        QVERIFY(result.cancelled);
        QCOMPARE(result.filed, 2);
        QCOMPARE(result.known, 1);
        QCOMPARE(archive.search({})->size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFolderImport)
#include "tst_folderimport.moc"
