/*
 * Writes invoices to a temporary folder, damages or replaces them, and opens them through
 * InvoiceOpening::open with a file request or an archived-invoice request. Each test checks which
 * source the OpenedInvoice came from, along with its record count, title, notice and error text.
 * An archived entry is first filed with the checksum of the bytes on disk, so a later change to
 * the file makes open fall back to the archive's copy. loadInto is checked on its own for how
 * saved defaults shape a document and its computed totals. The database tests take a new, empty
 * database per row from BothEngines.
 */
#include "archive/Archive.h"
#include "archive/Database.h"
#include "core/PersianText.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceFile.h"
#include "invoice/Totals.h"
#include "services/InvoiceOpening.h"
#include "support/BothEngines.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Opening an invoice as the window and the command line do it, without a window: from its file,
// and, for an archived invoice, from its file or the archive's copy, on both engines.

namespace {

// Every row is 2 × 1500, so a document's totals show whether rows were multiplied.
InvoiceContent invoice(const QString &number, int rows)
{
    InvoiceContent content;
    content.number = number;
    content.date = "1405/09/21";
    content.customerName = "مهسا";
    content.discount = "0";
    content.costs = "0";
    for (int row = 0; row < rows; ++row)
        content.items.append({QString("قلم %1").arg(row + 1), "2", "1500", "", ""});
    return content;
}

// No folders are made here, since every path this file writes lies directly in m_folder.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestInvoiceOpening : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"opening"};
    int m_files = 0;

    // A new name for each call, so no row reads a file that another row wrote or damaged.
    QString freshPath() { return m_folder.filePath(QString("invoice-%1.KVT").arg(++m_files)); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }
    void cleanupTestCase() { m_engines.stop(); }

