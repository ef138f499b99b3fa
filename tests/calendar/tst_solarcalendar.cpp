#include "calendar/SolarCalendar.h"
#include "core/Windows1256.h"
#include "support/RecordingMessages.h"

#include <QTest>

namespace {

// The leap years of the official calendar over the whole range.
const QList<int> kLeapYears{1300, 1304, 1309, 1313, 1317, 1321, 1325, 1329, 1333, 1337, 1342, 1346, 1350,
                            1354, 1358, 1362, 1366, 1370, 1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403,
                            1408, 1412, 1416, 1420, 1424, 1428, 1432, 1436, 1441, 1445, 1449, 1453, 1457,
                            1461, 1465, 1469, 1474, 1478, 1482, 1486, 1490, 1494, 1498};

const QString kYear = ".سال اشتباه وارد شده است";
const QString kMonth = ".ماه اشتباه وارد شده است";
const QString kDate = ".تاريخ اشتباه وارد شده است";
const QString kEsfand = ".ماه اسفند فقط در سالهاي كبيسه 30 روزه است";
const QString kDay = ".روز اشتباه وارد شده است";
const QString kLength = ".طول رشته بايد حداقل برابر 6 باشد";

} // namespace

class TestSolarCalendar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leapYears_data();
    void leapYears();
    void twoDigitYears_data();
    void twoDigitYears();
    void nowruz_data();
    void nowruz();
    void toFarsiDate_data();
    void toFarsiDate();
    void conversionErrors_data();
    void conversionErrors();
    void roundTripsEveryDay_data();
    void roundTripsEveryDay();
    void checkDate_data();
    void checkDate();
    void strTo10CharFormat_data();
    void strTo10CharFormat();
    void daysBetween_data();
    void daysBetween();
    void whatDayIsIt_data();
    void whatDayIsIt();
    void intersect_data();
    void intersect();
    void workDays_data();
    void workDays();
    void windows1256_data();
    void windows1256();
    void windows1256Capacity_data();
    void windows1256Capacity();
    void listedCharacters_data();
    void listedCharacters();
};

void TestSolarCalendar::leapYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    for (int year = SolarCalendar::FirstYear; year <= SolarCalendar::LastYear; ++year)
        QTest::addRow("%d", year) << year << kLeapYears.contains(year);
}

void TestSolarCalendar::leapYears()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(SolarCalendar::isLeapYear(year), leap);
    QCOMPARE(SolarCalendar::monthLength(year, 12), leap ? 30 : 29);
}

void TestSolarCalendar::twoDigitYears_data()
{
    QTest::addColumn<int>("sal");
    QTest::addColumn<bool>("leap");
    for (int sal : {75, 79, 83, 87, 91, 95, 99, 0})
        QTest::addRow("%d", sal) << sal << true;
    for (int sal : {74, 78, 82, 90, 1})
        QTest::addRow("%d", sal) << sal << false;
}

void TestSolarCalendar::twoDigitYears()
{
    QFETCH(int, sal);
    QFETCH(bool, leap);
    QCOMPARE(SolarCalendar::isLeapYear(sal), leap);
    QCOMPARE(SolarCalendar::isLeapYear(1300 + sal), leap);
}

void TestSolarCalendar::nowruz_data()
{
    // Each 1 Farvardin counted on from 21 March 1921 with the leap years above, independently
    // of the calendar's own tables.
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("gregorian");
    QDate nowruz(1921, 3, 21);
    for (int year = SolarCalendar::FirstYear; year <= SolarCalendar::LastYear; ++year) {
        QTest::addRow("%d", year) << year << nowruz;
        nowruz = nowruz.addDays(kLeapYears.contains(year) ? 366 : 365);
    }
}

