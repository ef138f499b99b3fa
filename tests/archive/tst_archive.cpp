#include "archive/Archive.h"
#include "archive/Customers.h"
#include "archive/Database.h"
#include "invoice/Totals.h"
#include "support/BothEngines.h"

#include <limits>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Totals::kScale;

Q_DECLARE_METATYPE(ArchiveCriteria)

namespace {

using Row = std::array<QString, 5>;

InvoiceContent invoice(const QString &number, const QString &date, const QString &customer,
                       const QString &company = "", const QList<Row> &rows = {})
{
    InvoiceContent content;
    content.number = number;
    content.date = date;
    content.customerName = customer;
    content.company = company;
    content.address = "تهران";
    content.discount = "0";
    content.costs = "0";
    content.items = rows;
    return content;
}

ArchiveEntry entry(const InvoiceContent &content, const QString &path, std::optional<qint64> finalAmount = {})
{
    ArchiveEntry e;
    e.content = content;
    e.finalAmount = finalAmount;
    e.rowsTotal = finalAmount;
    e.filePath = path;
    e.checksum = Archive::checksumOf(path.toUtf8() + content.customerName.toUtf8());
    e.filedAt = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    return e;
}

QStringList numbers(const QList<ArchivedInvoice> &found)
{
    QStringList list;
    for (const ArchivedInvoice &invoice : found)
        list.append(invoice.number);
    return list;
}

qint64 count(Database &db, const QString &table)
{
    QSqlQuery query = db.query();
    if (!query.exec("SELECT COUNT(*) FROM " + table) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool isPersianReason(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

private:
    QString freshUrl(QString *error) { return m_engines.freshUrl(error); }

    void addEngines() { TestSupport::BothEngines::addEngines(); }

    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"tolvex"};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    void newDatabaseHasLatestSchema_data() { addEngines(); }
    void newDatabaseHasLatestSchema()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        QCOMPARE(db.schemaVersion(), Database::latestVersion());
        QCOMPARE(count(db, "schema_version"), Database::latestVersion());
        for (const char *table : {"invoices", "invoice_rows", "customers"})
            QCOMPARE(count(db, table), 0);
        Archive archive(db);
        QVERIFY2(archive.fileInvoice(entry(invoice("1", "1402/01/01", "حسن"), "/a/1.KVT", 10 * kScale)),
                 qPrintable(archive.errorString()));
        db.close();

        // Opening again applies nothing and keeps what was filed.
        Database again;
        QVERIFY2(again.open(url), qPrintable(again.errorString()));
        QCOMPARE(again.schemaVersion(), Database::latestVersion());
        QCOMPARE(count(again, "schema_version"), Database::latestVersion());
        QCOMPARE(count(again, "invoices"), 1);
    }

    void migrationOneDatabaseUpgrades_data() { addEngines(); }
    void migrationOneDatabaseUpgrades()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        {
            Database old;
            QVERIFY2(old.open(url, 1), qPrintable(old.errorString()));
            QCOMPARE(old.schemaVersion(), 1);
            // Filed as the first schema knew it: Arabic yeh and kaf, Persian digits.
            QSqlQuery insert = old.query();
            QVERIFY(insert.prepare(
                "INSERT INTO invoices (number, invoice_date, date_text, customer, company, address, discount,"
                " costs, status, notes, final_amount, rows_total, file_path, checksum, filed_at)"
                " VALUES (?, ?, ?, ?, ?, '', '', '', '', '', ?, ?, ?, ?, ?)"));
            for (const QVariant &value :
                 QVariantList{"۴۲", "1402/05/01", "1402/05/01", "علي", "شركت", qlonglong(7 * kScale),
                              qlonglong(7 * kScale), "/old/42.KVT", "abc", "2024-01-01T00:00:00.000Z"})
                insert.addBindValue(value);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            QVERIFY(insert.exec("SELECT id FROM invoices") && insert.next());
            const QVariant id = insert.value(0);
            QSqlQuery row = old.query();
            QVERIFY(row.prepare("INSERT INTO invoice_rows (invoice_id, position, description, quantity,"
                                " unit_price, row_total, remarks) VALUES (?, 0, 'كتاب', '1', '7', '7', '')"));
            row.addBindValue(id);
            QVERIFY2(row.exec(), qPrintable(row.lastError().text()));
        }
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        QCOMPARE(db.schemaVersion(), Database::latestVersion());
        Archive archive(db);
        ArchiveCriteria criteria;
        criteria.number = "42";
        criteria.customer = "علی";
        criteria.company = "شرکت";
        criteria.rowText = "کتاب";
        const auto found = archive.search(criteria);
        QVERIFY2(found, qPrintable(archive.errorString()));
        QCOMPARE(numbers(*found), QStringList{"۴۲"});
        QCOMPARE(found->first().finalAmount, std::optional<qint64>(7 * kScale));
        QCOMPARE(found->first().rowCount, 1);
    }

