/*
 * Checks the invoice arithmetic and row building of Purchase. rowTotal is fed table rows of count,
 * price and expected total, and invoiceRows is fed three goods held in memory, with a store that
 * has no file path and is used here only for price text.
 */
#include "warehouse/Purchase.h"

#include <QTest>

// Ordered goods as invoice rows: the row total is count times price, rounded down.
class TestPurchase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowTotal_data();
    void rowTotal();
    void onlyOrderedGoodsBecomeRows();
};

void TestPurchase::rowTotal_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("price"); // ten-thousandths
    QTest::addColumn<qint64>("total");

    // Prices are in ten-thousandths, so 3 × 15000000 = 45000000, divided by 10000 gives 4500; 3 ×
    // 12345 = 37035 gives 3.7035, kept as 3.
    QTest::newRow("whole price") << qint64(3) << qint64(15000000) << qint64(4500);
    QTest::newRow("fraction rounded down") << qint64(3) << qint64(12345) << qint64(3);
    QTest::newRow("just below a unit") << qint64(1) << qint64(9999) << qint64(0);
    // 32767 × 450000000000000 is about 1.47e19, above the qint64 maximum of about 9.22e18, so this
    // row passes only if rowTotal never forms the plain 64-bit product; the exact result is
    // 1474515000000000.
    QTest::newRow("largest count and a large price")
        << qint64(32767) << qint64(450000000000000LL) << qint64(1474515000000000LL);
}

void TestPurchase::rowTotal()
{
    QFETCH(qint64, count);
    QFETCH(qint64, price);
    QFETCH(qint64, total);
    QCOMPARE(Purchase::rowTotal(count, price), total);
}

void TestPurchase::onlyOrderedGoodsBecomeRows()
{
    GoodsStore store(QString(), QLocale(QLocale::English, QLocale::UnitedStates));
    QList<TDataMem> goods(3);
    goods[0].Name = QStringLiteral("کاغذ");
    goods[0].Price = 25000;
    goods[0].Count = 2;
    goods[1].Name = QStringLiteral("قلم");
    goods[1].Price = 10000;
    goods[1].Count = 0;
    goods[2].Name = QStringLiteral("دفتر");
    goods[2].Price = 12345;
    goods[2].Count = 3;
    const auto rows = Purchase::invoiceRows(goods, store);
    // The middle goods has a count of zero and yields no row; 2 × 25000 / 10000 gives 5, and 3 ×
    // 12345 / 10000 gives 3.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)[0], QStringLiteral("کاغذ"));
    QCOMPARE(rows.at(0)[1], QStringLiteral("2"));
    QCOMPARE(rows.at(0)[2], store.priceText(25000));
    QCOMPARE(rows.at(0)[3], QStringLiteral("5"));
    QCOMPARE(rows.at(1)[0], QStringLiteral("دفتر"));
    QCOMPARE(rows.at(1)[3], QStringLiteral("3"));
    QVERIFY(rows.at(1)[4].isEmpty());
}

QTEST_APPLESS_MAIN(TestPurchase)
#include "tst_purchase.moc"