void TestSolarCalendar::nowruz()
{
    QFETCH(int, year);
    QFETCH(QDate, gregorian);
    QCOMPARE(gregorian.month(), 3);
    QVERIFY(gregorian.day() >= 20 && gregorian.day() <= 22);
    const QString expected = QString::number(year) + "/01/01";
    QCOMPARE(SolarCalendar::ToFarsiDate(gregorian), expected);
    QCOMPARE(SolarCalendar::ToFarsiDate(gregorian.toString("yyyy/M/d")), expected);
    QCOMPARE(SolarCalendar::ToGregorian({1, 1, year}), gregorian);
    // The day before is the last day of the year before.
    if (year > SolarCalendar::FirstYear)
        QCOMPARE(SolarCalendar::ToFarsiDate(gregorian.addDays(-1)),
                 QString::number(year - 1) + (kLeapYears.contains(year - 1) ? "/12/30" : "/12/29"));
}

void TestSolarCalendar::toFarsiDate_data()
{
    QTest::addColumn<QString>("gregorian");
    QTest::addColumn<QString>("solar");
    QTest::newRow("24 January 2012") << "2012/1/24"
                                     << "1390/11/04";
    QTest::newRow("19 March 2012") << "2012/3/19"
                                   << "1390/12/29";
    QTest::newRow("20 March 2012") << "2012/3/20"
                                   << "1391/01/01";
    QTest::newRow("21 March 2011") << "2011/3/21"
                                   << "1390/01/01";
    QTest::newRow("20 March 2017") << "2017/3/20"
                                   << "1395/12/30";
    QTest::newRow("1 January 2000") << "2000/1/1"
                                    << "1378/10/11";
    QTest::newRow("29 February 2000") << "2000/2/29"
                                      << "1378/12/10";
    QTest::newRow("20 March 2021") << "2021/3/20"
                                   << "1399/12/30";
    QTest::newRow("21 March 2021") << "2021/3/21"
                                   << "1400/01/01";
    QTest::newRow("20 March 2004") << "2004/3/20"
                                   << "1383/01/01";
    QTest::newRow("20 March 2005") << "2005/3/20"
                                   << "1383/12/30";
    QTest::newRow("12 December 2026") << "2026/12/12"
                                      << "1405/09/21";
    QTest::newRow("leading zeros") << "2026/03/05"
                                   << "1404/12/14";
    QTest::newRow("first day of the range") << "1921/3/21"
                                            << "1300/01/01";
    QTest::newRow("last day of the range") << "2121/3/20"
                                           << "1499/12/29";
}

void TestSolarCalendar::toFarsiDate()
{
    QFETCH(QString, gregorian);
    QFETCH(QString, solar);
    QCOMPARE(SolarCalendar::ToFarsiDate(gregorian), solar);
}

void TestSolarCalendar::conversionErrors_data()
{
    QTest::addColumn<QString>("gregorian");
    QTest::newRow("before the range") << "1921/3/20";
    QTest::newRow("after the range") << "2121/3/21";
    QTest::newRow("not a number") << "x/1/1";
    QTest::newRow("no such month") << "2012/13/1";
    QTest::newRow("no such day") << "2011/2/29";
    QTest::newRow("missing part") << "2012/1";
    QTest::newRow("empty") << "";
}

void TestSolarCalendar::conversionErrors()
{
    QFETCH(QString, gregorian);
    QVERIFY_THROWS_EXCEPTION(DateConversionError, SolarCalendar::ToFarsiDate(gregorian));
}

void TestSolarCalendar::roundTripsEveryDay_data()
{
    QTest::addColumn<int>("year");
    for (int year : {1300, 1375, 1383, 1399, 1400, 1403, 1405, 1498, 1499})
        QTest::addRow("%d", year) << year;
}

void TestSolarCalendar::roundTripsEveryDay()
{
    QFETCH(int, year);
    const SolarCalendar calendar(nullptr, 1405);
    QDate previous;
    int days = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= SolarCalendar::monthLength(year, month); ++day) {
            const TDateParts parts{day, month, year};
            const QDate gregorian = SolarCalendar::ToGregorian(parts);
            QVERIFY(gregorian.isValid());
            if (previous.isValid())
                QCOMPARE(previous.daysTo(gregorian), 1);
            previous = gregorian;
            const QString text = SolarCalendar::PartsToText(parts);
            QCOMPARE(SolarCalendar::ToFarsiDate(gregorian), text);
            QCOMPARE(SolarCalendar::fromDayNumber(SolarCalendar::dayNumber(parts)), parts);
            // Weekdays follow the Gregorian ones: Saturday is 0, Friday 6.
            QCOMPARE(calendar.WeekDayIndex(text), (gregorian.dayOfWeek() + 1) % 7);
            ++days;
        }
    }
    QCOMPARE(days, kLeapYears.contains(year) ? 366 : 365);
}

