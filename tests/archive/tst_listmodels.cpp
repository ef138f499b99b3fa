/*
 * Fills a fresh database on each engine with invoices and customers, then checks the list models
 * the windows show: their headers, the text each column gives under German number grouping, their
 * sort orders, and every change as Qt's model tester watches it. Invoices are filed, voided and
 * searched through Archive and handed to the models as lists. Customers are saved through
 * Customers, and CustomersModel runs its own searches with a limit. SalesModel::amountText is also
 * checked on its own for grouping, signs and the extremes of qint64.
 */
#include "archive/Archive.h"
#include "archive/ArchiveResultsModel.h"
#include "archive/Customers.h"
#include "archive/CustomersModel.h"
#include "archive/Database.h"
#include "archive/GoodsSalesModel.h"
#include "archive/SalesModel.h"
#include "invoice/Totals.h"
#include "support/BothEngines.h"

#include <limits>
#include <QAbstractItemModelTester>
#include <QTest>

using Totals::kScale;

namespace {

using Row = std::array<QString, 5>;
using State = ArchiveResultsModel::EntryState;

// Builds an entry for filing. It makes rowsTotal equal to finalAmount and derives the file path
// and checksum from the number, so entries with different numbers differ in path and checksum as
// well.
ArchiveEntry entry(const QString &number, const QString &date, const QString &customer,
                   std::optional<qint64> finalAmount, const QList<Row> &rows = {})
{
    ArchiveEntry e;
    e.content.number = number;
    e.content.date = date;
    e.content.customerName = customer;
    e.content.items = rows;
    e.finalAmount = finalAmount;
    e.rowsTotal = finalAmount;
    e.filePath = "/models/" + number + ".KVT";
    // The checksum covers the path's bytes, not a file's contents: no file is needed.
    e.checksum = Archive::checksumOf(e.filePath.toUtf8());
    return e;
}

// One column of a model, as its display role gives it.
QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// Reads the horizontal header of each column under the display role.
QStringList headers(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int section = 0; section < model.columnCount(); ++section)
        texts.append(model.headerData(section, Qt::Horizontal).toString());
    return texts;
}

} // namespace

// The models of the lists the windows show, fed from a real database on both engines and
// watched by Qt's model tester through every change.
class TestListModels : public QObject
{
    Q_OBJECT

private:
    // An empty URL means no database could be made, and error then says why.
    QString freshUrl(QString *error) { return m_engines.freshUrl(error); }

    // One helper serves both engines for the whole test case: it is started in initTestCase and
    // stopped in cleanupTestCase.
    TestSupport::BothEngines m_engines{"models"};

private Q_SLOTS:
    void initTestCase() { m_engines.start(); }
    void cleanupTestCase() { m_engines.stop(); }

    // Each _data slot adds one row per engine, so the test runs once on each.
    void archiveResults_data() { TestSupport::BothEngines::addEngines(); }
    void archiveResults()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        // The extra 5000 beyond whole units shows in the amount column as 1.234.568, not
        // 1.234.567.
        ArchiveEntry damaged = entry("3", "1404/02/03", "رضا", 1234567 * kScale + 5000);
        damaged.damaged = true;
        // Invoice 2 has no final amount and invoice 4 has a date that is no date; both cases are
        // read back further down.
        for (const ArchiveEntry &e :
             {entry("1", "1404/02/01", "مینا", 25 * kScale), entry("2", "1404/02/02", "Ali", std::nullopt),
              damaged, entry("4", "not a date", "زهرا", 3 * kScale)})
            QVERIFY2(archive.fileInvoice(e), qPrintable(archive.errorString()));
        // Voiding needs the id the archive gave invoice 2, so it is looked up by number among the
        // first results.
        const auto filed = archive.search({}, 0, Archive::Order::NewestFirst);
        QVERIFY2(filed, qPrintable(archive.errorString()));
        const auto second = std::find_if(filed->cbegin(), filed->cend(), [](const ArchivedInvoice &invoice) {
            return invoice.number == "2";
        });
        QVERIFY(second != filed->cend());
        QVERIFY2(archive.voidInvoice(second->id, "دوباره نوشته شد"), qPrintable(archive.errorString()));
        ArchiveCriteria everything;
        // With includeVoid set, the voided invoice is among the results the model shows.
        everything.includeVoid = true;
        const auto found = archive.search(everything, 0, Archive::Order::NewestFirst);
        QVERIFY2(found, qPrintable(archive.errorString()));

