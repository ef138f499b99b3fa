/*
 * Tests the Totals routines that read cell texts as numbers and format amounts, and that compute
 * an invoice's row totals, footer sums, final amount, amount in words and window caption. Tables
 * cover an English and a Persian locale, picked by name through localeNamed. calculate takes an
 * Input with locale, discount, costs, currency, current file and rows of quantity, price and typed
 * total. It returns a Result whose fields the tests check one by one. Final amounts are qint64
 * fixed-point values scaled by kScale, and formatThousands reads such amounts as ten-thousandths.
 */
#include "core/WholeNumber.h"
#include "invoice/NumberToStr.h"
#include "invoice/Totals.h"

#include <cmath>
#include <QTest>

using namespace Totals;

namespace {

// Fixed locales keep results independent of the machine's settings; English groups with "," and
// marks decimals with ".", while Persian uses ٬ and ٫.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale persian(QLocale::Persian, QLocale::Iran);

// Any name other than "fa" gives the English locale.
QLocale localeNamed(const QString &name)
{
    return name == "fa" ? persian : english;
}

// The typed total defaults to an empty QString, a row with no total text.
Input::Row row(const QString &quantity, const QString &price, const QString &total = QString())
{
    return Input::Row{quantity, price, total};
}

} // namespace

class TestTotals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isIntText_data();
    void isIntText();
    void lenientValue_data();
    void lenientValue();
    void columnSumAddsWhatItCanRead();
    void formatGeneral_data();
    void formatGeneral();
    void formatThousands_data();
    void formatThousands();
    void toFixedRoundsTiesToEven_data();
    void toFixedRoundsTiesToEven();
    void fileNamePart_data();
    void fileNamePart();
    void rowTotals_data();
    void rowTotals();
    void finalAmount_data();
    void finalAmount();
    void footerOfAnInvoiceWithoutRows();
    void caption();
};

void TestTotals::isIntText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    // IsIntText accepts leading blanks, one sign and ASCII digits whose value fits in 32 bits;
    // leading zeros don't count toward the limit, so twenty digits ending in 7 pass while twenty
    // nines fail; trailing or inner blanks, tabs, separators and non-ASCII digits are refused.
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("digits") << "1500" << true;
    QTest::newRow("leading blanks") << "   12" << true;
    QTest::newRow("plus sign") << "+5" << true;
    QTest::newRow("minus sign after blanks") << "  -5" << true;
    QTest::newRow("leading zeros") << "00000000000000000007" << true;
    QTest::newRow("32-bit maximum") << "2147483647" << true;
    QTest::newRow("above the maximum") << "2147483648" << false;
    QTest::newRow("32-bit minimum") << "-2147483648" << true;
    QTest::newRow("below the minimum") << "-2147483649" << false;
    QTest::newRow("far too many digits") << "99999999999999999999" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("only blanks") << "   " << false;
    QTest::newRow("only a sign") << "-" << false;
    QTest::newRow("trailing blank") << "12 " << false;
    QTest::newRow("inner blank") << "1 2" << false;
    QTest::newRow("blank after the sign") << "- 5" << false;
    QTest::newRow("two signs") << "--5" << false;
    QTest::newRow("tab is not a blank") << "\t5" << false;
    QTest::newRow("thousands separator") << "1,000" << false;
    QTest::newRow("decimal separator") << "1.5" << false;
    QTest::newRow("persian digits") << "۱۲" << false;
    QTest::newRow("arabic-indic digits") << "٣" << false;
    QTest::newRow("hexadecimal") << "$FF" << false;
}

void TestTotals::isIntText()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    // For each accepted text WholeNumber::read must give the same value as trimmed toLongLong, the
    // 32-bit minimum included, so both readers agree.
    QCOMPARE(IsIntText(text), whole);
    if (whole)
        QCOMPARE(qint64(*WholeNumber::read(text)), text.trimmed().toLongLong());
}

