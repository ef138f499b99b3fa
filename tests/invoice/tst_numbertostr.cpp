/*
 * Checks NumberToStr, which turns a string of ASCII digits into number words, against a table of
 * exact expected outputs, and checks that bad input throws NumberConversionError. Expected strings
 * keep every blank the routine produces, trailing and doubled ones included, so each comparison is
 * exact. A last test checks which letter forms the words use.
 */
#include "invoice/NumberToStr.h"

#include <QTest>

// Expected texts are written with their blanks spelled out: B is one blank.
static const QString B = QStringLiteral(" ");

class TestNumberToStr : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void words_data();
    void words();
    void conversionError_data();
    void conversionError();
    void lettersAreTheArabicForms();
};

void TestNumberToStr::words_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");

    // The whole table of cases the routine is known by.
    QTest::newRow("empty") << ""
                           << "";
    // An empty string gives an empty result, "0" gives a single blank, and "0000" gives nothing at
    // all.
    QTest::newRow("0") << "0" << B;
    QTest::newRow("0000") << "0000"
                          << "";
    QTest::newRow("2") << "2"
                       << "دو" + B;
    QTest::newRow("12") << "12"
                        << "دوازده" + B;
    QTest::newRow("20") << "20"
                        << "بيست" + B + B;
    QTest::newRow("22") << "22"
                        << "بيست و دو" + B;
    QTest::newRow("100") << "100"
                         << "يكصد" + B + B;
    QTest::newRow("102") << "102"
                         << "يكصد و" + B + B + "دو" + B;
    QTest::newRow("110") << "110"
                         << "يكصد و ده" + B;
    QTest::newRow("1000") << "1000"
                          << "يك هزار" + B;
    QTest::newRow("1002") << "1002"
                          << "يك هزار و دو";
    QTest::newRow("2000") << "2000"
                          << "دو هزار" + B;
    QTest::newRow("12345") << "12345"
                           << "دوازده هزار و سيصد و چهل و پنج";
    // The hundreds word keeps its two trailing blanks here before the thousands word, as in "100"
    // on its own.
    QTest::newRow("100000") << "100000"
                            << "يكصد" + B + B + "هزار" + B;
    QTest::newRow("1000001") << "1000001"
                             << "يك ميليون و يك";
    QTest::newRow("2002000") << "2002000"
                             << "دو ميليون و دو هزار" + B;
    QTest::newRow("999999999999")
        << "999999999999"
        << "نهصد و نود و نه ميليارد و نهصد و نود و نه ميليون و نهصد و نود و نه هزار و "
           "نهصد و نود و نه";

    // More of the same rules.
    QTest::newRow("leading zeros make two groups") << "0012"
                                                   << "دوازده";
    // Single groups up to 19 take one word followed by one blank.
    QTest::newRow("19") << "19"
                        << "نوزده" + B;
    QTest::newRow("1") << "1"
                       << "يك" + B;
    QTest::newRow("1234000") << "1234000"
                             << "يك ميليون و دويست و سي و چهار هزار" + B;
    // Zero groups in between are skipped: 5000000007 shows only its billions and units parts,
    // joined once.
    QTest::newRow("zero groups in the middle") << "5000000007"
                                               << "پنج ميليارد و هفت";
    QTest::newRow("ends in 2 after a zero group") << "1000002"
                                                  << "يك ميليون و دو";

    // Amounts of 13 to 15 digits take trillions.
    QTest::newRow("1000000000000") << "1000000000000"
                                   << "يك \u062A\u0631\u064A\u0644\u064A\u0648\u0646" + B;
    // Fifteen nines fill all five groups; the largest group name is written with escapes.
    QTest::newRow("999999999999999")
        << "999999999999999"
        << "نهصد و نود و نه \u062A\u0631\u064A\u0644\u064A\u0648\u0646 و نهصد و نود و نه ميليارد و نهصد و نود و نه "
           "ميليون و نهصد و نود و نه هزار و نهصد و نود و نه";
    // The middle group 203 shows the same double blank after its hundreds as "102".
    QTest::newRow("largest final amount")
        << "922337203685478"
        << "نهصد و بيست و دو \u062A\u0631\u064A\u0644\u064A\u0648\u0646 و سيصد و سي و "
           "هفت ميليارد و دويست و" +
               B + B +
               "سه ميليون و ششصد و هشتاد و پنج هزار و "
               "چهارصد و هفتاد و هشت";
}

void TestNumberToStr::words()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    // NumberToStr is a free function that takes the digits as a QString.
    QCOMPARE(NumberToStr(digits), expected);
}

void TestNumberToStr::conversionError_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("named");
    // Each input must throw, and the error text must name the offending part: the point, the sign,
    // the non-ASCII digit, the blank, or the whole input when a letter follows or there are
    // sixteen digits.
    QTest::newRow("fraction") << "4.5"
                              << ".";
    QTest::newRow("minus sign") << "-5"
                                << "-";
    QTest::newRow("persian digit") << "۵"
                                   << "۵";
    QTest::newRow("letter after a tens 1") << "1x"
                                           << "1x";
    QTest::newRow("blank") << "1 000"
                           << " ";
    QTest::newRow("sixteen digits") << "1000000000000000"
                                    << "1000000000000000";
}

void TestNumberToStr::conversionError()
{
    QFETCH(QString, digits);
    QFETCH(QString, named);
    try {
        const QString words = NumberToStr(digits);
        // Reaching this line means nothing was thrown; the words produced are shown in the failure
        // message.
        QFAIL(qPrintable("no error, gave: " + words));
    } catch (const NumberConversionError &error) {
        QVERIFY2(error.text().contains(named), qPrintable(error.text()));
        // what(), read back as UTF-8 through fromStdString, must carry the same message as text().
        QVERIFY(QString::fromStdString(error.what()).contains(error.text()));
    }
}

void TestNumberToStr::lettersAreTheArabicForms()
{
    // Together these two numbers use many different words, so any letter form used anywhere shows
    // up: Arabic yeh U+064A and kaf U+0643 must appear, while U+06CC and U+06A9 must not.
    const QString words = NumberToStr("999999999999999") + NumberToStr("1111111111");
    QVERIFY(words.contains(QChar(0x064A)));
    QVERIFY(words.contains(QChar(0x0643)));
    QVERIFY(!words.contains(QChar(0x06CC)));
    QVERIFY(!words.contains(QChar(0x06A9)));
}

QTEST_APPLESS_MAIN(TestNumberToStr)
#include "tst_numbertostr.moc"