        ArchiveResultsModel model;
        // The German locale groups with dots, which the amount columns compare against.
        model.setLocale(QLocale(QLocale::German, QLocale::Germany));
        // The tester is attached before setInvoices, so the reset is checked as it happens.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setInvoices(*found);
        QCOMPARE(headers(model),
                 (QStringList{"شماره", "تاریخ", "مشتری", "شرکت", "ردیف‌ها", "مبلغ نهایی", "وضعیت"}));
        // Newest first, the one without a date last, showing what it holds.
        QCOMPARE(column(model, ArchiveResultsModel::Number), (QStringList{"3", "2", "1", "4"}));
        QCOMPARE(column(model, ArchiveResultsModel::Date),
                 (QStringList{"1404/02/03", "1404/02/02", "1404/02/01", "not a date"}));
        // The invoice without a final amount shows Totals::outOfRangeFigures() instead of a
        // number.
        QCOMPARE(column(model, ArchiveResultsModel::FinalAmount),
                 (QStringList{"1.234.568", Totals::outOfRangeFigures(), "25", "3"}));
        QCOMPARE(column(model, ArchiveResultsModel::Mark),
                 (QStringList{"ناقص", "باطل: دوباره نوشته شد", "", "بی‌تاریخ"}));
        // EntryStateRole gives the state as an int. The damaged and the undated invoice are both
        // Flagged, and the voided one is Void.
        QList<State> states;
        for (int row = 0; row < model.rowCount(); ++row)
            states.append(State(model.index(row, 0).data(ArchiveResultsModel::EntryStateRole).toInt()));
        QCOMPARE(states, (QList<State>{State::Flagged, State::Void, State::Plain, State::Flagged}));
        // Row 1 is invoice 2; its tooltip carries the reason it was voided.
        QVERIFY(model.index(1, 0).data(Qt::ToolTipRole).toString().contains("دوباره نوشته شد"));