void TestSolarCalendar::checkDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised"); // empty: refused
    QTest::addColumn<QString>("message");

    QTest::newRow("two-digit year") << "90/1/5"
                                    << "1390/01/05"
                                    << "";
    QTest::newRow("one-digit year near today") << "5/1/5"
                                               << "1405/01/05"
                                               << "";
    QTest::newRow("55 is 1455") << "55/1/1"
                                << "1455/01/01"
                                << "";
    QTest::newRow("56 is 1356") << "56/1/1"
                                << "1356/01/01"
                                << "";
    QTest::newRow("00 is 1400") << "00/1/1"
                                << "1400/01/01"
                                << "";
    QTest::newRow("padded day") << "1390/11/4"
                                << "1390/11/04"
                                << "";
    QTest::newRow("normal text") << "1405/09/21"
                                 << "1405/09/21"
                                 << "";
    QTest::newRow("leading zeros") << "1390/011/004"
                                   << "1390/11/04"
                                   << "";
    QTest::newRow("esfand 30 of a leap year") << "1391/12/30"
                                              << "1391/12/30"
                                              << "";
    QTest::newRow("1383 is leap") << "1383/12/30"
                                  << "1383/12/30"
                                  << "";
    QTest::newRow("esfand 30 of a common year") << "1390/12/30"
                                                << "" << kEsfand;
    QTest::newRow("1382 is common") << "1382/12/30"
                                    << "" << kEsfand;
    QTest::newRow("31 in Shahrivar") << "1390/06/31"
                                     << "1390/06/31"
                                     << "";
    QTest::newRow("31 in Mehr") << "1390/07/31"
                                << "" << kDay;
    QTest::newRow("day 32") << "1390/01/32"
                            << "" << kDay;
    QTest::newRow("day 0") << "1390/01/0"
                           << "" << kDay;
    QTest::newRow("month 13") << "1390/13/01"
                              << "" << kMonth;
    QTest::newRow("month 0") << "1390/0/05"
                             << "" << kMonth;
    QTest::newRow("month missing") << "1390/1"
                                   << "" << kMonth;
    QTest::newRow("signed month") << "1390/+1/5"
                                  << "" << kMonth;
    QTest::newRow("signed day") << "1390/1/-5"
                                << "" << kDay;
    QTest::newRow("plus-signed day") << "1390/1/+5"
                                     << "" << kDay;
    QTest::newRow("letter for the day") << "1390/11/x"
                                        << "" << kDate;
    QTest::newRow("empty day") << "1390/11/"
                               << "" << kDate;
    QTest::newRow("extra part") << "1390/1/5/7"
                                << "" << kDate;
    QTest::newRow("text after the day") << "1390/11/04x"
                                        << "" << kDate;
    QTest::newRow("gregorian year") << "2012/3/20"
                                    << "" << kYear;
    QTest::newRow("three-digit year") << "139/1/1"
                                      << "" << kYear;
    QTest::newRow("year before the range") << "1299/12/29"
                                           << "" << kYear;
    QTest::newRow("year after the range") << "1500/1/1"
                                          << "" << kYear;
    QTest::newRow("five-digit year") << "13900/1/1"
                                     << "" << kYear;
    QTest::newRow("signed year") << "-90/1/1"
                                 << "" << kYear;
    QTest::newRow("no slash") << "13900101"
                              << "" << kYear;
    QTest::newRow("letters only") << "abc"
                                  << "" << kYear;
    QTest::newRow("persian digits") << "۱۳۹۰/۱/۵"
                                    << "" << kYear;
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestSolarCalendar::checkDate()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QFETCH(QString, message);
    RecordingMessages messages;
    const SolarCalendar calendar(&messages, 1405);
    QString date = text;
    QCOMPARE(calendar.CheckDate(date), !normalised.isEmpty());
    QCOMPARE(date, normalised.isEmpty() ? text : normalised);
    QCOMPARE(messages.errors, message.isEmpty() ? QStringList() : QStringList{message});
    if (!normalised.isEmpty())
        QCOMPARE(date.size(), 10);
}