    void filingSamePathUpdates_data() { addEngines(); }
    void filingSamePathUpdates()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);

        const ArchiveEntry first =
            entry(invoice("12", "1402/03/01", "حسن", "",
                          {{"میز", "1", "100", "100", ""}, {"صندلی", "2", "50", "100", ""}}),
                  "/shop/12.KVT", 200 * kScale);
        QVERIFY2(archive.fileInvoice(first), qPrintable(archive.errorString()));
        QCOMPARE(archive.isFiled(first.checksum), std::optional<bool>(true));

        ArchiveEntry second =
            entry(invoice("12", "1402/03/02", "حسین", "", {{"کمد", "1", "300", "300", "تحویل فوری"}}),
                  "/shop/12.KVT", 300 * kScale);
        second.checksum = Archive::checksumOf("changed bytes");
        QVERIFY2(archive.fileInvoice(second), qPrintable(archive.errorString()));

        auto found = archive.search({});
        QVERIFY2(found, qPrintable(archive.errorString()));
        QCOMPARE(found->size(), 1);
        const ArchivedInvoice filed = found->first();
        QCOMPARE(filed.customer, QString("حسین"));
        QCOMPARE(filed.date, QString("1402/03/02"));
        QCOMPARE(filed.finalAmount, std::optional<qint64>(300 * kScale));
        QCOMPARE(filed.rowCount, 1);
        QCOMPARE(filed.filePath, QString("/shop/12.KVT"));
        QCOMPARE(filed.filedAt, second.filedAt);
        QCOMPARE(archive.rows(filed.id),
                 std::optional<QList<Row>>(QList<Row>{{"کمد", "1", "300", "300", "تحویل فوری"}}));
        QCOMPARE(count(db, "invoice_rows"), 1);
        // The entry now stands for the new bytes only.
        QCOMPARE(archive.isFiled(first.checksum), std::optional<bool>(false));
        QCOMPARE(archive.isFiled(second.checksum), std::optional<bool>(true));

        // The same number in another file is an invoice of its own.
        QVERIFY2(archive.fileInvoice(entry(first.content, "/shop/copy of 12.KVT", 200 * kScale)),
                 qPrintable(archive.errorString()));
        found = archive.search({});
        QCOMPARE(found->size(), 2);
        QCOMPARE(count(db, "invoice_rows"), 3);

        // Each customer once, however often their invoices are filed.
        QCOMPARE(count(db, "customers"), 2);

        // Rows go with their invoice: the foreign key is enforced on both engines.
        QVERIFY(db.exec("DELETE FROM invoices"));
        QCOMPARE(count(db, "invoice_rows"), 0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<ArchiveCriteria>("criteria");
        QTest::addColumn<QStringList>("expected");

        const auto add = [](const char *name, const ArchiveCriteria &criteria, const QStringList &expected) {
            for (const char *engine : {"sqlite", "postgresql"})
                QTest::addRow("%s %s", engine, name) << QString(engine) << criteria << expected;
        };
        const auto with = [](auto change) {
            ArchiveCriteria criteria;
            change(criteria);
            return criteria;
        };
        // Undated first, then by date, then by number as a number.
        add("everything", {}, {"104", "103", "9", "101", "۱۰۲"});
        add("number in ASCII finds Persian digits", with([](auto &c) { c.number = "102"; }), {"۱۰۲"});
        add("number in Persian digits", with([](auto &c) { c.number = "۱۰"; }), {"104", "103", "101", "۱۰۲"});
        add("customer with Persian yeh", with([](auto &c) { c.customer = "علی"; }), {"101", "۱۰۲"});
        add("customer with Arabic yeh", with([](auto &c) { c.customer = "رضايي"; }), {"101", "۱۰۲"});
        add("company with Persian kaf", with([](auto &c) { c.company = "کاوه"; }), {"101"});
        add("company in another case", with([](auto &c) { c.company = "KAVEH"; }), {"9"});
        add("row description or remarks", with([](auto &c) { c.rowText = "کتاب"; }), {"101", "۱۰۲"});
        add("nothing matches", with([](auto &c) { c.customer = "زهرا"; }), {});
        add("one day, inclusive", with([](auto &c) { c.dateFrom = c.dateTo = "1402/01/15"; }), {"9", "101"});
        add("range in Persian digits", with([](auto &c) {
                c.dateFrom = "۱۴۰۱/۱۲/۲۹";
                c.dateTo = "1402/01/15";
            }),
            {"103", "9", "101"});
        add("from a date on", with([](auto &c) { c.dateFrom = "1402/02/01"; }), {"۱۰۲"});
        add("up to a date leaves out the undated", with([](auto &c) { c.dateTo = "1401/12/29"; }), {"103"});
        add("amounts, inclusive", with([](auto &c) {
                c.amountFrom = 1000000 * kScale;
                c.amountTo = 2500000 * kScale;
            }),
            {"101", "۱۰۲"});
        add("amount up to", with([](auto &c) { c.amountTo = 500000 * kScale; }), {"104", "9"});
        add("customer and date together", with([](auto &c) {
                c.customer = "علی";
                c.dateTo = "1402/01/31";
            }),
            {"101"});
    }
    void search()
    {
        QFETCH(ArchiveCriteria, criteria);
        QFETCH(QStringList, expected);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        const QList<ArchiveEntry> entries{
            entry(invoice("101", "1402/01/15", "علي رضايي", "شركت كاوه",
                          {{"كتاب درسي", "2", "500000", "1000000", ""}}),
                  "/f/101.KVT", 1000000 * kScale),
            entry(invoice("۱۰۲", "۱۴۰۲/۰۲/۰۱", "علی رضایی", "فروشگاه",
                          {{"دفتر", "1", "2500000", "2500000", "جلد کتاب"}}),
                  "/f/102.KVT", 2500000 * kScale),
            entry(invoice("9", "1402/1/15", "Mina", "Kaveh Co", {{"pen", "1", "500000", "500000", ""}}),
                  "/f/9.KVT", 500000 * kScale),
            entry(invoice("103", "1401/12/29", "حسن", "", {{"میز", "1", "1", "1", ""}}), "/f/103.KVT",
                  std::nullopt),
            entry(invoice("104", "not yet", "حسن"), "/f/104.KVT", 0),
        };
        for (const ArchiveEntry &e : entries)
            QVERIFY2(archive.fileInvoice(e), qPrintable(archive.errorString()));

        const auto found = archive.search(criteria);
        QVERIFY2(found, qPrintable(archive.errorString()));
        QCOMPARE(numbers(*found), expected);
        // Each result carries its totals.
        for (const ArchivedInvoice &result : *found) {
            const auto source = std::find_if(entries.begin(), entries.end(), [&](const ArchiveEntry &e) {
                return e.content.number == result.number;
            });
            QCOMPARE(result.finalAmount, source->finalAmount);
            QCOMPARE(result.rowsTotal, source->rowsTotal);
            QCOMPARE(result.rowCount, int(source->content.items.size()));
        }
    }

    void sales_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("expected"); // period, invoices, total ("-" when unknown)

        const auto add = [](const char *name, const QString &from, const QString &to, SalesPeriod by,
                            const QStringList &expected) {
            for (const char *engine : {"sqlite", "postgresql"})
                QTest::addRow("%s %s", engine, name) << QString(engine) << from << to << int(by) << expected;
        };
        // Each invoice rounded as printed, then added: 11 + 21 - 3 = 29 for the first month,
        // where adding first would give 27.6, so 28.
        add("by day", "1402/01/01", "1403/12/30", SalesPeriod::Day,
            {"1402/01/01 1 11", "1402/01/15 2 18", "1402/02/01 1 100", "1402/12/29 1 1", "1403/01/01 2 -",
             "1403/02/05 1 2"});
        add("by month", "1402/01/01", "1403/12/30", SalesPeriod::Month,
            {"1402/01 3 29", "1402/02 1 100", "1402/12 1 1", "1403/01 2 -", "1403/02 1 2"});
        add("by year", "1402/01/01", "1403/12/30", SalesPeriod::Year, {"1402 5 130", "1403 3 -"});
        add("no bounds", "", "", SalesPeriod::Year, {"1402 5 130", "1403 3 -"});
        add("bounds inclusive", "1402/01/15", "1402/02/01", SalesPeriod::Day,
            {"1402/01/15 2 18", "1402/02/01 1 100"});
        add("one day", "1402/12/29", "1402/12/29", SalesPeriod::Year, {"1402 1 1"});
        add("bounds in Persian digits, short parts", "۱۴۰۲/۱/۱۵", "۱۴۰۲/۱۲/۲۹", SalesPeriod::Month,
            {"1402/01 2 18", "1402/02 1 100", "1402/12 1 1"});
        add("range cuts a month", "1402/01/02", "1403/01/01", SalesPeriod::Month,
            {"1402/01 2 18", "1402/02 1 100", "1402/12 1 1", "1403/01 2 -"});
        add("nothing in range", "1401/01/01", "1401/12/29", SalesPeriod::Day, {});
        add("reversed range", "1403/01/01", "1402/01/01", SalesPeriod::Day, {});
    }
    void sales()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, by);
        QFETCH(QStringList, expected);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        const QList<ArchiveEntry> entries{
            entry(invoice("1", "1402/01/01", "a"), "/s/1.KVT", 105000),
            entry(invoice("2", "1402/01/15", "b"), "/s/2.KVT", 205000),
            entry(invoice("3", "1402/1/15", "c"), "/s/3.KVT", -34000),
            entry(invoice("4", "1402/02/01", "d"), "/s/4.KVT", 100 * kScale),
            entry(invoice("5", "1402/12/29", "e"), "/s/5.KVT", kScale),
            // Beyond the fixed-point range: counted, and its period's total is unknown.
            entry(invoice("6", "1403/01/01", "f"), "/s/6.KVT", std::nullopt),
            entry(invoice("7", "1403/01/01", "g"), "/s/7.KVT", 7 * kScale),
            entry(invoice("8", "۱۴۰۳/۰۲/۰۵", "h"), "/s/8.KVT", 2 * kScale),
            // Without a date: in no period, whatever the range.
            entry(invoice("9", "not yet", "i"), "/s/9.KVT", 1000 * kScale),
            entry(invoice("10", "", "j"), "/s/10.KVT", 1000 * kScale),
        };
        for (const ArchiveEntry &e : entries)
            QVERIFY2(archive.fileInvoice(e), qPrintable(archive.errorString()));

        const auto lines = archive.sales(from, to, SalesPeriod(by));
        QVERIFY2(lines, qPrintable(archive.errorString()));
        QStringList found;
        for (const SalesLine &line : *lines)
            found.append(QString("%1 %2 %3")
                             .arg(line.period)
                             .arg(line.invoices)
                             .arg(line.total ? QString::number(*line.total) : QString("-")));
        QCOMPARE(found, expected);
    }

    // Whole units beyond 64 bits take more than ten thousand invoices at the largest amount;
    // they are put in with one statement. 922337203685477 units each: ten thousand of them
    // are 9223372036854770000, just inside; one more is beyond.
    void salesBeyond64BitsIsEmpty_data() { addEngines(); }
    void salesBeyond64BitsIsEmpty()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        QSqlQuery insert = db.query();
        QVERIFY(insert.prepare(
            "INSERT INTO invoices (number, invoice_date, date_text, customer, company, address, discount, costs,"
            " status, notes, final_amount, rows_total, file_path, checksum, filed_at)"
            " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
            " SELECT CAST(i AS TEXT), CASE WHEN i <= ? THEN ? ELSE ? END, '', '', '', '', '', '', '', '', ?, NULL,"
            " '/big/' || CAST(i AS TEXT), CAST(i AS TEXT), '' FROM n")); // each file's own bytes
        const qlonglong largest = 922337203685477LL * kScale;
        for (const QVariant &value : QVariantList{20001, 10000, "1402/01/01", "1402/02/01", largest})
            insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        // A negative amount on the full day: the exact sum comes back inside the range.
        Archive archive(db);
        QVERIFY2(archive.fileInvoice(entry(invoice("x", "1402/02/01", "a"), "/big/x.KVT", -largest)),
                 qPrintable(archive.errorString()));

        const auto days = archive.sales("", "", SalesPeriod::Day);
        QVERIFY2(days, qPrintable(archive.errorString()));
        QCOMPARE(*days, (QList<SalesLine>{{"1402/01/01", 10000, 9223372036854770000LL},
                                          {"1402/02/01", 10002, 9223372036854770000LL}}));
        // 5807 units more still fit; 5808 do not.
        QVERIFY2(archive.fileInvoice(entry(invoice("y", "1402/02/01", "b"), "/big/y.KVT", 5808 * kScale)),
                 qPrintable(archive.errorString()));
        const auto months = archive.sales("", "", SalesPeriod::Month);
        QVERIFY2(months, qPrintable(archive.errorString()));
        QCOMPARE(*months, (QList<SalesLine>{{"1402/01", 10000, 9223372036854770000LL},
                                            {"1402/02", 10003, std::nullopt}}));
        const auto years = archive.sales("", "", SalesPeriod::Year);
        QVERIFY2(years, qPrintable(archive.errorString()));
        QCOMPARE(*years, (QList<SalesLine>{{"1402", 20003, std::nullopt}}));
    }

    void topGoods_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected"); // description rows quantity amount ("-": none)

        const auto add = [](const char *name, const QString &from, const QString &to, int count,
                            const QStringList &expected) {
            for (const char *engine : {"sqlite", "postgresql"})
                QTest::addRow("%s %s", engine, name) << QString(engine) << from << to << count << expected;
        };
        // Letter forms, digits and case folded into one kind of goods, named as first written;
        // quantities in Persian digits and with a fraction count, words do not.
        add("all", "", "", -1,
            {"كتاب 3 4.5 450", "pen 2 3 300", "میز ۲ نفره 2 1 120", "لیوان 1 - 90", "جعبه 1 2 -"});
        add("top two", "", "", 2, {"كتاب 3 4.5 450", "pen 2 3 300"});
        add("a range", "1402/02/01", "1402/02/31", -1, {"کتاب 1 2.5 250", "PEN 1 1 100"});
        add("nothing in range", "1401/01/01", "1401/12/29", -1, {});
    }
    void topGoods()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        const QList<ArchiveEntry> entries{
            entry(invoice("1", "1402/01/10", "a", "",
                          {{"كتاب", "1", "100", "100", ""},
                           {"pen", "2", "100", "200", ""},
                           {"میز ۲ نفره", "1", "120", "120", ""},
                           {"", "5", "1", "5", ""}}),
                  "/g/1.KVT", 1),
            entry(invoice("2", "1402/02/05", "b", "",
                          {{"کتاب", "2.5", "100", "250", ""}, {"PEN", "۱", "100", "100", ""}}),
                  "/g/2.KVT", 1),
            entry(invoice("3", "1402/03/01", "c", "",
                          {{"  كتاب ", "1", "100", "100", ""},
                           {"لیوان", "یک دست", "90", "90", ""},
                           {"جعبه", "2", "", "", ""},
                           {"میز 2 نفره", "دو", "", "", ""}}),
                  "/g/3.KVT", 1),
            // Without a date: in no range.
            entry(invoice("4", "", "d", "", {{"پنکه", "1", "999", "999", ""}}), "/g/4.KVT", 1),
        };
        for (const ArchiveEntry &e : entries)
            QVERIFY2(archive.fileInvoice(e), qPrintable(archive.errorString()));

        const auto goods = archive.topGoods(from, to, count);
        QVERIFY2(goods, qPrintable(archive.errorString()));
        const auto figure = [](const std::optional<qint64> &value) {
            return value ? QString::number(double(*value) / kScale) : QString("-");
        };
        QStringList found;
        for (const GoodsSales &line : *goods)
            found.append(QString("%1 %2 %3 %4")
                             .arg(line.description)
                             .arg(line.rows)
                             .arg(figure(line.quantity), figure(line.amount)));
        QCOMPARE(found, expected);
        QVERIFY(!archive.topGoods("1402/13/01", "", 5));
        QVERIFY(isPersianReason(archive.errorString()));
    }

    void customersAreFound_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected"); // names

        const auto add = [](const char *name, const QString &text, int limit, const QStringList &expected) {
            for (const char *engine : {"sqlite", "postgresql"})
                QTest::addRow("%s %s", engine, name) << QString(engine) << text << limit << expected;
        };
        // In Persian order on both engines, Arabic letter forms as Persian: Latin after Persian.
        add("everyone, by name", "", 0, {"علي رضايي", "علی کریمی", "کاوه ۱۲", "مهدی", "Mina Co"});
        add("Persian yeh finds Arabic", "علی", 0, {"علي رضايي", "علی کریمی"});
        add("Arabic kaf finds Persian", "كاوه", 0, {"کاوه ۱۲"});
        add("ASCII digits find Persian", "12", 0, {"کاوه ۱۲"});
        add("other case", "mina", 0, {"Mina Co"});
        add("names beginning with it first", "م", 0, {"مهدی", "علی کریمی"});
        add("by company", "فروشگاه", 0, {"مهدی"});
        add("limited", "", 2, {"علي رضايي", "علی کریمی"});
        add("wildcards are letters", "%", 0, {});
        add("nobody", "زهرا", 0, {});
    }
    void customersAreFound()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        const QList<std::pair<QString, QString>> customers{{"علي رضايي", "شركت"},
                                                           {"علی کریمی", ""},
                                                           {"کاوه ۱۲", ""},
                                                           {"Mina Co", "Kaveh"},
                                                           {"مهدی", "فروشگاه رضا"}};
        Customers store(db);
        for (const auto &[name, company] : customers) {
            Customer customer;
            customer.name = name;
            customer.company = company;
            QVERIFY2(store.save(customer), qPrintable(store.errorString()));
        }
        const auto found = store.find(text, limit);
        QVERIFY2(found, qPrintable(store.errorString()));
        QStringList names;
        for (const Customer &customer : *found)
            names.append(customer.name);
        QCOMPARE(names, expected);
    }

    void customerIsEditedAndKeptByFiling_data() { addEngines(); }
    void customerIsEditedAndKeptByFiling()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        QVERIFY2(
            archive.fileInvoice(entry(invoice("1", "1402/01/01", "حسن", "شرکت آلفا"), "/k/1.KVT", kScale)),
            qPrintable(archive.errorString()));
        Customers store(db);
        auto found = store.find("حسن");
        QVERIFY2(found, qPrintable(store.errorString()));
        QCOMPARE(found->size(), 1);
        Customer hassan = found->first();
        // By name only: the invoice's company and address are the seller's, not the customer's.
        QCOMPARE(hassan.name, QString("حسن"));
        QVERIFY(hassan.company.isEmpty() && hassan.address.isEmpty());
        QVERIFY(hassan.phone.isEmpty() && hassan.nationalId.isEmpty());

        hassan.company = "شرکت آلفا";
        hassan.address = "اصفهان، خیابان چهارباغ";
        hassan.phone = "031-3222 1234";
        hassan.nationalId = "۰۰۱۲۳۴۵۶۷۸";
        hassan.economicCode = "411111111111";
        hassan.postalCode = "8143613111";
        QVERIFY2(store.save(hassan), qPrintable(store.errorString()));
        QCOMPARE(store.customer(hassan.id), std::optional<Customer>(hassan));

        // Filing the customer's invoices again keeps what was entered in the window, whatever
        // the seller's company and however the name's letters and blanks were typed.
        QVERIFY2(
            archive.fileInvoice(entry(invoice("1", "1402/01/02", "حسن", "شرکت آلفا"), "/k/1.KVT", kScale)),
            qPrintable(archive.errorString()));
        QVERIFY2(
            archive.fileInvoice(entry(invoice("2", "1402/01/03", " حسن ", "شرکت بتا"), "/k/2.KVT", kScale)),
            qPrintable(archive.errorString()));
        QCOMPARE(store.customer(hassan.id), std::optional<Customer>(hassan));
        QCOMPARE(count(db, "customers"), 1);

        // A new customer from the window, then renamed; the new name is found folded.
        Customer added;
        added.name = " رضا ";
        added.company = "";
        QVERIFY2(store.save(added), qPrintable(store.errorString()));
        QVERIFY(added.id != 0 && added.id != hassan.id);
        QCOMPARE(added.name, QString("رضا"));
        added.name = "رضا یگانه";
        QVERIFY2(store.save(added), qPrintable(store.errorString()));
        found = store.find("يگانه");
        QVERIFY2(found, qPrintable(store.errorString()));
        QCOMPARE(*found, QList<Customer>{added});

        // A name is one customer's, at whatever company and with either letter form: the
        // clash is said in Persian and nothing changes.
        Customer clash = added;
        clash.name = "حسن";
        clash.company = "شرکت آلفا";
        QVERIFY(!store.save(clash));
        QCOMPARE(store.errorString(), QString("مشتری دیگری با همین نام ثبت شده است"));
        Customer twin;
        twin.name = "رضا يگانه ";
        twin.company = "شرکت بتا";
        QVERIFY(!store.save(twin));
        QCOMPARE(store.errorString(), QString("مشتری دیگری با همین نام ثبت شده است"));
        QCOMPARE(twin.id, 0);
        QCOMPARE(store.customer(added.id), std::optional<Customer>(added));
        QCOMPARE(count(db, "customers"), 2);
        // The database holds it too, for a counter that did not ask first.
        QSqlQuery insert = db.query();
        QVERIFY(insert.prepare(
            "INSERT INTO customers (name, company, address, phone, national_id, economic_code,"
            " postal_code, name_key, company_key) VALUES (?, 'x', '', '', '', '', '', ?, '')"));
        insert.addBindValue("رضا يگانه");
        insert.addBindValue(Customers::nameKey("رضا يگانه"));
        QVERIFY(!insert.exec());
        QCOMPARE(count(db, "customers"), 2);

        QVERIFY2(store.remove(added.id), qPrintable(store.errorString()));
        QVERIFY(!store.customer(added.id));
        QVERIFY(isPersianReason(store.errorString()));
        // A customer removed meanwhile elsewhere is not silently written again.
        QVERIFY(!store.save(added));
        QVERIFY(isPersianReason(store.errorString()));
        QCOMPARE(count(db, "customers"), 1);
    }

    void customerFieldsAreChecked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("name missing") << "name"
                                      << "  "
                                      << "نام مشتری را بنویسید";
        QTest::newRow("national ID, ten ASCII digits") << "nationalId"
                                                       << "0012345678"
                                                       << "";
        QTest::newRow("national ID, ten Persian digits") << "nationalId"
                                                         << "۰۰۱۲۳۴۵۶۷۸"
                                                         << "";
        QTest::newRow("national ID, nine digits") << "nationalId"
                                                  << "001234567"
                                                  << "شناسه ملی باید ده رقم باشد";
        QTest::newRow("national ID with a dash") << "nationalId"
                                                 << "001-234567"
                                                 << "شناسه ملی باید ده رقم باشد";
        QTest::newRow("postal code, eleven digits") << "postalCode"
                                                    << "81436131110"
                                                    << "کد پستی باید ده رقم باشد";
        QTest::newRow("postal code, ten digits") << "postalCode"
                                                 << "۸۱۴۳۶۱۳۱۱۱"
                                                 << "";
        QTest::newRow("economic code with a letter") << "economicCode"
                                                     << "4111a"
                                                     << "کد اقتصادی فقط رقم است";
        QTest::newRow("economic code, digits") << "economicCode"
                                               << "411111111111"
                                               << "";
        QTest::newRow("phone is free text") << "phone"
                                            << "۰۲۱-۸۸۸۸ داخلی ۲"
                                            << "";
    }
    void customerFieldsAreChecked()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        Customer customer;
        customer.name = "حسن";
        QString *target = field == "name"         ? &customer.name
                          : field == "nationalId" ? &customer.nationalId
                          : field == "postalCode" ? &customer.postalCode
                          : field == "phone"      ? &customer.phone
                                                  : &customer.economicCode;
        *target = value;
        QCOMPARE(Customers::problem(customer), problem);
        // The store refuses the same, before anything is written.
        Database db;
        QVERIFY2(db.open("sqlite:" + m_folder.filePath(QString("check-%1.sqlite").arg(m_engines.next()))),
                 qPrintable(db.errorString()));
        Customers store(db);
        QCOMPARE(store.save(customer), problem.isEmpty());
        QCOMPARE(count(db, "customers"), problem.isEmpty() ? 1 : 0);
        if (!problem.isEmpty())
            QCOMPARE(store.errorString(), problem);
    }

    void customersOfAnOlderSchemaAreFound_data() { addEngines(); }
    void customersOfAnOlderSchemaAreFound()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        {
            Database old;
            QVERIFY2(old.open(url, 2), qPrintable(old.errorString()));
            QSqlQuery insert = old.query();
            QVERIFY(insert.prepare("INSERT INTO customers (name, company, address, phone, national_id,"
                                   " economic_code, postal_code) VALUES (?, ?, '', '', '', '', '')"));
            insert.addBindValue("علي");
            insert.addBindValue("شركت");
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Customers store(db);
        for (const char *text : {"علی", "شرکت"}) {
            const auto found = store.find(text);
            QVERIFY2(found, qPrintable(store.errorString()));
            QCOMPARE(found->size(), 1);
            QCOMPARE(found->first().name, QString("علي"));
        }
    }

    void customersAreInPersianOrder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("expected"); // names, in the order listed
        const auto add = [](const char *name, const QStringList &expected) {
            for (const char *engine : {"sqlite", "postgresql"})
                QTest::addRow("%s %s", engine, name) << QString(engine) << expected;
        };
        // Each pair here is the other way round in code point order.
        add("Persian letters", {"بهرام", "پرویز", "تینا", "جواد", "چنگیز", "حسن", "زهرا", "ژاله", "سارا",
                                "کاوه", "گلی", "لیلا", "وحید", "هادی", "یاسر"});
        add("numbers by value, in either digits", {"شعبه 2", "شعبه ۳", "شعبه 10", "شعبه ۱۱", "شعبه بازار"});
        add("Arabic letter forms among Persian", {"كاوه", "گلی", "وحيد", "هادی", "يوسف"});
        add("figures first, Latin after Persian", {"50% off shop", "بهرام", "mina", "Nima"});
    }
    void customersAreInPersianOrder()
    {
        QFETCH(QStringList, expected);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Customers store(db);
        for (auto name = expected.crbegin(); name != expected.crend(); ++name) {
            Customer customer;
            customer.name = *name;
            QVERIFY2(store.save(customer), qPrintable(store.errorString()));
        }
        const auto found = store.find("");
        QVERIFY2(found, qPrintable(store.errorString()));
        QStringList names;
        for (const Customer &customer : *found)
            names.append(customer.name);
        QCOMPARE(names, expected);
    }

    void customersBecomeOnePerPerson_data()
    {
        // Customers as fields: name, company, address, phone, national ID, economic code, postal code.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<QStringList>>("invoices"); // customer, company, address
        QTest::addColumn<QList<QStringList>>("before");
        QTest::addColumn<QList<QStringList>>("after"); // in the order they were made
        const QStringList shop{"فروشگاه مهر", "تبریز، بازار"};
        const QStringList oldShop{"فروشگاه مهر قدیم", "تبریز، راسته"};
        const auto add = [](const char *name, const QList<QStringList> &invoices,
                            const QList<QStringList> &before, const QList<QStringList> &after) {
            for (const char *engine : {"sqlite", "postgresql"})
                QTest::addRow("%s %s", engine, name) << QString(engine) << invoices << before << after;
        };
        add("the seller's company and address go",
            {{"مینا", shop[0], shop[1]}, {"رضا", oldShop[0], oldShop[1]}},
            {{"مینا", shop[0], shop[1], "021-1", "", "", ""}, {"رضا", oldShop[0], shop[1], "", "", "", ""}},
            {{"مینا", "", "", "021-1", "", "", ""}, {"رضا", "", "", "", "", "", ""}});
        add("the customer's own stay", {{"مینا", shop[0], shop[1]}},
            {{"مینا", "شرکت پارس", "کرج، گلشهر", "", "0012345678", "411", "8143613111"},
             {"Sara", "Sara Co", "فروشگاه مهر شرقی", "", "", "", ""}},
            {{"مینا", "شرکت پارس", "کرج، گلشهر", "", "0012345678", "411", "8143613111"},
             {"Sara", "Sara Co", "فروشگاه مهر شرقی", "", "", "", ""}});
        add("one person at two companies", {{"علي رضايي", shop[0], shop[1]}},
            {{"علي رضايي", shop[0], shop[1], "", "", "", ""},
             {"علي رضايي", "شرکت پارس", "تهران، ونک", "0912", "0012345678", "", ""}},
            {{"علي رضايي", "شرکت پارس", "تهران، ونک", "0912", "0012345678", "", ""}});
        add("letter forms, blanks and case are one person; filled fields win", {},
            {{"علي رضايي", "", "", "", "", "411", ""},
             {"علی رضایی ", "", "قم", "", "0012345678", "", ""},
             {"Sara", "", "", "", "", "", ""},
             {"SARA", "", "", "", "", "", "8143613111"}},
            {{"علي رضايي", "", "قم", "", "0012345678", "411", ""},
             {"Sara", "", "", "", "", "", "8143613111"}});
        add("two that differ are both kept", {},
            {{"مینا", "شرکت پارس", "کرج", "0912", "0012345678", "", ""},
             {"مينا", "شرکت نور", "کرج", "021-1", "0098765432", "", ""}},
            {{"مینا", "شرکت پارس، شرکت نور", "کرج", "0912، 021-1", "0012345678، 0098765432", "", ""}});
    }
    void customersBecomeOnePerPerson()
    {
        QFETCH(QList<QStringList>, invoices);
        QFETCH(QList<QStringList>, before);
        QFETCH(QList<QStringList>, after);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        const int previous = Database::customerPerPersonVersion() - 1;
        QVERIFY(previous > 0);
        {
            Database old;
            QVERIFY2(old.open(url, previous), qPrintable(old.errorString()));
            QSqlQuery insert = old.query();
            QVERIFY(insert.prepare(
                "INSERT INTO invoices (number, invoice_date, date_text, customer, company, address, discount,"
                " costs, status, notes, file_path, checksum, filed_at) VALUES (?, '', '', ?, ?, ?, '', '', '',"
                " '', ?, '', '')"));
            for (int n = 0; n < invoices.size(); ++n) {
                insert.addBindValue(QString::number(n));
                for (const QString &text : invoices.at(n))
                    insert.addBindValue(text);
                insert.addBindValue(QString("/m/%1.KVT").arg(n));
                QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            }
            QVERIFY(insert.prepare("INSERT INTO customers (name, company, address, phone, national_id,"
                                   " economic_code, postal_code, name_key, company_key)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const QStringList &customer : before) {
                for (const QString &text : customer)
                    insert.addBindValue(text);
                insert.addBindValue(Archive::searchKey(customer.at(0)));
                insert.addBindValue(Archive::searchKey(customer.at(1)));
                QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            }
        }
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        QSqlQuery select = db.query();
        QVERIFY(select.exec("SELECT name, company, address, phone, national_id, economic_code, postal_code"
                            " FROM customers ORDER BY id"));
        QList<QStringList> stored;
        while (select.next()) {
            QStringList fields;
            for (int field = 0; field < 7; ++field)
                fields.append(select.value(field).toString());
            stored.append(fields);
        }
        QCOMPARE(stored, after);
        // Found by the name and by the company kept, and each person once from now on.
        Customers store(db);
        for (const QStringList &customer : after) {
            for (const QString &text : {customer.at(0), customer.at(1)}) {
                if (text.isEmpty())
                    continue;
                const auto found = store.find(text);
                QVERIFY2(found, qPrintable(store.errorString()));
                QCOMPARE(found->size(), 1);
                QCOMPARE(found->first().name, customer.at(0));
            }
            Customer again;
            again.name = customer.at(0);
            QVERIFY(!store.save(again));
            QCOMPARE(store.errorString(), QString("مشتری دیگری با همین نام ثبت شده است"));
        }
    }

    void salesInvalidDateIsRefused_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("month 13") << "1402/13/01"
                                  << "1402/01/01";
        QTest::newRow("no leap day") << "1402/01/01"
                                     << "1402/12/30";
        QTest::newRow("text") << "دیروز"
                              << "1402/01/01";
    }
    void salesInvalidDateIsRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Database db;
        QVERIFY2(db.open("sqlite:" + m_folder.filePath("sales-dates.sqlite")), qPrintable(db.errorString()));
        Archive archive(db);
        QVERIFY(!archive.sales(from, to, SalesPeriod::Day));
        QVERIFY(isPersianReason(archive.errorString()));
    }

    void invalidDateBoundIsRefused()
    {
        Database db;
        QVERIFY2(db.open("sqlite:" + m_folder.filePath("dates.sqlite")), qPrintable(db.errorString()));
        Archive archive(db);
        ArchiveCriteria criteria;
        criteria.dateFrom = "1402/13/01";
        QVERIFY(!archive.search(criteria));
        QVERIFY(isPersianReason(archive.errorString()));
    }

    void textIsStoredAndFoundExactly_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("decoy");  // what the text would match were it pasted or unescaped
        QTest::addColumn<QString>("stored"); // what the archive gives back

        struct Case
        {
            QString label;
            QString name;
            QString decoy;
            QString stored;
        };
        QList<Case> cases{
            {"quote", "O'Brien", "OBrien", "O'Brien"},
            {"statement", "x'); DROP TABLE invoices; --", "x", "x'); DROP TABLE invoices; --"},
            {"percent", "50%", "50 and more", "50%"},
            {"underscore", "a_b", "axb", "a_b"},
            {"backslash", "a\\b", "ab", "a\\b"},
            {"line break", "first\nsecond", "first second", "first\nsecond"},
            {"all together", "'; --%_\\\nحسن", "'; --xy\\\nحسن", "'; --%_\\\nحسن"},
            // PostgreSQL's text cannot hold NUL: a space, which keeps the words apart.
            {"U+0000", QString("پیش") + QChar(0) + "پس", "پیشپس", "پیش پس"},
            // No UTF-8 form: the replacement character, alike on both engines.
            {"lone high surrogate", QString("پیش") + QChar(0xD800) + "پس", "پیشپس",
             QString("پیش") + QChar(0xFFFD) + "پس"},
            {"lone low surrogate", QString("پیش") + QChar(0xDC00) + "پس", "پیشپس",
             QString("پیش") + QChar(0xFFFD) + "پس"},
            {"surrogate pair", QString("پیش") + QString::fromUcs4(U"\U0001F600") + "پس", "پیشپس",
             QString("پیش") + QString::fromUcs4(U"\U0001F600") + "پس"},
        };
        // Every other control character is kept as it is.
        QList<char16_t> controls{0x7F};
        for (char16_t c = 1; c < 0x20; ++c)
            controls.append(c);
        for (const char16_t control : controls) {
            const QString name = QString("پیش") + QChar(control) + "پس";
            cases.append(
                {QString("U+%1").arg(int(control), 4, 16, QChar('0')).toUpper(), name, "پیشپس", name});
        }
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const Case &c : cases)
                QTest::addRow("%s %s", engine, qPrintable(c.label))
                    << QString(engine) << c.name << c.decoy << c.stored;
        }
    }
    void textIsStoredAndFoundExactly()
    {
        QFETCH(QString, name);
        QFETCH(QString, decoy);
        QFETCH(QString, stored);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        // A path cannot hold NUL.
        const QString path = "/t/" + QString(name).remove(QChar(0)) + ".KVT";
        QVERIFY2(archive.fileInvoice(
                     entry(invoice("1", "1402/01/01", name, name, {{name, "", "", "", name}}), path, kScale)),
                 qPrintable(archive.errorString()));
        QVERIFY2(
            archive.fileInvoice(entry(invoice("2", "1402/01/01", decoy, decoy, {{decoy, "", "", "", ""}}),
                                      "/t/decoy.KVT", kScale)),
            qPrintable(archive.errorString()));

        for (const auto field :
             {&ArchiveCriteria::customer, &ArchiveCriteria::company, &ArchiveCriteria::rowText}) {
            ArchiveCriteria criteria;
            criteria.*field = name;
            const auto found = archive.search(criteria);
            QVERIFY2(found, qPrintable(archive.errorString()));
            QCOMPARE(numbers(*found), QStringList{"1"});
            QCOMPARE(found->first().customer, stored);
            QCOMPARE(found->first().company, stored);
            const auto rows = archive.rows(found->first().id);
            QVERIFY2(rows, qPrintable(archive.errorString()));
            QCOMPARE(rows->first()[0], stored);
            QCOMPARE(rows->first()[4], stored);
            const auto content = archive.content(found->first().id);
            QVERIFY2(content, qPrintable(archive.errorString()));
            QCOMPARE(content->customerName, stored);
        }
        QCOMPARE(count(db, "invoices"), 2);
        QSqlQuery customers = db.query();
        QVERIFY(customers.exec("SELECT name FROM customers ORDER BY id") && customers.next());
        QCOMPARE(customers.value(0).toString(), stored);
    }

    void openFailsWithAReason_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reason");

        const QString folder = m_folder.filePath("a folder");
        QDir().mkpath(folder);
        const QString junk = m_folder.filePath("junk.sqlite");
        QFile file(junk);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(8192, 'x'));
        file.close();

        QTest::newRow("closed port")
            << QString("postgresql://tolvex@127.0.0.1:%1/tolvex").arg(TestSupport::freeLocalPort())
            << "به کارگزار پایگاه داده وصل نشد: کارگزار در دسترس نیست یا پاسخ نمی‌دهد";
        QTest::newRow("password in the URL")
            << "postgresql://tolvex:secret@127.0.0.1:5432/tolvex"
            << "گذرواژه در نشانی پایگاه داده نوشته نمی‌شود؛ آن را در پرونده گذرواژه PostgreSQL (‎~/.pgpass) بگذارید";
        QTest::newRow("unknown scheme")
            << "mysql://x@y/z"
            << "نشانی پایگاه داده درست نیست؛ نمونه‌ها: sqlite:/مسیر/tolvex.sqlite یا "
               "postgresql://کاربر@میزبان:5432/پایگاه";
        QTest::newRow("a folder in the way") << "sqlite:" + folder << "این نام، نام یک پوشه است، نه پرونده";
        QTest::newRow("not a database")
            << "sqlite:" + junk << "این پرونده پایگاه داده تولوکس نیست یا آسیب دیده است";
    }
    void openFailsWithAReason()
    {
        QFETCH(QString, url);
        QFETCH(QString, reason);
        Database db;
        QVERIFY(!db.open(url));
        QCOMPARE(db.errorString(), reason);
        QVERIFY(!db.isOpen());
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
        Archive archive(db);
        QVERIFY(!archive.fileInvoice(entry(invoice("1", "1402/01/01", "حسن"), "/x/1.KVT")));
        QVERIFY(isPersianReason(archive.errorString()));
    }

    void databaseOfALaterVersionIsRefused()
    {
        const QString url = "sqlite:" + m_folder.filePath("later.sqlite");
        {
            Database db;
            QVERIFY2(db.open(url), qPrintable(db.errorString()));
            QSqlQuery insert = db.query();
            QVERIFY(insert.prepare("INSERT INTO schema_version (version, applied_at) VALUES (?, '')"));
            insert.addBindValue(Database::latestVersion() + 1);
            QVERIFY(insert.exec());
        }
        Database db;
        QVERIFY(!db.open(url));
        QVERIFY(isPersianReason(db.errorString()));
    }

    void sqliteSettings()
    {
        const QString url = "sqlite:" + m_folder.filePath("settings.sqlite");
        Database first;
        QVERIFY2(first.open(url), qPrintable(first.errorString()));
        Database second; // a second counter on the same file
        QVERIFY2(second.open(url), qPrintable(second.errorString()));
        QCOMPARE(QSqlDatabase::connectionNames().size(), 2);
        QSqlQuery query = second.query();
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), QString("wal"));
        QVERIFY(query.exec("PRAGMA foreign_keys") && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(query.exec("PRAGMA busy_timeout") && query.next());
        QVERIFY(query.value(0).toInt() > 0);
        // FULL (2): each commit is on the disk before filing reports it done.
        for (Database *db : {&first, &second}) {
            QSqlQuery synchronous = db->query();
            QVERIFY(synchronous.exec("PRAGMA synchronous") && synchronous.next());
            QCOMPARE(synchronous.value(0).toInt(), 2);
        }
    }

    void defaultDatabaseIsCreatedOnFirstUse()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder.filePath("data home")));
        const QString expected = m_folder.filePath("data home/Quarnel/Tolvex2/tolvex.sqlite");
        QCOMPARE(Database::defaultPath(), expected);
        {
            Database db;
            QVERIFY2(db.openDefault(), qPrintable(db.errorString()));
            QVERIFY(QFileInfo(expected).isFile());
        }
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
    }

    void normalDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normal");
        QTest::newRow("normal") << "1402/01/05"
                                << "1402/01/05";
        QTest::newRow("short parts") << "1402/1/5"
                                     << "1402/01/05";
        QTest::newRow("Persian digits") << "۱۴۰۲/۱۲/۲۹"
                                        << "1402/12/29";
        QTest::newRow("leap day") << "1403/12/30"
                                  << "1403/12/30";
        QTest::newRow("no leap day") << "1402/12/30"
                                     << "";
        QTest::newRow("month 13") << "1402/13/01"
                                  << "";
        QTest::newRow("two-digit year") << "02/01/01"
                                        << "";
        QTest::newRow("text") << "فردا"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normal);
        QCOMPARE(Archive::normalDate(typed), normal);
    }

    void summaryCoversEveryMatch_data() { addEngines(); }
    void summaryCoversEveryMatch()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        // Fractions and a credit note: the sum is exact, not whole units added up.
        const QList<std::pair<QString, std::optional<qint64>>> filed{
            {"رضا", 12345678}, {"رضا", -5001}, {"مینا", 10 * kScale}, {"رضا", 9999}};
        for (int n = 1; n <= filed.size(); ++n) {
            const auto &[customer, amount] = filed.at(n - 1);
            QVERIFY2(archive.fileInvoice(entry(invoice(QString::number(n), "1403/01/01", customer),
                                               QString("/sum/%1.KVT").arg(n), amount)),
                     qPrintable(archive.errorString()));
        }
        ArchiveCriteria reza;
        reza.customer = "رضا";
        auto summary = archive.summary(reza);
        QVERIFY2(summary, qPrintable(archive.errorString()));
        QCOMPARE(summary->invoices, 3);
        QCOMPARE(summary->total, std::optional<qint64>(12345678 - 5001 + 9999));
        QCOMPARE(archive.search(reza, 2)->size(), 2);
        QCOMPARE(archive.search(reza, 0)->size(), 3);
        reza.customer = "ناشناس";
        summary = archive.summary(reza);
        QCOMPARE(summary->invoices, 0);
        QCOMPARE(summary->total, std::optional<qint64>(0));

        // One amount beyond the range: no sum rather than a sum without it.
        QVERIFY(archive.fileInvoice(entry(invoice("5", "1403/01/02", "رضا"), "/sum/5.KVT", std::nullopt)));
        summary = archive.summary({});
        QCOMPARE(summary->invoices, 5);
        QCOMPARE(summary->total, std::nullopt);

        // The largest amounts add up without the query failing; beyond 64 bits there is no sum.
        for (int i = 0; i < 2; ++i)
            QVERIFY(
                archive.fileInvoice(entry(invoice("big", "1404/01/01", "بزرگ"), QString("/big/%1.KVT").arg(i),
                                          std::numeric_limits<qint64>::max())));
        ArchiveCriteria big;
        big.customer = "بزرگ";
        summary = archive.summary(big);
        QVERIFY2(summary, qPrintable(archive.errorString()));
        QCOMPARE(summary->invoices, 2);
        QCOMPARE(summary->total, std::nullopt);
    }

    void contentGivesBackTheInvoice_data() { addEngines(); }
    void contentGivesBackTheInvoice()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        InvoiceContent content =
            invoice("۴۲", "1403/7/9", "علي", "شركت", {{"میز", "2", "10", "20", "چوبی"}, {}});
        content.discount = "5";
        content.costs = "3";
        content.status = "پرداخت شد";
        content.notes = "سطر یک\nسطر دو";
        QVERIFY(archive.fileInvoice(entry(content, "/c/42.KVT", 18 * kScale)));
        const auto found = archive.search({});
        QCOMPARE(found->size(), 1);
        const auto back = archive.content(found->first().id);
        QVERIFY2(back, qPrintable(archive.errorString()));
        // The texts as the file held them: the date as typed, letters unfolded.
        for (const auto &[got, want] : {std::pair{back->number, content.number},
                                        {back->date, content.date},
                                        {back->customerName, content.customerName},
                                        {back->company, content.company},
                                        {back->address, content.address},
                                        {back->discount, content.discount},
                                        {back->costs, content.costs},
                                        {back->status, content.status},
                                        {back->notes, content.notes}})
            QCOMPARE(got, want);
        QCOMPARE(back->items, content.items);
        QVERIFY(!archive.content(found->first().id + 1000));
        QVERIFY(isPersianReason(archive.errorString()));
    }

    // A file whose rows the database refuses leaves nothing behind; the files before and after
    // it in the same batch stay.
    void batchKeepsEachFileWhole_data() { addEngines(); }
    void batchKeepsEachFileWhole()
    {
        QFETCH(QString, engine);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        const QStringList refuse =
            engine == "sqlite"
                ? QStringList{"CREATE TRIGGER refuse BEFORE INSERT ON invoice_rows WHEN NEW.description = 'bad'"
                              " BEGIN SELECT RAISE(ABORT, 'refused'); END"}
                : QStringList{"CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                              " IF NEW.description = 'bad' THEN RAISE EXCEPTION 'refused'; END IF;"
                              " RETURN NEW; END $$",
                              "CREATE TRIGGER refuse BEFORE INSERT ON invoice_rows FOR EACH ROW"
                              " EXECUTE FUNCTION refuse()"};
        for (const QString &statement : refuse)
            QVERIFY2(db.exec(statement), qPrintable(db.errorString()));
        Archive archive(db);
        QVERIFY2(archive.beginBatch(), qPrintable(archive.errorString()));
        const Row good{"خوب", "1", "1", "1", ""};
        const Row bad{"bad", "1", "1", "1", ""};
        QVERIFY(
            archive.fileInvoice(entry(invoice("1", "1403/01/01", "الف", "", {good}), "/b/1.KVT", kScale)));
        QVERIFY(!archive.fileInvoice(
            entry(invoice("2", "1403/01/02", "ب", "", {good, bad}), "/b/2.KVT", kScale)));
        QVERIFY(archive.fileInvoice(entry(invoice("3", "1403/01/03", "پ", "", {good}), "/b/3.KVT", kScale)));
        QVERIFY2(archive.commitBatch(), qPrintable(archive.errorString()));
        QCOMPARE(numbers(*archive.search({})), QStringList({"1", "3"}));
        QCOMPARE(count(db, "invoice_rows"), 2);
        QCOMPARE(count(db, "customers"), 2);

        // A batch given up leaves nothing.
        QVERIFY(archive.beginBatch());
        QVERIFY(archive.fileInvoice(entry(invoice("4", "1403/01/04", "ت", "", {good}), "/b/4.KVT", kScale)));
        archive.rollbackBatch();
        QCOMPARE(numbers(*archive.search({})), QStringList({"1", "3"}));
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
