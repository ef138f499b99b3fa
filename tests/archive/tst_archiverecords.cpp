/*
 * Tests how the archive keeps its records on each engine: filing deduplicated by checksum, voiding
 * and restoring, upgrading away duplicate entries, flagged entries and finding a number used twice
 * in a year. The helpers build an InvoiceContent and then an ArchiveEntry whose checksum comes
 * from a separate bytes string, so a test chooses which entries count as the same file. Each test
 * opens a fresh database through openFresh, files entries through Archive, and reads them back
 * with search, sales, summary, topGoods or sameNumber. Some tests insert rows with raw SQL to
 * reach the table without going through Archive. openFresh records m_url so a test can close the
 * database and reopen the same one.
 */
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/Totals.h"
#include "support/BothEngines.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using Totals::kScale;

namespace {

using Row = std::array<QString, 5>;

// Only number, date, customer name, discount, costs and items are set; every other field stays
// empty. The customer name is built from the number so each invoice differs.
InvoiceContent invoice(const QString &number, const QString &date, const QList<Row> &rows = {})
{
    InvoiceContent content;
    content.number = number;
    content.date = date;
    content.customerName = "مشتری " + number;
    content.discount = "0";
    content.costs = "0";
    content.items = rows;
    return content;
}

// An entry whose bytes are named by bytes: the same bytes, the same invoice.
ArchiveEntry entry(const InvoiceContent &content, const QString &path, qint64 amount, const QString &bytes)
{
    ArchiveEntry e;
    e.content = content;
    // The amount is given in whole units and scaled, so 100 becomes 100 * kScale; rowsTotal is set
    // equal so the rows agree with the final amount.
    e.finalAmount = amount * kScale;
    e.rowsTotal = e.finalAmount;
    e.filePath = path;
    // The checksum comes from bytes, not from the content, so equal content with different bytes
    // makes two invoices, and equal bytes under another path make one.
    e.checksum = Archive::checksumOf(bytes.toUtf8());
    e.filedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    return e;
}

QStringList paths(const std::optional<QList<ArchivedInvoice>> &found)
{
    QStringList list;
    // value_or turns a failed search into an empty list, so the comparison fails visibly instead
    // of dereferencing an empty optional.
    for (const ArchivedInvoice &invoice : found.value_or(QList<ArchivedInvoice>()))
        list.append(invoice.filePath);
    return list;
}

QStringList numbers(const std::optional<QList<ArchivedInvoice>> &found)
{
    QStringList list;
    for (const ArchivedInvoice &invoice : found.value_or(QList<ArchivedInvoice>()))
        list.append(invoice.number);
    return list;
}

} // namespace

// The records a shop counts on: each content filed once even by two counters at once,
// entries voided and restored but never deleted, numbers used twice found.
class TestArchiveRecords : public QObject
{
    Q_OBJECT

private:
    TestSupport::BothEngines m_engines{"records"};