        // Sorted by amount, the one beyond the range largest; a chosen row follows its invoice.
        const QPersistentModelIndex chosen = model.index(2, ArchiveResultsModel::Customer);
        // Ascending by amount gives 3, 25, 1.234.568 and then the invoice without an amount.
        // Invoice 1 (مینا) moves from row 2 to row 1, and the persistent index moves with it.
        model.sort(ArchiveResultsModel::FinalAmount, Qt::AscendingOrder);
        QCOMPARE(column(model, ArchiveResultsModel::Number), (QStringList{"4", "1", "3", "2"}));
        QCOMPARE(chosen.row(), 1);
        QCOMPARE(chosen.column(), int(ArchiveResultsModel::Customer));
        QCOMPARE(chosen.data().toString(), QString("مینا"));
        // Names in Persian order, Persian letters before Latin ones; here backwards.
        model.sort(ArchiveResultsModel::Customer, Qt::DescendingOrder);
        // Descending order puts Ali first, since Latin letters sort after Persian ones.
        QCOMPARE(column(model, ArchiveResultsModel::Customer), (QStringList{"Ali", "مینا", "زهرا", "رضا"}));
        // A new search keeps the order last asked for.
        model.setInvoices(found->mid(0, 2));
        // The first two results, invoices 3 and 2, still come back in descending customer order.
        QCOMPARE(column(model, ArchiveResultsModel::Customer), (QStringList{"Ali", "رضا"}));
        model.setInvoices({});
        QCOMPARE(model.rowCount(), 0);
    }

    void customers_data() { TestSupport::BothEngines::addEngines(); }
    void customers()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Customers customers(db);
        QList<Customer> saved;
        // The first name and its company are written with Arabic letter forms, which the search
        // near the end finds with Persian letters.
        for (const auto &[name, company] : {std::pair<QString, QString>{"علي كريمي", "شركت نور"},
                                            {"مینا", ""},
                                            {"رضا", "کریم‌آباد"},
                                            {"زهرا", "نور"}}) {
            Customer customer;
            customer.name = name;
            customer.company = company;
            QVERIFY2(customers.save(customer), qPrintable(customers.errorString()));
            saved.append(customer);
        }

        CustomersModel model(customers);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(headers(model), (QStringList{"نام", "شرکت"}));
        // An empty search under a limit of ten lists all four by name, with the Arabic-form name
        // among the Persian ones.
        QVERIFY(model.find("", 10));
        QCOMPARE(column(model, CustomersModel::Name), (QStringList{"رضا", "زهرا", "علي كريمي", "مینا"}));
        QCOMPARE(column(model, CustomersModel::Company),
                 (QStringList{"کریم‌آباد", "نور", "شركت نور", ""}));
        // Four rows under a limit of ten leave nothing more to see.
        QVERIFY(!model.hasMore());
        // Each row knows its customer: no id read back from a cell.
        QCOMPARE(model.rowOf(saved.at(0).id), 2);
        // customers() follows row order: saved.at(0) sits at row 2.
        QCOMPARE(model.customers().at(2), saved.at(0));
        // An id no customer has gives -1.
        QCOMPARE(model.rowOf(saved.last().id + 1000), -1);

        // As many as the limit: nothing more to see; one fewer: there is.
        QVERIFY(model.find("", 4));
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(!model.hasMore());
        // A limit of three drops مینا, last by name, so rowOf for saved.at(1) gives -1 further
        // down.
        QVERIFY(model.find("", 3));
        QCOMPARE(column(model, CustomersModel::Name), (QStringList{"رضا", "زهرا", "علي كريمي"}));
        QVERIFY(model.hasMore());
        QCOMPARE(model.rowOf(saved.at(1).id), -1);

        // Persian letters find the Arabic forms, in the name or the company.
        QVERIFY(model.find("کریم", 10));
        QCOMPARE(column(model, CustomersModel::Name), (QStringList{"رضا", "علي كريمي"}));
        // A search without a match still succeeds; it just gives no rows.
        QVERIFY(model.find("نیست", 10));
        QCOMPARE(model.rowCount(), 0);

        // A database that fails empties the list and says why.
        QVERIFY(model.find("", 10));
        // Closing the connection makes the next find fail.
        db.close();
        QVERIFY(!model.find("", 10));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.hasMore());
        QVERIFY(!model.errorString().isEmpty());
        QCOMPARE(model.errorString(), customers.errorString());
    }

    void sales_data() { TestSupport::BothEngines::addEngines(); }
    void sales()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        Archive archive(db);
        // Two goods rows; the quantity 2.5 checks that fractions are summed.
        const QList<Row> books{{"كتاب", "2.5", "400000", "1000000", ""}, {"قلم", "1", "10", "10", ""}};
        // Months 1405/01 (two invoices), 1405/03 (no amount) and 1405/04 (a negative amount). The
        // first month sums 1.234.568 and 1.000 to 1.235.568. The goods rows give كتاب two rows,
        // 2.5 + 1 = 3.5 and 1.000.000 + 1.000 = 1.001.000. They give قلم two rows as well, but
        // only quantity 1 and amount 10, because the second row's quantity is not a number and its
        // amount is empty.
        for (const ArchiveEntry &e :
             {entry("1", "1405/01/05", "a", 1234567 * kScale + 5000, books),
              entry("2", "1405/01/20", "b", 1000 * kScale, {{"کتاب", "1", "1000", "1000", ""}}),
              entry("3", "1405/03/01", "c", std::nullopt, {{"قلم", "یک", "", "", ""}}),
              entry("4", "1405/04/01", "d", -2500 * kScale)})
            QVERIFY2(archive.fileInvoice(e), qPrintable(archive.errorString()));
        const QLocale german(QLocale::German, QLocale::Germany);

        // The locale is given at construction and is used for every figure the model shows.
        SalesModel sales(german);
        QAbstractItemModelTester salesTester(&sales, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(headers(sales), (QStringList{"دوره", "صورتحساب", "جمع فروش"}));
        // Empty bounds take every date, and SalesPeriod::Month groups by month.
        const auto lines = archive.sales("", "", SalesPeriod::Month);
        QVERIFY2(lines, qPrintable(archive.errorString()));
        sales.setLines(*lines);
        QCOMPARE(sales.lines(), *lines);
        QCOMPARE(column(sales, SalesModel::Period), (QStringList{"1405/01", "1405/03", "1405/04"}));
        QCOMPARE(column(sales, SalesModel::Invoices), (QStringList{"2", "1", "1"}));
        QCOMPARE(column(sales, SalesModel::Total),
                 (QStringList{"1.235.568", Totals::outOfRangeFigures(), "-2.500"}));
        sales.setLines({});
        QCOMPARE(sales.rowCount(), 0);

        GoodsSalesModel goods(german);
        QAbstractItemModelTester goodsTester(&goods, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(headers(goods), (QStringList{"کالا", "ردیف", "تعداد", "مبلغ"}));
        // At most ten goods are asked for.
        const auto top = archive.topGoods("", "", 10);
        QVERIFY2(top, qPrintable(archive.errorString()));
        goods.setGoods(*top);
        QCOMPARE(goods.goods(), *top);
        QCOMPARE(column(goods, GoodsSalesModel::Description), (QStringList{"كتاب", "قلم"}));
        QCOMPARE(column(goods, GoodsSalesModel::Rows), (QStringList{"2", "2"}));
        // A fraction in the locale's own separator; a quantity that is no number is no figure.
        QCOMPARE(column(goods, GoodsSalesModel::Quantity), (QStringList{"3,5", "1"}));
        QCOMPARE(column(goods, GoodsSalesModel::Amount), (QStringList{"1.001.000", "10"}));
        // A goods line with neither quantity nor amount shows a dash in both columns.
        goods.setGoods({{"میز", 1, std::nullopt, std::nullopt}});
        QCOMPARE(column(goods, GoodsSalesModel::Quantity), QStringList{"-"});
        QCOMPARE(column(goods, GoodsSalesModel::Amount), QStringList{"-"});
    }

    void amountText_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("zero") << qint64(0) << english << "0";
        QTest::newRow("three digits") << qint64(999) << english << "999";
        QTest::newRow("four digits") << qint64(1000) << english << "1,000";
        // The sign stays in front of the grouped digits.
        QTest::newRow("negative") << qint64(-1234567) << english << "-1,234,567";
        QTest::newRow("negative, three digits") << qint64(-123) << english << "-123";
        QTest::newRow("German separator") << qint64(1234567) << german << "1.234.567";
        // The extremes of qint64. The minimum has no positive counterpart in the type, so its
        // digits must come out whole without it.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << english
                                 << "9,223,372,036,854,775,807";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << english
                                  << "-9,223,372,036,854,775,808";
    }
    void amountText()
    {
        QFETCH(qint64, units);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(SalesModel::amountText(units, locale), expected);
    }
};

QTEST_GUILESS_MAIN(TestListModels)
#include "tst_listmodels.moc"