void TestSolarCalendar::strTo10CharFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("five characters") << "5/1/5"
                                     << "1405/01/05"
                                     << "";
    QTest::newRow("four characters") << "5/15"
                                     << "" << kLength;
    QTest::newRow("refused date") << "1390/13/1"
                                  << "" << kMonth;
    QTest::newRow("full date") << "1390/11/04"
                               << "1390/11/04"
                               << "";
}

void TestSolarCalendar::strTo10CharFormat()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(QString, message);
    RecordingMessages messages;
    const SolarCalendar calendar(&messages, 1405);
    QCOMPARE(calendar.StrTo10CharFormat(text), result);
    QCOMPARE(messages.errors, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestSolarCalendar::daysBetween_data()
{
    QTest::addColumn<QString>("date1");
    QTest::addColumn<QString>("date2");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("messages");
    QTest::newRow("a common year") << "1390/01/01"
                                   << "1389/01/01" << 365 << 0;
    QTest::newRow("a leap year") << "1392/01/01"
                                 << "1391/01/01" << 366 << 0;
    QTest::newRow("over a common new year") << "1391/01/01"
                                            << "1390/12/29" << 1 << 0;
    QTest::newRow("over a leap new year") << "1392/01/01"
                                          << "1391/12/29" << 2 << 0;
    QTest::newRow("the day before") << "1390/01/01"
                                    << "1390/01/02" << -1 << 0;
    QTest::newRow("from the weekday base") << "1390/11/04"
                                           << "1381/09/23" << 3328 << 0;
    QTest::newRow("equal dates") << "1390/11/04"
                                 << "1390/11/04" << 0 << 0;
    QTest::newRow("short forms") << "90/11/4"
                                 << "1390/11/03" << 1 << 0;
    QTest::newRow("across the centuries") << "1400/01/01"
                                          << "1399/12/30" << 1 << 0;
    QTest::newRow("the whole range") << "1499/12/29"
                                     << "1300/01/01" << 200 * 365 + 49 - 1 << 0;
    QTest::newRow("first date refused") << "1390/13/01"
                                        << "1390/01/01" << 0 << 1;
    QTest::newRow("second date refused") << "1390/01/01"
                                         << "1390/12/30" << 0 << 1;
}

void TestSolarCalendar::daysBetween()
{
    QFETCH(QString, date1);
    QFETCH(QString, date2);
    QFETCH(int, days);
    QFETCH(int, messages);
    RecordingMessages recorded;
    const SolarCalendar calendar(&recorded, 1405);
    const std::optional<int> result = calendar.daysBetween(date1, date2);
    // A refused date gives no count at all, so that it is never taken for one day back.
    QCOMPARE(result.has_value(), messages == 0);
    if (result)
        QCOMPARE(*result, days);
    QCOMPARE(recorded.errors.size(), messages);
}

void TestSolarCalendar::whatDayIsIt_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("the weekday base") << "1381/09/23"
                                      << "شنبه";
    QTest::newRow("1399/12/30") << "1399/12/30"
                                << "شنبه";
    QTest::newRow("1390/11/04") << "1390/11/04"
                                << "سه شنبه";
    QTest::newRow("1391/01/01") << "1391/01/01"
                                << "سه شنبه";
    QTest::newRow("1390/01/01") << "1390/01/01"
                                << "دوشنبه";
    QTest::newRow("1399/01/01") << "1399/01/01"
                                << "آدينه";
    QTest::newRow("1383/01/01") << "1383/01/01"
                                << "شنبه";
    QTest::newRow("1375/01/01") << "1375/01/01"
                                << "چهارشنبه";
    QTest::newRow("1405/09/21") << "1405/09/21"
                                << "شنبه";
    QTest::newRow("1300/01/01") << "1300/01/01"
                                << "دوشنبه";
    QTest::newRow("refused date is a Saturday") << "1390/13/01"
                                                << "شنبه";
}