    // The file as it stands: whole, cut in a row, gone or a folder.
    void fromAFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("records"); // -1: not read
        // A whole 3-row invoice reads as 5 records, the rows plus two others. That is why
        // content.items is compared with records - 2 below.
        QTest::newRow("whole") << "" << 5;
        // A cut in the middle of the last row reads as the records before it.
        QTest::newRow("cut in a row") << "cut" << 4;
        QTest::newRow("gone") << "remove" << -1;
        QTest::newRow("a folder") << "folder" << -1;
    }
    void fromAFile()
    {
        QFETCH(QString, damage);
        QFETCH(int, records);
        const QString path = freshPath();
        const QByteArray bytes = InvoiceFile::encode(invoice("12", 3));
        // Cutting 100 bytes off the end lands inside the last of the three rows.
        QVERIFY(writeBytes(path, damage == "cut" ? bytes.left(bytes.size() - 100) : bytes));
        if (damage == "remove")
            QVERIFY(QFile::remove(path));
        // A folder at the same path is something that exists but cannot be read as an invoice
        // file.
        if (damage == "folder")
            QVERIFY(QFile::remove(path) && QDir().mkdir(path));

        const OpenedInvoice opened = InvoiceOpening::open(InvoiceOpening::Request::file(path));
        QCOMPARE(opened.from, OpenedInvoice::From::File);
        QCOMPARE(opened.path, path);
        // An unread file still reports From::File and its path. Its error is built from the
        // displayed path and the reason, and no records are counted.
        if (records < 0) {
            QVERIFY(!opened.isRead());
            QVERIFY(!opened.reason.isEmpty());
            QCOMPARE(opened.error, "خطا در باز کردن\nپرونده «" + PersianText::displayPath(path) +
                                       "» خوانده نشد: " + opened.reason + ".");
            QCOMPARE(opened.records, 0);
            return;
        }
        QVERIFY2(opened.isRead(), qPrintable(opened.error));
        QCOMPARE(opened.records, records);
        QCOMPARE(opened.content.items.size(), records - 2);
        QCOMPARE(opened.content.number, "12");
        // Opened from its file, the title is the file's path and no notice is given.
        QCOMPARE(opened.title, path);
        QVERIFY(opened.notice.isEmpty());
    }

    // An archived invoice opens from its file while the file holds what was filed, and from
    // the archive's copy, told why, once it does not.
    void fromTheArchive_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("fileNow"); // what happened to the file after filing
        QTest::addColumn<QString>("why");     // empty: the file opens
        // why is the text expected right after the file's displayed path in the notice. It differs
        // for a changed, a missing and an unreadable file.
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s: unchanged", engine) << QString(engine) << "unchanged"
                                                   << "";
            QTest::addRow("%s: changed", engine) << QString(engine) << "changed"
                                                 << "» پس از بایگانی تغییر کرده است";
            QTest::addRow("%s: gone", engine) << QString(engine) << "gone"
                                              << "» دیگر در جای خود نیست";
            QTest::addRow("%s: a folder", engine) << QString(engine) << "folder"
                                                  << "» خوانده نشد (";
        }
    }
    void fromTheArchive()
    {
        QFETCH(QString, fileNow);
        QFETCH(QString, why);
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);

        const QString path = freshPath();
        const InvoiceContent filed = invoice("31", 2);
        const QByteArray bytes = InvoiceFile::encode(filed);
        QVERIFY(writeBytes(path, bytes));
        ArchiveEntry entry;
        entry.content = filed;
        entry.filePath = path;
        // Filing the checksum of the exact bytes on disk lets open compare the file as it is now
        // with what was filed.
        entry.checksum = Archive::checksumOf(bytes);
        QVERIFY2(archive.fileInvoice(entry), qPrintable(archive.errorString()));
        const auto found = archive.search({});
        QVERIFY(found && found->size() == 1);
        const ArchivedInvoice archived = found->first();

        // Rewriting the file as one-row invoice 99 changes its bytes, so its checksum no longer
        // matches the filed one.
        if (fileNow == "changed")
            QVERIFY(writeBytes(path, InvoiceFile::encode(invoice("99", 1))));
        if (fileNow == "gone")
            QVERIFY(QFile::remove(path));
        if (fileNow == "folder")
            QVERIFY(QFile::remove(path) && QDir().mkdir(path));

        const OpenedInvoice opened =
            InvoiceOpening::open(InvoiceOpening::Request::archivedInvoice(archive, archived));
        // Whichever source opens, the result is invoice 31 with 2 rows and 4 records. So the
        // archive's copy reads the same as the file did when it was filed.
        QVERIFY2(opened.isRead(), qPrintable(opened.error));
        QCOMPARE(opened.path, path);
        QCOMPARE(opened.content.number, "31");
        QCOMPARE(opened.content.items.size(), 2);
        QCOMPARE(opened.records, 4);
        if (why.isEmpty()) {
            QCOMPARE(opened.from, OpenedInvoice::From::File);
            QCOMPARE(opened.title, path);
            QVERIFY(opened.notice.isEmpty());
            return;
        }
        // From the archive's copy, the title names the invoice number instead of the path. The
        // notice starts with the displayed path and the reason, and ends with the fixed sentence
        // checked below.
        QCOMPARE(opened.from, OpenedInvoice::From::ArchiveCopy);
        QCOMPARE(opened.title, "صورتحساب 31 از بایگانی");
        const QString file = "پرونده «" + PersianText::displayPath(path);
        QVERIFY2(opened.notice.startsWith(file + why), qPrintable(opened.notice));
        QVERIFY2(
            opened.notice.endsWith(
                "؛ صورتحساب 31 از نسخه بایگانی باز شد. این صورتحساب به پرونده‌ای "
                "وابسته نیست و ذخیره بعدی نام تازه‌ای برای آن می‌پرسد."),
            qPrintable(opened.notice));
    }

    // Neither the file nor the archive's copy: nothing opens, and the user is told why.
    void neitherFileNorCopy_data() { TestSupport::BothEngines::addEngines(); }
    void neitherFileNorCopy()
    {
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        ArchivedInvoice archived;
        archived.id = 4711; // never filed
        archived.number = "7";
        // A new path that was never written, so the file is missing as well as the archive's copy.
        archived.filePath = freshPath();

        const OpenedInvoice opened =
            InvoiceOpening::open(InvoiceOpening::Request::archivedInvoice(archive, archived));
        // With neither source, From::Nothing is reported, the content stays empty and the error
        // names the invoice number.
        QCOMPARE(opened.from, OpenedInvoice::From::Nothing);
        QVERIFY(!opened.isRead());
        QVERIFY2(opened.error.startsWith("صورتحساب 7 از بایگانی خوانده نشد: "), qPrintable(opened.error));
        QVERIFY(opened.content.items.isEmpty());
    }

    // Without a window the saved defaults shape the document, and its totals are computed.
    void loadedWithTheDefaults_data()
    {
        QTest::addColumn<bool>("autoMultiply");
        QTest::addColumn<bool>("persianLetters");
        QTest::addColumn<qint64>("finalAmount"); // whole units
        QTest::addColumn<QString>("customer");
        // The row total in the file stands when rows are not multiplied.
        QTest::newRow("as typed") << false << false << qint64(7000) << "علي";
        // Multiplied, the 2 × 1500 row gives 3000 and the typed 7000 is ignored. With Persian
        // letters on, the customer's name comes back in its Persian spelling.
        QTest::newRow("multiplied, Persian letters") << true << true << qint64(3000) << "علی";
    }
    void loadedWithTheDefaults()
    {
        QFETCH(bool, autoMultiply);
        QFETCH(bool, persianLetters);
        QFETCH(qint64, finalAmount);
        QFETCH(QString, customer);
        InvoiceDefaults defaults;
        defaults.currency = "ریال";
        defaults.logo = "/tmp/logo.png";
        defaults.autoMultiply = autoMultiply;
        defaults.persianLetters = persianLetters;
        InvoiceContent content = invoice("5", 1);
        content.customerName = "علي"; // Arabic yeh, as a file written elsewhere holds it
        // Column 3 of the row holds the typed row total.
        content.items[0][3] = "7000";

        InvoiceDocument document;
        // The currency and logo come from the defaults, not from the content, and the path given
        // becomes the document's currentFile.
        InvoiceOpening::loadInto(document, content, 3, defaults, "/x/5.KVT");
        QCOMPARE(document.text(InvoiceDocument::Field::Currency), "ریال");
        QCOMPARE(document.text(InvoiceDocument::Field::LogoPath), "/tmp/logo.png");
        QCOMPARE(document.text(InvoiceDocument::Field::CustomerName), customer);
        QCOMPARE(document.currentFile(), "/x/5.KVT");
        QCOMPARE(document.autoMultiply(), autoMultiply);
        // 7000 or 3000 whole units, times Totals::kScale.
        QCOMPARE(document.totals().finalAmount, std::optional<qint64>(finalAmount * Totals::kScale));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceOpening)
#include "tst_invoiceopening.moc"