void TestTotals::lenientValue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("adds");
    QTest::addColumn<double>("value");
    // lenientValue reads what it can: empty text or a bare minus counts 0, the locale's group
    // separators are skipped, parentheses negate, and text after the number ends it.
    QTest::newRow("digits") << "en"
                            << "12" << true << 12.0;
    QTest::newRow("empty counts 0") << "en"
                                    << "" << true << 0.0;
    QTest::newRow("only a minus counts 0") << "en"
                                           << "-" << true << 0.0;
    QTest::newRow("thousands separator skipped") << "en"
                                                 << "1,000" << true << 1000.0;
    QTest::newRow("decimal separator") << "en"
                                       << "1,234.5" << true << 1234.5;
    QTest::newRow("parentheses make it negative") << "en"
                                                  << "(12)" << true << -12.0;
    QTest::newRow("word after the number ends it") << "en"
                                                   << "12 abc" << true << 12.0;
    // The stray x is dropped and the minus still applies, so "-x5" reads as -5.
    QTest::newRow("dropped minus makes it negative") << "en"
                                                     << "-x5" << true << -5.0;
    QTest::newRow("leading minus") << "en"
                                   << "-250" << true << -250.0;
    QTest::newRow("leading plus dropped") << "en"
                                          << "+7" << true << 7.0;
    // A word alone reads as 0 rather than being refused.
    QTest::newRow("word only leaves its last letter") << "en"
                                                      << "abc" << true << 0.0;
    QTest::newRow("exponent") << "en"
                              << "1E16" << true << 1e16;
    QTest::newRow("leading point") << "en"
                                   << ".5" << true << 0.5;
    // No value at all (adds false) for text that can't be read even leniently: two points, a sign
    // inside, an exponent without digits, or non-ASCII digits.
    QTest::newRow("two points") << "en"
                                << "1.2.3" << false << 0.0;
    QTest::newRow("sign inside") << "en"
                                 << "5-3" << false << 0.0;
    QTest::newRow("exponent without digits") << "en"
                                             << "1e" << false << 0.0;
    QTest::newRow("persian digits") << "en"
                                    << "۱۲" << false << 0.0;
    QTest::newRow("persian digit after ascii ones") << "en"
                                                    << "12۳" << false << 0.0;
    QTest::newRow("persian separators") << "fa"
                                        << "1٬234٫5" << true << 1234.5;
    // In Persian the comma is no group separator, so reading stops there and "1,234" gives 1,
    // while an ASCII point is still taken as the decimal point.
    QTest::newRow("comma is no separator in persian") << "fa"
                                                      << "1,234" << true << 1.0;
    QTest::newRow("point still a point in persian") << "fa"
                                                    << "2.5" << true << 2.5;
    // An exponent too large to hold reads as infinity rather than being refused.
    QTest::newRow("beyond long double") << "en"
                                        << "1e99999" << true << double(INFINITY);
}

void TestTotals::lenientValue()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, adds);
    QFETCH(double, value);
    const auto read = Totals::lenientValue(text, localeNamed(locale));
    QCOMPARE(read.has_value(), adds);
    if (adds)
        QCOMPARE(double(*read), value);
}

void TestTotals::columnSumAddsWhatItCanRead()
{
    // Sum of the readable values: 1000 + 12 − 12 + 0 + 0 + 0.5 = 1000.5, with "x" and "" counting
    // 0 and "1.2.3" adding nothing.
    const QStringList cells{"1,000", "12 abc", "(12)", "x", "", "1.2.3", "0.5"};
    QCOMPARE(columnSum(cells, english), 1000.5);
    // Accumulated in double precision: 2^53 + 1 is lost, as it always was.
    QCOMPARE(columnSum({"9007199254740992", "1"}, english), 9007199254740992.0);
}