    // An open database of the row's engine, or the reason there is none.
    bool openFresh(Database &db, int upToVersion = Database::latestVersion())
    {
        // When no URL can be had, the reason is printed here, because the caller's QVERIFY2 only
        // reports db.errorString, which knows nothing of it.
        QString error;
        const QString url = m_engines.freshUrl(&error);
        if (url.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // Kept so that duplicatesAlreadyFiledAreVoided can close the database and reopen the same
        // one at the latest version.
        m_url = url;
        return db.open(url, upToVersion);
    }
    QString m_url;

private Q_SLOTS:
    void initTestCase() { m_engines.start(); }
    void cleanupTestCase() { m_engines.stop(); }

    void sameBytesAreOneEntry_data() { TestSupport::BothEngines::addEngines(); }
    void sameBytesAreOneEntry()
    {
        Database db;
        QVERIFY2(openFresh(db), qPrintable(db.errorString()));
        Archive archive(db);
        const InvoiceContent twelve = invoice("12", "1404/05/01", {{"میز", "1", "100", "100", ""}});
        // Starting at true proves that fileInvoice itself set known to false.
        bool known = true;
        QVERIFY2(archive.fileInvoice(entry(twelve, "/shop/12.KVT", 100, "twelve"), &known),
                 qPrintable(archive.errorString()));
        QVERIFY(!known);
        // Saved as another name unchanged: the same invoice; the entry keeps its first path.
        QVERIFY2(archive.fileInvoice(entry(twelve, "/shop/copy of 12.KVT", 100, "twelve"), &known),
                 qPrintable(archive.errorString()));
        QVERIFY(known);
        QCOMPARE(paths(archive.search({})), QStringList{"/shop/12.KVT"});
        // One invoice of 100 on that day, not two: the second filing added nothing to the figures.
        QCOMPARE(archive.sales("1404/01/01", "1404/12/29", SalesPeriod::Day),
                 std::optional(QList<SalesLine>{{"1404/05/01", 1, 100}}));
        // The copy edited: an invoice of its own.
        QVERIFY(archive.fileInvoice(entry(twelve, "/shop/copy of 12.KVT", 120, "twelve, edited"), &known));
        QVERIFY(!known);
        QCOMPARE(paths(archive.search({})), (QStringList{"/shop/12.KVT", "/shop/copy of 12.KVT"}));

        // The database itself refuses a second live entry of the same bytes, whoever writes it.
        QSqlQuery insert = db.query();
        // The insert bypasses Archive, so only the schema can stop a second live row with this
        // checksum.
        QVERIFY(insert.prepare(
            "INSERT INTO invoices (number, invoice_date, date_text, customer, company, address, discount,"
            " costs, status, notes, file_path, checksum, filed_at) VALUES ('12', '', '', '', '', '', '', '',"
            " '', '', '/elsewhere/12.KVT', ?, '2026-01-01T00:00:00.000Z')"));
        insert.addBindValue(Archive::checksumOf("twelve"));
        QVERIFY(!insert.exec());
        // Accepts PostgreSQL's unique-violation state 23505, or an SQLite code whose low byte is
        // SQLITE_CONSTRAINT (19); an extended code such as 2067 gives 2067 % 256 = 19.
        QVERIFY2(insert.lastError().nativeErrorCode() == "23505" ||
                     insert.lastError().nativeErrorCode().toInt() % 256 == 19,
                 qPrintable(insert.lastError().nativeErrorCode()));
    }

    void voidedEntriesLeaveTheFigures_data() { TestSupport::BothEngines::addEngines(); }
    void voidedEntriesLeaveTheFigures()
    {
        Database db;
        QVERIFY2(openFresh(db), qPrintable(db.errorString()));
        Archive archive(db);
        const Row pen{"قلم", "2", "50", "100", ""};
        QVERIFY(archive.fileInvoice(entry(invoice("1", "1404/05/01", {pen}), "/v/1.KVT", 100, "1")));
        QVERIFY(archive.fileInvoice(entry(invoice("2", "1404/05/01", {pen}), "/v/2.KVT", 100, "2")));
        QVERIFY(archive.fileInvoice(entry(invoice("3", "1404/05/02", {pen}), "/v/3.KVT", 50, "3")));
        // Index 1 is invoice "2", as the later check of all->at(1) after voiding confirms.
        const qint64 second = archive.search({})->at(1).id;
        const QDateTime at(QDate(2026, 12, 13), QTime(10, 30), Qt::UTC);
        // The surrounding spaces are dropped when stored, as the check of voidReason further down
        // shows.
        QVERIFY2(archive.voidInvoice(second, "  فروش لغو شد ", at), qPrintable(archive.errorString()));
        // Voiding an entry that is already void fails and leaves a reason in errorString.
        QVERIFY(!archive.voidInvoice(second, "دوباره"));
        QVERIFY(!archive.errorString().isEmpty());

        QCOMPARE(numbers(archive.search({})), (QStringList{"1", "3"}));
        const auto summary = archive.summary({});
        QCOMPARE(summary->invoices, 2);
        // Only invoices 1 and 3 count: 100 + 50 = 150, scaled.
        QCOMPARE(summary->total, std::optional<qint64>(150 * kScale));
        QCOMPARE(archive.sales("", "", SalesPeriod::Day),
                 std::optional(QList<SalesLine>{{"1404/05/01", 1, 100}, {"1404/05/02", 1, 50}}));
        const auto goods = archive.topGoods("", "", -1);
        QCOMPARE(goods->size(), 1);
        QCOMPARE(goods->first().rows, 2);
        // The void invoice's row is left out: the pens of invoices 1 and 3 make 2 rows of 100
        // each, 200 scaled.
        QCOMPARE(goods->first().amount, std::optional<qint64>(200 * kScale));
        // Kept, and shown when asked for, with when and why.
        ArchiveCriteria withVoid;
        withVoid.includeVoid = true;
        const auto all = archive.search(withVoid);
        QCOMPARE(numbers(all), (QStringList{"1", "2", "3"}));
        QVERIFY(all->at(1).isVoid());
        QCOMPARE(all->at(1).voidedAt, at);
        QCOMPARE(all->at(1).voidReason, QString("فروش لغو شد"));
        QCOMPARE(archive.summary(withVoid)->invoices, 3);
        // A void entry keeps its rows and can still be read.
        QCOMPARE(archive.rows(second)->size(), 1);

        // Filed again from its file (a print, an import): it stays void.
        QVERIFY(archive.fileInvoice(entry(invoice("2", "1404/05/01", {pen}), "/v/2.KVT", 100, "2")));
        QCOMPARE(numbers(archive.search({})), (QStringList{"1", "3"}));

        QVERIFY2(archive.restoreInvoice(second), qPrintable(archive.errorString()));
        QCOMPARE(numbers(archive.search({})), (QStringList{"1", "2", "3"}));
        // With invoice 2 live again the total is 100 + 100 + 50 = 250, scaled.
        QCOMPARE(archive.summary({})->total, std::optional<qint64>(250 * kScale));
        // Restoring an entry that is already live fails.
        QVERIFY(!archive.restoreInvoice(second));
    }

    void restoringMeetsTheLiveCopy_data() { TestSupport::BothEngines::addEngines(); }
    void restoringMeetsTheLiveCopy()
    {
        Database db;
        QVERIFY2(openFresh(db), qPrintable(db.errorString()));
        Archive archive(db);
        QVERIFY(archive.fileInvoice(entry(invoice("7", "1404/01/01"), "/r/7.KVT", 10, "seven")));
        const qint64 first = archive.search({})->first().id;
        QVERIFY(archive.voidInvoice(first, "اشتباه"));
        // Voided, its bytes are still filed: an import does not bring them back as new.
        QCOMPARE(archive.isFiled(Archive::checksumOf("seven")), std::optional<bool>(true));
        bool known = false;
        QVERIFY(archive.fileInvoice(entry(invoice("7", "1404/01/01"), "/r/copy.KVT", 10, "seven"), &known));
        QVERIFY(known);
        // Another live entry of the same bytes written in by hand, as an older program might:
        // restoring the void one would count the invoice twice, and is refused with the reason.
        QSqlQuery insert = db.query();
        QVERIFY(insert.prepare(
            "INSERT INTO invoices (number, invoice_date, date_text, customer, company, address, discount,"
            " costs, status, notes, file_path, checksum, filed_at) VALUES ('7', '1404/01/01', '1404/01/01',"
            " '', '', '', '', '', '', '', '/r/other.KVT', ?, '2026-01-01T00:00:00.000Z')"));
        insert.addBindValue(Archive::checksumOf("seven"));
        // Succeeds although a void entry has the same checksum: the schema rejects a duplicate
        // only among live entries.
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        QVERIFY(!archive.restoreInvoice(first));
        QVERIFY2(archive.errorString().contains("بایت به بایت"), qPrintable(archive.errorString()));
        // The copy filed above was recognised as known and added nothing, so only the hand-written
        // row is live.
        QCOMPARE(paths(archive.search({})), QStringList{"/r/other.KVT"});
    }

    void duplicatesAlreadyFiledAreVoided_data() { TestSupport::BothEngines::addEngines(); }
    void duplicatesAlreadyFiledAreVoided()
    {
        Database db;
        // There must be an earlier schema version to open, one that still allows duplicate live
        // checksums.
        QVERIFY(Database::oneLiveEntryVersion() > 1);
        // Opened below the one-live-entry version so that rows with the same checksum can be
        // inserted.
        QVERIFY2(openFresh(db, Database::oneLiveEntryVersion() - 1), qPrintable(db.errorString()));
        // As the earlier schema let two imports at once leave them: three entries of one file.
        QSqlQuery insert = db.query();
        QVERIFY(insert.prepare(
            "INSERT INTO invoices (number, invoice_date, date_text, customer, company, address, discount,"
            " costs, status, notes, final_amount, file_path, checksum, filed_at)"
            " VALUES (?, '1404/02/02', '1404/02/02', '', '', '', '', '', '', '', ?, ?, ?, ?)"));
        // Number, amount in whole units, path and bytes; three rows share the bytes "five".
        const QList<std::tuple<QString, qint64, QString, QString>> rows{
            {"5", 10, "/a/5.KVT", "five"},
            {"5", 10, "/backup/5.KVT", "five"},
            {"6", 20, "/a/6.KVT", "six"},
            {"5", 10, "/backup2/5.KVT", "five"},
        };
        for (const auto &[number, amount, path, bytes] : rows) {
            // Values are bound in placeholder order: number, scaled final_amount, path, checksum,
            // filed_at. Every row gets the same filed_at.
            for (const QVariant &value :
                 QVariantList{number, qlonglong(amount * kScale), path, Archive::checksumOf(bytes.toUtf8()),
                              "2026-01-01T00:00:00.000Z"})
                insert.addBindValue(value);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        // Reopening at the latest version runs the upgrade that voids the extra copies.
        db.close();
        QVERIFY2(db.open(m_url), qPrintable(db.errorString()));
        QCOMPARE(db.schemaVersion(), Database::latestVersion());
        Archive archive(db);
        // The earliest entry of each stays; nothing is deleted.
        QCOMPARE(paths(archive.search({})), (QStringList{"/a/5.KVT", "/a/6.KVT"}));
        QCOMPARE(archive.sales("", "", SalesPeriod::Day),
                 std::optional(QList<SalesLine>{{"1404/02/02", 2, 30}}));
        ArchiveCriteria withVoid;
        withVoid.includeVoid = true;
        const auto all = archive.search(withVoid);
        QCOMPARE(all->size(), 4);
        for (const ArchivedInvoice &filed : *all) {
            // Exactly the two /backup copies are void, each with duplicateReason; the others have
            // no reason.
            QCOMPARE(filed.isVoid(), filed.filePath.startsWith("/backup"));
            QCOMPARE(filed.voidReason, filed.isVoid() ? Archive::duplicateReason() : QString());
        }
    }

    void flaggedEntries_data() { TestSupport::BothEngines::addEngines(); }
    void flaggedEntries()
    {
        Database db;
        QVERIFY2(openFresh(db), qPrintable(db.errorString()));
        Archive archive(db);
        QVERIFY(archive.fileInvoice(entry(invoice("1", "1404/03/03"), "/f/1.KVT", 10, "whole")));
        ArchiveEntry cut = entry(invoice("2", "1404/03/03"), "/f/2.KVT", 10, "cut");
        cut.damaged = true;
        QVERIFY(archive.fileInvoice(cut));
        // Month 12 day 30 is the invalid date here, so this entry is flagged just as the undated
        // one is.
        QVERIFY(archive.fileInvoice(entry(invoice("3", "1404/12/30"), "/f/3.KVT", 10, "not leap")));
        QVERIFY(archive.fileInvoice(entry(invoice("4", ""), "/f/4.KVT", 10, "no date")));
        const auto all = archive.search({});
        QCOMPARE(numbers(all), (QStringList{"3", "4", "1", "2"}));
        // What the invoice holds is kept and given back where the date is not a date.
        QCOMPARE(all->at(0).date, QString());
        QCOMPARE(all->at(0).dateText, QString("1404/12/30"));
        QCOMPARE(all->at(3).damaged, true);
        // Invoice "1" is whole and has a valid date, so it is the only one not flagged.
        QCOMPARE(all->at(2).isFlagged(), false);
        ArchiveCriteria flagged;
        flagged.onlyFlagged = true;
        QCOMPARE(numbers(archive.search(flagged)), (QStringList{"3", "4", "2"}));
        QCOMPARE(archive.summary(flagged)->invoices, 3);
        // Filed again whole, the mark goes.
        QVERIFY(archive.fileInvoice(entry(invoice("2", "1404/03/03"), "/f/2.KVT", 10, "now whole")));
        QCOMPARE(numbers(archive.search(flagged)), (QStringList{"3", "4"}));
    }

    void sameNumberInTheYear_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QStringList>("found");
        // The engines are listed here rather than taken from addEngines because these rows carry
        // extra columns.
        for (const QString engine : {"sqlite", "postgresql"}) {
            const auto row = [&](const char *name) {
                // Pushes the engine first and returns the row, so each line below appends the
                // remaining columns in order.
                return &(QTest::newRow(qPrintable(engine + ": " + name)) << engine);
            };
            *row("Persian and ASCII digits, same year") << "12"
                                                        << "1404/09/09"
                                                        << "/n/new.KVT"
                                                        << "new" << QStringList{"/n/a.KVT"};
            *row("another year") << "12"
                                 << "1405/01/01"
                                 << "/n/new.KVT"
                                 << "new" << QStringList{};
            *row("the file itself saved again") << "12"
                                                << "1404/09/09"
                                                << "/n/a.KVT"
                                                << "changed" << QStringList{};
            *row("the same bytes under another name") << "12"
                                                      << "1404/01/10"
                                                      << "/n/copy.KVT"
                                                      << "a" << QStringList{};
            *row("a number that only starts the same") << "1"
                                                       << "1404/01/01"
                                                       << "/n/new.KVT"
                                                       << "new" << QStringList{};
            *row("void entries do not count") << "13"
                                              << "1404/05/05"
                                              << "/n/new.KVT"
                                              << "new" << QStringList{"/n/d.KVT"};
            *row("no valid date") << "12"
                                  << "1404/13/01"
                                  << "/n/new.KVT"
                                  << "new" << QStringList{};
        }
    }
    void sameNumberInTheYear()
    {
        QFETCH(QString, number);
        QFETCH(QString, date);
        QFETCH(QString, path);
        QFETCH(QString, bytes);
        QFETCH(QStringList, found);
        Database db;
        QVERIFY2(openFresh(db), qPrintable(db.errorString()));
        Archive archive(db);
        // Stored with Persian digits; the first data row expects it to match "12" written in
        // ASCII.
        QVERIFY(archive.fileInvoice(entry(invoice("۱۲", "1404/01/10"), "/n/a.KVT", 10, "a")));
        // Same number, but in year 1403, so no 1404 lookup finds it.
        QVERIFY(archive.fileInvoice(entry(invoice("12", "1403/12/29"), "/n/old.KVT", 10, "old")));
        // Number 120 must not match "12" or "1" by prefix.
        QVERIFY(archive.fileInvoice(entry(invoice("120", "1404/02/01"), "/n/c.KVT", 10, "c")));
        QVERIFY(archive.fileInvoice(entry(invoice("13", "1404/02/01"), "/n/d.KVT", 10, "d")));
        QVERIFY(archive.fileInvoice(entry(invoice("13", "1404/02/02"), "/n/void.KVT", 10, "void")));
        // Voids the entry that search lists last, which the "void entries do not count" row
        // expects to be /n/void.KVT.
        QVERIFY(archive.voidInvoice(archive.search({})->last().id, "x"));
        // Other entries in the year with this number, leaving out the given path and the given
        // bytes; so "the file itself" and "the same bytes" rows find nothing.
        const auto others = archive.sameNumber(number, date, path, Archive::checksumOf(bytes.toUtf8()));
        QVERIFY2(others, qPrintable(archive.errorString()));
        QCOMPARE(paths(others), found);
    }
};

// Needs no GUI: the tests only talk to the database.
QTEST_GUILESS_MAIN(TestArchiveRecords)
#include "tst_archiverecords.moc"