void TestSolarCalendar::whatDayIsIt()
{
    QFETCH(QString, date);
    QFETCH(QString, weekday);
    const SolarCalendar calendar(nullptr, 1405);
    QCOMPARE(calendar.WhatDayIsIt(date), weekday);
}

void TestSolarCalendar::intersect_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    const QStringList a{"1390/01/01", "1390/01/31"};
    const QStringList b{"1390/01/15", "1390/02/10"};
    QTest::newRow("overlap") << (a + b) << 16 << "1390/01/15"
                             << "1390/01/31";
    QTest::newRow("overlap, first range reversed")
        << QStringList{a[1], a[0], b[0], b[1]} << 16 << "1390/01/15"
        << "1390/01/31";
    QTest::newRow("overlap, both reversed") << QStringList{a[1], a[0], b[1], b[0]} << 16 << "1390/01/15"
                                            << "1390/01/31";
    QTest::newRow("overlap, ranges swapped") << (b + a) << 16 << "1390/01/15"
                                             << "1390/01/31";
    QTest::newRow("apart") << QStringList{"1390/01/01", "1390/01/10", "1390/02/01", "1390/02/10"} << 0
                           << "1390/02/01"
                           << "1390/02/01";
    QTest::newRow("one common day") << QStringList{"1390/01/01", "1390/01/10", "1390/01/10", "1390/01/20"}
                                    << 0 << "1390/01/10"
                                    << "1390/01/10";
    QTest::newRow("across a leap year end")
        << QStringList{"1391/12/01", "1392/01/10", "1391/12/29", "1392/02/01"} << 11 << "1391/12/29"
        << "1392/01/10";
}

void TestSolarCalendar::intersect()
{
    QFETCH(QStringList, dates);
    QFETCH(int, days);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const SolarCalendar calendar(nullptr, 1405);
    QString date5 = "unchanged";
    QString date6 = "unchanged";
    QCOMPARE(calendar.Intersect(dates[0], dates[1], dates[2], dates[3], date5, date6), days);
    QCOMPARE(date5, start);
    QCOMPARE(date6, end);

    // A refused input answers -1 and writes neither output.
    RecordingMessages messages;
    const SolarCalendar strict(&messages, 1405);
    QString out5 = "unchanged";
    QString out6 = "unchanged";
    QCOMPARE(strict.Intersect(dates[0], dates[1], "1390/13/01", dates[3], out5, out6), -1);
    QCOMPARE(out5, QString("unchanged"));
    QCOMPARE(out6, QString("unchanged"));
    QCOMPARE(messages.errors, QStringList{kMonth});
}

void TestSolarCalendar::workDays_data()
{
    QTest::addColumn<QString>("date1");
    QTest::addColumn<QString>("date2");
    QTest::addColumn<QStringList>("offDays");
    QTest::addColumn<int>("days");
    const QStringList offDays{"1390/01/01", "1390/01/13", "1390/02/01"};
    QTest::newRow("later date first") << "1390/01/31"
                                      << "1390/01/01" << offDays << 28;
    QTest::newRow("earlier date first") << "1390/01/01"
                                        << "1390/01/31" << offDays << -32;
    QTest::newRow("one day off") << "1390/01/13"
                                 << "1390/01/13" << offDays << -1;
    QTest::newRow("entries that are no dates count nothing")
        << "1390/01/31"
        << "1390/01/01" << QStringList{"1390/01/13", "junk", "1390/1/5", "1390/13/40", ""} << 29;
    QTest::newRow("refused date") << "1390/01/31"
                                  << "1390/00/01" << offDays << -1;
}

void TestSolarCalendar::workDays()
{
    QFETCH(QString, date1);
    QFETCH(QString, date2);
    QFETCH(QStringList, offDays);
    QFETCH(int, days);
    const SolarCalendar calendar(nullptr, 1405);
    QCOMPARE(calendar.WorkDays(date1, date2, offDays), days);
}