void TestTotals::formatGeneral_data()
{
    QTest::addColumn<QString>("locale");
    // The value is kept as text so it can be parsed at long double precision below.
    QTest::addColumn<QString>("value"); // as a long double literal
    QTest::addColumn<QString>("text");
    // formatGeneral keeps at most 15 significant digits: plain notation below 1E15 and exponent
    // form from 1E15 up, so 123456789012345678 becomes 1.23456789012346E17, and 999999999999999.9
    // rounds to 16 digits and so turns into 1E15.
    QTest::newRow("zero") << "en"
                          << "0"
                          << "0";
    QTest::newRow("whole") << "en"
                           << "4500"
                           << "4500";
    QTest::newRow("negative whole") << "en"
                                    << "-4500"
                                    << "-4500";
    QTest::newRow("largest plain") << "en"
                                   << "999999999999999"
                                   << "999999999999999";
    QTest::newRow("1E15") << "en"
                          << "1e15"
                          << "1E15";
    QTest::newRow("1E16") << "en"
                          << "1e16"
                          << "1E16";
    QTest::newRow("negative 1E16") << "en"
                                   << "-1e16"
                                   << "-1E16";
    QTest::newRow("mantissa") << "en"
                              << "123456789012345678"
                              << "1.23456789012346E17";
    QTest::newRow("largest row product") << "en"
                                         << "4611686014132420609"
                                         << "4.61168601413242E18";
    QTest::newRow("rounds up to 1E15") << "en"
                                       << "999999999999999.9"
                                       << "1E15";
    QTest::newRow("fraction") << "en"
                              << "1.5"
                              << "1.5";
    QTest::newRow("negative fraction") << "en"
                                       << "-0.25"
                                       << "-0.25";
    QTest::newRow("small fraction") << "en"
                                    << "0.001"
                                    << "0.001";
    QTest::newRow("fifteen digits kept") << "en"
                                         << "12345678901234.56"
                                         << "12345678901234.6";
    QTest::newRow("a third") << "en"
                             << "0.333333333333333333"
                             << "0.333333333333333";
    // The table writes every row with '.'; for fa rows each point is swapped for ٫ before
    // comparing, exponent forms included.
    QTest::newRow("persian decimal separator") << "fa"
                                               << "1.5"
                                               << "1٫5";
    QTest::newRow("persian mantissa") << "fa"
                                      << "123456789012345678"
                                      << "1.23456789012346E17";
}

void TestTotals::formatGeneral()
{
    QFETCH(QString, locale);
    QFETCH(QString, value);
    QFETCH(QString, text);
    // Parsed with std::strtold, so values beyond double precision reach formatGeneral as long
    // double.
    const long double number = std::strtold(value.toLatin1().constData(), nullptr);
    QString expected = text;
    if (locale == "fa")
        expected.replace('.', QString("٫"));
    QCOMPARE(Totals::formatGeneral(number, localeNamed(locale)), expected);
}

void TestTotals::formatThousands_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("text");
    // Amounts are ten-thousandths, rounded half away from zero and grouped by three: 12340000000
    // is 1234000.0000 and shows 1,234,000; 25000 is 2.5 and shows 3; -5000 is -0.5 and shows -1;
    // 4999 shows 0.
    QTest::newRow("grouped") << "en" << qint64(12340000000) << "1,234,000";
    QTest::newRow("zero") << "en" << qint64(0) << "0";
    QTest::newRow("three digits") << "en" << qint64(9990000) << "999";
    QTest::newRow("four digits") << "en" << qint64(10000000) << "1,000";
    QTest::newRow("negative") << "en" << qint64(-12345670000) << "-1,234,567";
    QTest::newRow("half rounds away from zero") << "en" << qint64(25000) << "3";
    QTest::newRow("negative half rounds away from zero") << "en" << qint64(-5000) << "-1";
    QTest::newRow("below a half") << "en" << qint64(4999) << "0";
    // The qint64 maximum 9223372036854775807 is 922337203685477.5807, which rounds up to ...478.
    QTest::newRow("largest") << "en" << std::numeric_limits<qint64>::max() << "922,337,203,685,478";
    QTest::newRow("persian separator") << "fa" << qint64(12340000000) << "1٬234٬000";
}

