/*
 * Tests two text helpers from core: foldForSearch, which brings variant letters and digits to one
 * form for matching, and PersianText::shownFigure, which rewrites a text that is only a figure
 * into Persian or ASCII digits and separators. Each test slot has a _data companion whose rows
 * QTest runs one at a time through the slot's QFETCH and QCOMPARE.
 */
#include "core/PersianText.h"
#include "core/TextFolding.h"

#include <QTest>

class TestTextFolding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchFolding_data();
    void searchFolding();
    void shownFigure_data();
    void shownFigure();
};

void TestTextFolding::searchFolding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    // The second row feeds this row's expected output back in, so folding leaves text that is
    // already folded unchanged.
    QTest::newRow("persian yeh and keheh") << "کیف"
                                           << "كيف";
    QTest::newRow("arabic forms stay") << "كيف"
                                       << "كيف";
    QTest::newRow("persian digits") << "۱۲"
                                    << "12";
    QTest::newRow("arabic-indic digits") << "٣"
                                         << "3";
    // Folding does not touch Latin case.
    QTest::newRow("case stays") << "Pen"
                                << "Pen";
}

void TestTextFolding::searchFolding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldForSearch(text), folded);
}

void TestTextFolding::shownFigure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("persian"); // shown with the setting on
    QTest::addColumn<QString>("ascii");   // and off
    // With the setting on, the digits turn Persian and the ASCII comma becomes the Persian
    // thousands separator; with it off, the figure is shown as typed.
    QTest::newRow("amount") << "1,234,568"
                            << "۱٬۲۳۴٬۵۶۸"
                            << "1,234,568";
    QTest::newRow("typed in persian digits") << "۱۲"
                                             << "۱۲"
                                             << "12";
    // Arabic-Indic digits stay Arabic-Indic with the setting on rather than becoming Persian, but
    // still turn ASCII with it off.
    QTest::newRow("arabic-indic digits") << "٣٤"
                                         << "٣٤"
                                         << "34";
    QTest::newRow("date") << "1405/01/05"
                          << "۱۴۰۵/۰۱/۰۵"
                          << "1405/01/05";
    // Only digits and the decimal point change: the leading minus stays ASCII in both modes.
    QTest::newRow("negative decimal") << "-12.5"
                                      << "-۱۲٫۵"
                                      << "-12.5";
    // Words around digits are not a figure: what was typed stays.
    QTest::newRow("text with digits") << "بسته ۱۲ عددی"
                                      << "بسته ۱۲ عددی"
                                      << "بسته ۱۲ عددی";
    QTest::newRow("latin with digits") << "A4 paper"
                                       << "A4 paper"
                                       << "A4 paper";
    // Empty input gives empty output in both modes.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestTextFolding::shownFigure()
{
    QFETCH(QString, text);
    QFETCH(QString, persian);
    QFETCH(QString, ascii);
    // The same input is checked once with the setting on and once with it off.
    QCOMPARE(PersianText::shownFigure(text, true), persian);
    QCOMPARE(PersianText::shownFigure(text, false), ascii);
}

QTEST_APPLESS_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