void TestSolarCalendar::windows1256_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("lost");
    const auto hex = [](const char *digits) { return QByteArray::fromHex(digits); };
    QTest::newRow("ascii date") << "1390/11/04" << QByteArray("1390/11/04") << "1390/11/04"
                                << "";
    QTest::newRow("persian yeh as arabic yeh") << "ی" << QByteArray("\xED") << "ي"
                                               << "";
    QTest::newRow("keheh kept") << "ک" << QByteArray("\x98") << "ک"
                                << "";
    QTest::newRow("arabic kaf") << "ك" << QByteArray("\xDF") << "ك"
                                << "";
    QTest::newRow("persian digits as ascii") << "۰۱۴۹" << QByteArray("0149") << "0149"
                                             << "";
    QTest::newRow("arabic-indic digits as ascii") << "٠٣٤٩" << QByteArray("0349") << "0349"
                                                  << "";
    QTest::newRow("heh with yeh above as heh") << "خانۀ" << hex("ce c7 e4 e5") << "خانه"
                                               << "";
    QTest::newRow("rial sign as the word") << "۵۰﷼" << hex("35 30 d1 ed c7 e1") << "50ريال"
                                           << "";
    QTest::newRow("decimal separator") << "۲٫۵" << QByteArray("2.5") << "2.5"
                                       << "";
    QTest::newRow("thousands separator") << "۱٬۰۰۰" << QByteArray("1,000") << "1,000"
                                         << "";
    QTest::newRow("arabic percent sign") << "۹٪" << QByteArray("9%") << "9%"
                                         << "";
    QTest::newRow("arabic star") << "٭" << QByteArray("*") << "*"
                                 << "";
    QTest::newRow("alef wasla") << "ٱ" << QByteArray("\xC7") << "ا"
                                << "";
    QTest::newRow("alef and hamza above join") << "ا\u0654" << QByteArray("\xC3") << "أ"
                                               << "";
    QTest::newRow("alef and hamza below join") << "ا\u0655" << QByteArray("\xC5") << "إ"
                                               << "";
    QTest::newRow("alef and madda join") << "ا\u0653" << QByteArray("\xC2") << "آ"
                                         << "";
    QTest::newRow("waw and hamza above join") << "و\u0654" << QByteArray("\xC4") << "ؤ"
                                              << "";
    QTest::newRow("persian yeh and hamza above join") << "ی\u0654" << QByteArray("\xC6") << "ئ"
                                                      << "";
    QTest::newRow("hamza above after heh left out") << "خانه\u0654" << hex("ce c7 e4 e5") << "خانه"
                                                    << "";
    QTest::newRow("hamza with no letter before left out") << "\u0654ب" << QByteArray("\xC8") << "ب"
                                                          << "";
    QTest::newRow("mark after an unmappable character not joined") << "☺\u0654" << QByteArray("?") << "?"
                                                                   << "☺";
    QTest::newRow("latin letter and acute accent join") << "e\u0301" << QByteArray("\xE9") << "é"
                                                        << "";
    QTest::newRow("accent that makes no letter of the code page") << "a\u0308" << QByteArray("a?") << "a?"
                                                                  << "\u0308";
    QTest::newRow("lam-alef ligature") << "\uFEFB" << hex("e1 c7") << "لا"
                                       << "";
    QTest::newRow("final alef form") << "\uFE8E" << QByteArray("\xC7") << "ا"
                                     << "";
    QTest::newRow("final persian yeh form") << "\uFBFD" << QByteArray("\xED") << "ي"
                                            << "";
    QTest::newRow("allah ligature") << "\uFDF2" << hex("c7 e1 e1 e5") << "الله"
                                    << "";
    QTest::newRow("presentation form whose letters do not fit") << "\uFB2E" << QByteArray("?") << "?"
                                                                << "\uFB2E";
    QTest::newRow("narrow no-break space") << "a\u202Fb"
                                           << QByteArray("a\xA0"
                                                         "b")
                                           << "a\u00A0b"
                                           << "";
    QTest::newRow("thin space") << "a\u2009b" << QByteArray("a b") << "a b"
                                << "";
    QTest::newRow("zero width space and word joiner") << "a\u200B\u2060b" << QByteArray("ab") << "ab"
                                                      << "";
    QTest::newRow("byte-order mark") << "\uFEFFab" << QByteArray("ab") << "ab"
                                     << "";
    QTest::newRow("zero width non-joiner kept") << "می\u200Cروم" << hex("e3 ed 9d d1 e6 e3") << "مي\u200Cروم"
                                                << "";
    QTest::newRow("hyphens") << "\u2010\u2011\u2012" << QByteArray("---") << "---"
                             << "";
    QTest::newRow("minus sign") << "\u22125" << QByteArray("-5") << "-5"
                                << "";
    QTest::newRow("horizontal bar as em dash") << "\u2015" << QByteArray("\x97") << "\u2014"
                                               << "";
    QTest::newRow("reversed quotation marks") << "\u201Bx\u201F" << QByteArray("\x91x\x93") << "\u2018x\u201C"
                                              << "";
    QTest::newRow("primes") << "2\u2032 3\u2033" << QByteArray("2' 3\"") << "2' 3\""
                            << "";
    QTest::newRow("unmappable becomes ?") << "中€" << QByteArray("?\x80") << "?€"
                                          << "中";
    QTest::newRow("emoji is one ?") << "a😀b" << QByteArray("a?b") << "a?b"
                                    << "😀";
    QTest::newRow("each lost character reported once") << "☺x☺中☺" << QByteArray("?x???") << "?x???"
                                                       << "☺中";
    QTest::newRow("substitute control kept")
        << QString(QChar(0x1A)) << QByteArray("\x1A") << QString(QChar(0x1A)) << "";
}