void TestTotals::formatThousands()
{
    QFETCH(QString, locale);
    QFETCH(qint64, amount);
    QFETCH(QString, text);
    QCOMPARE(Totals::formatThousands(amount, localeNamed(locale)), text);
}

void TestTotals::toFixedRoundsTiesToEven_data()
{
    QTest::addColumn<double>("scaled");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("fixed");
    // toFixed rounds ties to even, unlike formatThousands: 2.5 gives 2, 3.5 gives 4, -2.5 gives
    // -2; values outside the qint64 range, infinity and NaN give no value.
    QTest::newRow("half to even down") << 2.5 << true << qint64(2);
    QTest::newRow("half to even up") << 3.5 << true << qint64(4);
    QTest::newRow("negative half") << -2.5 << true << qint64(-2);
    QTest::newRow("below half") << 2.4 << true << qint64(2);
    QTest::newRow("too large") << 9.3e18 << false << qint64(0);
    QTest::newRow("too small") << -9.3e18 << false << qint64(0);
    QTest::newRow("infinite") << double(INFINITY) << false << qint64(0);
    QTest::newRow("not a number") << double(NAN) << false << qint64(0);
}

void TestTotals::toFixedRoundsTiesToEven()
{
    QFETCH(double, scaled);
    QFETCH(bool, fits);
    QFETCH(qint64, fixed);
    const auto result = toFixed(scaled);
    QCOMPARE(result.has_value(), fits);
    if (fits)
        QCOMPARE(*result, fixed);
}

void TestTotals::fileNamePart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // fileNamePart keeps what follows the last backslash, slash or drive colon; a bare name is
    // returned whole and empty stays empty.
    QTest::newRow("windows path") << "D:\\a\\x.KVT"
                                  << "x.KVT";
    QTest::newRow("linux path") << "/home/sara/1390-11-04-Sara.KVT"
                                << "1390-11-04-Sara.KVT";
    QTest::newRow("drive colon") << "C:x.KVT"
                                 << "x.KVT";
    QTest::newRow("bare name") << "x.KVT"
                               << "x.KVT";
    QTest::newRow("none") << ""
                          << "";
}

void TestTotals::fileNamePart()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(Totals::fileNamePart(path), name);
}

void TestTotals::rowTotals_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("typedTotal");
    QTest::addColumn<bool>("autoMultiply");
    QTest::addColumn<QString>("total"); // empty: the row keeps its own text
    QTest::addColumn<QString>("footerQuantity");
    QTest::addColumn<QString>("footerTotal");
    // total is what calculate writes back into the row, empty meaning it leaves the row's own
    // text; footerQuantity and footerTotal are the column sums shown in the footer.
    QTest::newRow("3 x 1500") << "3"
                              << "1500"
                              << "" << true << "4500"
                              << "3"
                              << "4500";
    // With autoMultiply off the typed 99 stays and is what the footer adds up.
    QTest::newRow("auto-multiply off keeps the text") << "3"
                                                      << "1500"
                                                      << "99" << false << ""
                                                      << "3"
                                                      << "99";
    QTest::newRow("negative quantity") << "-3"
                                       << "1500"
                                       << "" << true << "-4500"
                                       << "-3"
                                       << "-4500";
    // Only quantities that pass IsIntText are multiplied; "1,000" fails, so the typed 7 stays, yet
    // the footer reads the quantity leniently and shows 1000.
    QTest::newRow("grouped quantity is not multiplied") << "1,000"
                                                        << "5"
                                                        << "7" << true << ""
                                                        << "1000"
                                                        << "7";
    // 2147483648 is past 32 bits, so it is not multiplied; the lenient footer still reads it,
    // while the empty typed total sums as 0.
    QTest::newRow("quantity beyond 32 bits") << "2147483648"
                                             << "2"
                                             << "" << true << ""
                                             << "2147483648"
                                             << "0";
    // Persian digits fail both IsIntText and lenientValue, so nothing is multiplied and the
    // quantity sums as 0.
    QTest::newRow("persian digits are not whole numbers") << "۳"
                                                          << "1500"
                                                          << "" << true << ""
                                                          << "0"
                                                          << "0";
    QTest::newRow("typed total with a word") << ""
                                             << ""
                                             << "12 abc" << true << ""
                                             << "0"
                                             << "12";
    // 100000000 × 100000000 = 1E16, written by formatGeneral in exponent form.
    QTest::newRow("1E16") << "100000000"
                          << "100000000"
                          << "" << true << "1E16"
                          << "100000000"
                          << "1E16";
    // 2147483647² = 4611686014132420609 still fits qint64 and is shown by formatGeneral with 15
    // significant digits.
    QTest::newRow("largest product") << "2147483647"
                                     << "2147483647"
                                     << "" << true << "4.61168601413242E18"
                                     << "2147483647"
                                     << "4.61168601413242E18";
}

