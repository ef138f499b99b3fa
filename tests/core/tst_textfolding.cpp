#include "core/TextFolding.h"

#include <QTest>

class TestTextFolding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchFolding_data();
    void searchFolding();
};

void TestTextFolding::searchFolding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("persian yeh and keheh") << "کیف"
                                           << "كيف";
    QTest::newRow("arabic forms stay") << "كيف"
                                       << "كيف";
    QTest::newRow("persian digits") << "۱۲"
                                    << "12";
    QTest::newRow("arabic-indic digits") << "٣"
                                         << "3";
    QTest::newRow("case stays") << "Pen"
                                << "Pen";
}

void TestTextFolding::searchFolding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldForSearch(text), folded);
}

QTEST_APPLESS_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
