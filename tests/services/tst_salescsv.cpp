/*
 * Checks SalesCsv::encode byte for byte on lists of SalesLine values (a period, an invoice count
 * and an optional total), and SalesCsv::write on real files. The header line is written even when
 * there are no sales, and a total runs up to the full qint64 range. write replaces an existing
 * table, or fails with a reason and creates nothing.
 */
#include "services/SalesCsv.h"

#include <limits>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The sales table as the sales window and "tolvex --sales" write it.

class TestSalesCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encoded_data()
    {
        QTest::addColumn<QList<SalesLine>>("lines");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("no sales") << QList<SalesLine>{} << QByteArray("period,invoices,total\n");
        // Each line is period, count and total joined by commas with no quoting, and a negative
        // total keeps its minus sign.
        QTest::newRow("days") << QList<SalesLine>{{"1405/09/21", 2, 150000}, {"1405/09/22", 1, -500}}
                              << QByteArray(
                                     "period,invoices,total\n1405/09/21,2,150000\n1405/09/22,1,-500\n");
        // A total beyond reach stays empty rather than a wrong figure.
        QTest::newRow("unknown total")
            << QList<SalesLine>{{"1405", 3, std::nullopt}} << QByteArray("period,invoices,total\n1405,3,\n");
        // The largest qint64 is written out in all its digits.
        QTest::newRow("sixty-four bits")
            << QList<SalesLine>{{"1405/09", 1, std::numeric_limits<qint64>::max()}}
            << QByteArray("period,invoices,total\n1405/09,1,9223372036854775807\n");
    }
    void encoded()
    {
        QFETCH(QList<SalesLine>, lines);
        QFETCH(QByteArray, csv);
        QCOMPARE(SalesCsv::encode(lines), csv);
    }

    // Written whole over an older table, or not at all with the reason.
    void written()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath("sales.csv");
        const QList<SalesLine> lines{{"1405", 1, 10}};
        QString reason;
        // Two lines are written first, so the second write must replace them rather than append to
        // them or leave their tail behind.
        QVERIFY2(SalesCsv::write(path, {{"1404", 9, 9}, {"1403", 9, 9}}, &reason), qPrintable(reason));
        QVERIFY2(SalesCsv::write(path, lines, &reason), qPrintable(reason));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), SalesCsv::encode(lines));

        // The missing folder is not created: write fails, gives its reason and leaves no file.
        const QString nowhere = folder.filePath("missing/sales.csv");
        QVERIFY(!SalesCsv::write(nowhere, lines, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!QFile::exists(nowhere));
    }
};

QTEST_APPLESS_MAIN(TestSalesCsv)
#include "tst_salescsv.moc"