void TestTotals::rowTotals()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, typedTotal);
    QFETCH(bool, autoMultiply);
    QFETCH(QString, total);
    QFETCH(QString, footerQuantity);
    QFETCH(QString, footerTotal);
    Input input;
    input.locale = english;
    input.autoMultiply = autoMultiply;
    input.discount = "0";
    input.costs = "0";
    input.rows = {row(quantity, price, typedTotal)};
    const Result result = calculate(input);
    // Each row gets an optional total; an empty optional means no write, mapped to an empty text
    // for comparison.
    QCOMPARE(result.rowTotals.size(), size_t(1));
    QCOMPARE(result.rowTotals[0].value_or(QString()), total);
    // footerCount is the number of rows as text.
    QCOMPARE(result.footerCount, QString("1"));
    QCOMPARE(result.footerQuantity, footerQuantity);
    QCOMPARE(result.footerTotal, footerTotal);
}

void TestTotals::finalAmount_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("costs");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("wordsOf"); // digits whose words are expected, empty when out of range
    QTest::addColumn<bool>("discountValid");
    QTest::addColumn<bool>("costsValid");

    // Final amount = sum of row totals − discount + costs, rounded to whole units: 1234000 + 567 −
    // 567 = 1,234,000.
    QTest::newRow("less discount") << "en" << QStringList{"1234000", "567"} << "567"
                                   << "0"
                                   << "1,234,000"
                                   << "1234000" << true << true;
    // 1234567 − 567 = 1234000, grouped with the Persian separator.
    QTest::newRow("persian locale") << "fa" << QStringList{"1234567"} << "567"
                                    << "0"
                                    << "1٬234٬000"
                                    << "1234000" << true << true;
    QTest::newRow("plus costs") << "en" << QStringList{"1000"} << "0"
                                << "250"
                                << "1,250"
                                << "1250" << true << true;
    // A negative amount keeps its minus in the figures, but the words spell its absolute value,
    // 500.
    QTest::newRow("discount above the sum") << "en" << QStringList{"100"} << "600"
                                            << "0"
                                            << "-500"
                                            << "500" << true << true;
    // An empty discount is marked invalid and counts 0; costs of 3000000000 fail the 32-bit check
    // and likewise count 0.
    QTest::newRow("empty discount counts 0") << "en" << QStringList{"100"} << ""
                                             << "0"
                                             << "100"
                                             << "100" << false << true;
    QTest::newRow("costs beyond 32 bits count 0") << "en" << QStringList{"100"} << "0"
                                                  << "3000000000"
                                                  << "100"
                                                  << "100" << true << false;
    // Halves round away from zero: 10.5 gives 11 and -10.5 gives -11.
    QTest::newRow("fraction rounds half away from zero") << "en" << QStringList{"10.5"} << "0"
                                                         << "0"
                                                         << "11"
                                                         << "11" << true << true;
    QTest::newRow("negative fraction") << "en" << QStringList{"-10.5"} << "0"
                                       << "0"
                                       << "-11"
                                       << "11" << true << true;
    QTest::newRow("thirteen digits") << "en" << QStringList{"1000000000000"} << "0"
                                     << "0"
                                     << "1,000,000,000,000"
                                     << "1000000000000" << true << true;
    // 922337203685477 is the largest amount still accepted; from 922337203685478 up, and for 1E16
    // or infinity, there is no finalAmount and the fixed out-of-range texts are used.
    QTest::newRow("largest in range") << "en" << QStringList{"922337203685477"} << "0"
                                      << "0"
                                      << "922,337,203,685,477"
                                      << "922337203685477" << true << true;
    QTest::newRow("just beyond the range") << "en" << QStringList{"922337203685478"} << "0"
                                           << "0" << Totals::outOfRangeFigures() << "" << true << true;
    QTest::newRow("beyond the fixed-point range") << "en" << QStringList{"1E16"} << "0"
                                                  << "0" << Totals::outOfRangeFigures() << "" << true << true;
    QTest::newRow("infinite sum") << "en" << QStringList{"1e99999"} << "0"
                                  << "0" << Totals::outOfRangeFigures() << "" << true << true;
}