void TestSolarCalendar::windows1256()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, back);
    QFETCH(QString, lost);
    QCOMPARE(Windows1256::encode(text), bytes);
    QCOMPARE(Windows1256::decode(bytes), back);
    QCOMPARE(Windows1256::roundTrip(text), back);
    QCOMPARE(Windows1256::unmappable(text), lost);
}

void TestSolarCalendar::windows1256Capacity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lost");
    const QByteArray rial = QByteArray::fromHex("d1edc7e1");
    QTest::newRow("cut after the last whole character") << "abcdef" << 4 << QByteArray("abcd") << "";
    QTest::newRow("rial sign that fits") << "ab﷼" << 6 << "ab" + rial << "";
    QTest::newRow("rial sign not cut in two") << "ab﷼c" << 5 << QByteArray("ab") << "";
    QTest::newRow("a joining mark needs no room") << "با\u0654" << 2 << QByteArray("\xC8\xC3") << "";
    QTest::newRow("lost within the field") << "ab☺c" << 3 << QByteArray("ab?") << "☺";
    QTest::newRow("cut off, not lost") << "abc☺" << 3 << QByteArray("abc") << "";
    QTest::newRow("no room at all") << "☺" << 0 << QByteArray() << "";
}

void TestSolarCalendar::windows1256Capacity()
{
    QFETCH(QString, text);
    QFETCH(int, capacity);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lost);
    QCOMPARE(Windows1256::encode(text, capacity), bytes);
    QCOMPARE(Windows1256::unmappable(text, capacity), lost);
}

void TestSolarCalendar::listedCharacters_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("shown");
    QTest::newRow("visible characters quoted") << "☺😀"
                                               << "«☺»، «😀»";
    QTest::newRow("invisible ones by their code") << "\u0308\u2028\u0001x"
                                                  << "U+0308، U+2028، U+0001، «x»";
    QTest::newRow("codes beyond four digits") << QString::fromUcs4(U"\U000E0001") << "U+E0001";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestSolarCalendar::listedCharacters()
{
    QFETCH(QString, characters);
    QFETCH(QString, shown);
    QCOMPARE(Windows1256::listed(characters), shown);
}

QTEST_APPLESS_MAIN(TestSolarCalendar)
#include "tst_solarcalendar.moc"