void TestTotals::finalAmount()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, totals);
    QFETCH(QString, discount);
    QFETCH(QString, costs);
    QFETCH(QString, figures);
    QFETCH(QString, wordsOf);
    QFETCH(bool, discountValid);
    QFETCH(bool, costsValid);
    Input input;
    input.locale = localeNamed(locale);
    input.discount = discount;
    input.costs = costs;
    // The currency follows the words after one blank.
    input.currency = "ریال";
    for (const QString &total : totals)
        input.rows.push_back(row("", "", total));
    const Result result = calculate(input);
    QCOMPARE(result.figures, figures);
    QCOMPARE(result.discountValid, discountValid);
    QCOMPARE(result.costsValid, costsValid);
    // An empty wordsOf marks an out-of-range case: finalAmount is empty and the words are the
    // fixed out-of-range text.
    if (wordsOf.isEmpty()) {
        QVERIFY(!result.finalAmount);
        QCOMPARE(result.words, Totals::outOfRangeWords());
    } else {
        QVERIFY(result.finalAmount);
        QCOMPARE(result.words, NumberToStr(wordsOf) + " ریال");
    }
}

void TestTotals::footerOfAnInvoiceWithoutRows()
{
    Input input;
    input.locale = english;
    // Without rows the sums are 0, so 0 − 200 + 50 = −150; finalAmount holds it scaled by kScale,
    // the figures show -150, and the words spell 150 followed by the blank before the empty
    // currency.
    input.discount = "200";
    input.costs = "50";
    const Result result = calculate(input);
    QCOMPARE(result.footerCount, QString("0"));
    QCOMPARE(result.footerQuantity, QString("0"));
    QCOMPARE(result.footerTotal, QString("0"));
    QCOMPARE(*result.finalAmount, qint64(-150 * kScale));
    QCOMPARE(result.figures, QString("-150"));
    QCOMPARE(result.words, NumberToStr("150") + " ");
}

void TestTotals::caption()
{
    Input input;
    input.locale = english;
    input.discount = "0";
    input.costs = "0";
    // With no current file the caption is the title alone.
    QCOMPARE(calculate(input).caption, QString("نرم افزاری کوارنل - تولوکس -"));
    // Only the part fileNamePart keeps, x.KVT, follows the title, between the isolate marks U+2066
    // and U+2069.
    input.currentFile = "D:\\a\\x.KVT";
    // The file name is set apart from the Persian words around it.
    QCOMPARE(calculate(input).caption, QString("نرم افزاری کوارنل - تولوکس -\u2066x.KVT\u2069"));
}

QTEST_APPLESS_MAIN(TestTotals)
#include "tst_totals.moc"
