/*
 * Checks the solar calendar's conversions and its date-text helpers against tables built in this
 * file alone. Leap years come from kLeapYears, and each year's first day is found by adding 365 or
 * 366 days to 21 March 1921, so results are checked against arithmetic that shares nothing with
 * the calendar's own data. Each data-driven slot pairs a _data table with a body that fetches one
 * row at a time. The text helpers run on a SolarCalendar given a RecordingMessages sink, so each
 * refusal's message can be compared, or given no sink where only the answer matters. The second
 * constructor argument is 1405 throughout, and the short-year rows are worked out against it.
 */
#include "calendar/SolarCalendar.h"
#include "support/RecordingMessages.h"

#include <QTest>

namespace {

// The leap years of the official calendar over the whole range.
const QList<int> kLeapYears{1300, 1304, 1309, 1313, 1317, 1321, 1325, 1329, 1333, 1337, 1342, 1346, 1350,
                            1354, 1358, 1362, 1366, 1370, 1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403,
                            1408, 1412, 1416, 1420, 1424, 1428, 1432, 1436, 1441, 1445, 1449, 1453, 1457,
                            1461, 1465, 1469, 1474, 1478, 1482, 1486, 1490, 1494, 1498};

// Messages the calendar is expected to record on refusal, compared whole against
// RecordingMessages::errors, so a single changed character fails the test.
const QString kYear = ".سال اشتباه وارد شده است";
const QString kMonth = ".ماه اشتباه وارد شده است";
const QString kDate = ".تاريخ اشتباه وارد شده است";
const QString kEsfand = ".ماه اسفند فقط در سالهاي كبيسه 30 روزه است";
const QString kDay = ".روز اشتباه وارد شده است";
// Recorded by StrTo10CharFormat for the four-character row, where five characters are still
// accepted.
const QString kLength = ".طول رشته بايد حداقل برابر 6 باشد";

} // namespace

// Qt Test runs each private slot once per row added by its matching _data slot.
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
};

void TestSolarCalendar::leapYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    // One row per year over the whole range, named by the year so that a failure points straight
    // at it.
    for (int year = SolarCalendar::FirstYear; year <= SolarCalendar::LastYear; ++year)
        QTest::addRow("%d", year) << year << kLeapYears.contains(year);
}

void TestSolarCalendar::leapYears()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    // The leap answer and Esfand's length must agree: 30 days in a leap year, 29 otherwise.
    QCOMPARE(SolarCalendar::isLeapYear(year), leap);
    QCOMPARE(SolarCalendar::monthLength(year, 12), leap ? 30 : 29);
}

void TestSolarCalendar::twoDigitYears_data()
{
    QTest::addColumn<int>("sal");
    QTest::addColumn<bool>("leap");
    // Short years are read as 1300 plus the value, so 0 stands for the leap year 1300 and 99 for
    // 1399.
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
    // Both forms must give the same answer, for example 75 and 1375 are both leap.
    QCOMPARE(SolarCalendar::isLeapYear(1300 + sal), leap);
}

void TestSolarCalendar::nowruz_data()
{
    // Each 1 Farvardin counted on from 21 March 1921 with the leap years above, independently
    // of the calendar's own tables.
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("gregorian");
    QDate nowruz(1921, 3, 21);
    // The row is added before the date is advanced, so each row holds that year's own first day.
    // For example 1300 gets 21 March 1921, and 1301 gets 22 March 1922, because 1300 is leap and
    // adds 366 days.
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
    // Keeps the independent table honest: a missing or extra leap year would push the first day
    // out of 20–22 March within a few years.
    QVERIFY(gregorian.day() >= 20 && gregorian.day() <= 22);
    const QString expected = QString::number(year) + "/01/01";
    QCOMPARE(SolarCalendar::ToFarsiDate(gregorian), expected);
    // The string form is built without zero padding, for example "1921/3/21", so the text overload
    // is tested on unpadded input too.
    QCOMPARE(SolarCalendar::ToFarsiDate(gregorian.toString("yyyy/M/d")), expected);
    // TDateParts is ordered day, month, year.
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
    // 1395 is leap, so 20 March 2017 is still Esfand 30 and not the next new year.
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
    // 1383 starts on 20 March because 1382's year was counted from an earlier start; compare the
    // 2005 row, where leap 1383 ends on 12/30.
    QTest::newRow("20 March 2004") << "2004/3/20"
                                   << "1383/01/01";
    QTest::newRow("20 March 2005") << "2005/3/20"
                                   << "1383/12/30";
    QTest::newRow("12 December 2026") << "2026/12/12"
                                      << "1405/09/21";
    // Zero-padded Gregorian text is accepted as well as bare numbers.
    QTest::newRow("leading zeros") << "2026/03/05"
                                   << "1404/12/14";
    QTest::newRow("first day of the range") << "1921/3/21"
                                            << "1300/01/01";
    // The first and last Gregorian days that map into the calendar's range; the error rows take
    // the day before and the day after.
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
    // One day before the first day of the range.
    QTest::newRow("before the range") << "1921/3/20";
    // One day after the last day of the range.
    QTest::newRow("after the range") << "2121/3/21";
    QTest::newRow("not a number") << "x/1/1";
    QTest::newRow("no such month") << "2012/13/1";
    // 2011 is not a Gregorian leap year, so 29 February does not exist.
    QTest::newRow("no such day") << "2011/2/29";
    QTest::newRow("missing part") << "2012/1";
    QTest::newRow("empty") << "";
}

void TestSolarCalendar::conversionErrors()
{
    QFETCH(QString, gregorian);
    // Each bad input must throw DateConversionError rather than return an empty or partial string.
    QVERIFY_THROWS_EXCEPTION(DateConversionError, SolarCalendar::ToFarsiDate(gregorian));
}

void TestSolarCalendar::roundTripsEveryDay_data()
{
    QTest::addColumn<int>("year");
    // Years at both ends of the range, on either side of 1400 and around leap years, including the
    // last leap year 1498 and the common last year 1499.
    for (int year : {1300, 1375, 1383, 1399, 1400, 1403, 1405, 1498, 1499})
        QTest::addRow("%d", year) << year;
}

void TestSolarCalendar::roundTripsEveryDay()
{
    QFETCH(int, year);
    // The weekday lookup needs an instance; no message sink is given because only valid dates are
    // used here.
    const SolarCalendar calendar(nullptr, 1405);
    QDate previous;
    int days = 0;
    for (int month = 1; month <= 12; ++month) {
        // monthLength bounds the inner loop, so Esfand gets 30 days only in leap years, and the
        // final count below checks that total.
        for (int day = 1; day <= SolarCalendar::monthLength(year, month); ++day) {
            const TDateParts parts{day, month, year};
            const QDate gregorian = SolarCalendar::ToGregorian(parts);
            QVERIFY(gregorian.isValid());
            if (previous.isValid())
                QCOMPARE(previous.daysTo(gregorian), 1);
            previous = gregorian;
            const QString text = SolarCalendar::PartsToText(parts);
            QCOMPARE(SolarCalendar::ToFarsiDate(gregorian), text);
            // dayNumber and fromDayNumber must be inverses on every day of the year.
            QCOMPARE(SolarCalendar::fromDayNumber(SolarCalendar::dayNumber(parts)), parts);
            // Weekdays follow the Gregorian ones: Saturday is 0, Friday 6.
            QCOMPARE(calendar.WeekDayIndex(text), (gregorian.dayOfWeek() + 1) % 7);
            ++days;
        }
    }
    // 366 days for a year in the leap table, 365 otherwise.
    QCOMPARE(days, kLeapYears.contains(year) ? 366 : 365);
}

void TestSolarCalendar::checkDate_data()
{
    QTest::addColumn<QString>("text");
    // A non-empty value is the text CheckDate must leave in the string; an empty one means the
    // date is refused and the text stays as given.
    QTest::addColumn<QString>("normalised"); // empty: refused
    QTest::addColumn<QString>("message");

    QTest::newRow("two-digit year") << "90/1/5"
                                    << "1390/01/05"
                                    << "";
    // With 1405 as the second constructor argument, short years up to 55 land in the 1400s and 56
    // and above in the 1300s, as the next rows show.
    QTest::newRow("one-digit year near today") << "5/1/5"
                                               << "1405/01/05"
                                               << "";
    QTest::newRow("55 is 1455") << "55/1/1"
                                << "1455/01/01"
                                << "";
    QTest::newRow("56 is 1356") << "56/1/1"
                                << "1356/01/01"
                                << "";
    // 00 maps to 1400 here, although isLeapYear(0) in twoDigitYears is checked against 1300.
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
    // 1391 and 1383 are in the leap table, so Esfand 30 is allowed; 1390 and 1382 are not, so the
    // same day is refused with kEsfand.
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
    // The first six months have 31 days, so day 31 is accepted in month 6 and refused in month 7.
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
    // A sign is not accepted in a month or day, even a plus.
    QTest::newRow("signed month") << "1390/+1/5"
                                  << "" << kMonth;
    QTest::newRow("signed day") << "1390/1/-5"
                                << "" << kDay;
    QTest::newRow("plus-signed day") << "1390/1/+5"
                                     << "" << kDay;
    // Non-numeric or surplus parts after a valid year and month get the general date message, not
    // the day or month message.
    QTest::newRow("letter for the day") << "1390/11/x"
                                        << "" << kDate;
    QTest::newRow("empty day") << "1390/11/"
                               << "" << kDate;
    QTest::newRow("extra part") << "1390/1/5/7"
                                << "" << kDate;
    QTest::newRow("text after the day") << "1390/11/04x"
                                        << "" << kDate;
    // Years outside the range, or not written as one, two or four ASCII digits, are refused with
    // kYear, and so is text with no slash at all.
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
    // Empty text is refused without any recorded message.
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
    // CheckDate edits its argument in place and returns whether the date was accepted.
    QCOMPARE(calendar.CheckDate(date), !normalised.isEmpty());
    QCOMPARE(date, normalised.isEmpty() ? text : normalised);
    // Exactly one message on refusal and none on success, except the empty row, which records
    // nothing.
    QCOMPARE(messages.errors, message.isEmpty() ? QStringList() : QStringList{message});
    if (!normalised.isEmpty())
        QCOMPARE(date.size(), 10);
}

void TestSolarCalendar::strTo10CharFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    // The same short-year rules as CheckDate apply; the result is the normalised text, or empty on
    // refusal.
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
    // The input is passed by value here, unlike CheckDate, and the answer is returned.
    QCOMPARE(calendar.StrTo10CharFormat(text), result);
    QCOMPARE(messages.errors, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestSolarCalendar::daysBetween_data()
{
    QTest::addColumn<QString>("date1");
    QTest::addColumn<QString>("date2");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("messages");
    // date1 minus date2 in days, so a later first date gives a positive count.
    QTest::newRow("a common year") << "1390/01/01"
                                   << "1389/01/01" << 365 << 0;
    QTest::newRow("a leap year") << "1392/01/01"
                                 << "1391/01/01" << 366 << 0;
    QTest::newRow("over a common new year") << "1391/01/01"
                                            << "1390/12/29" << 1 << 0;
    // 1391 is leap, so from 1391/12/29 to 1392/01/01 is 12/30 plus one more day, 2 days.
    QTest::newRow("over a leap new year") << "1392/01/01"
                                          << "1391/12/29" << 2 << 0;
    QTest::newRow("the day before") << "1390/01/01"
                                    << "1390/01/02" << -1 << 0;
    // 1381/09/23 is the weekday base used by whatDayIsIt_data.
    QTest::newRow("from the weekday base") << "1390/11/04"
                                           << "1381/09/23" << 3328 << 0;
    QTest::newRow("equal dates") << "1390/11/04"
                                 << "1390/11/04" << 0 << 0;
    // Short and padded forms are normalised first, so "90/11/4" is 1390/11/04, one day after
    // 1390/11/03.
    QTest::newRow("short forms") << "90/11/4"
                                 << "1390/11/03" << 1 << 0;
    QTest::newRow("across the centuries") << "1400/01/01"
                                          << "1399/12/30" << 1 << 0;
    // 200 years of 365 days plus 49 leap days gives 73049 days in the range; the first to the last
    // day is one fewer, 73048.
    QTest::newRow("the whole range") << "1499/12/29"
                                     << "1300/01/01" << 200 * 365 + 49 - 1 << 0;
    QTest::newRow("first date refused") << "1390/13/01"
                                        << "1390/01/01" << 0 << 1;
    // 1390 is common, so its 12/30 is refused.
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
    // The count is compared only when one was given.
    if (result)
        QCOMPARE(*result, days);
    // Each refused date records exactly one message.
    QCOMPARE(recorded.errors.size(), messages);
}

void TestSolarCalendar::whatDayIsIt_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("weekday");
    // The expected names are compared as exact strings, so spelling and spacing must match the
    // calendar's output.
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
    // A refused date gets no error from WhatDayIsIt; it answers with the same name as the base
    // date in the first row.
    QTest::newRow("refused date is a Saturday") << "1390/13/01"
                                                << "شنبه";
}

void TestSolarCalendar::whatDayIsIt()
{
    QFETCH(QString, date);
    QFETCH(QString, weekday);
    // No sink is given, so a refused date here records nothing that could be checked.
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
    // The overlap is 1390/01/15 to 1390/01/31, and the count is end minus start: 31 - 15 = 16.
    QTest::newRow("overlap") << (a + b) << 16 << "1390/01/15"
                             << "1390/01/31";
    // Reversing either range's ends, or swapping the two ranges, must not change the answer.
    QTest::newRow("overlap, first range reversed")
        << QStringList{a[1], a[0], b[0], b[1]} << 16 << "1390/01/15"
        << "1390/01/31";
    QTest::newRow("overlap, both reversed") << QStringList{a[1], a[0], b[1], b[0]} << 16 << "1390/01/15"
                                            << "1390/01/31";
    QTest::newRow("overlap, ranges swapped") << (b + a) << 16 << "1390/01/15"
                                             << "1390/01/31";
    // Ranges that do not meet give 0, and both outputs are set to the later range's start.
    QTest::newRow("apart") << QStringList{"1390/01/01", "1390/01/10", "1390/02/01", "1390/02/10"} << 0
                           << "1390/02/01"
                           << "1390/02/01";
    // Ranges that share only an end day give 0, with both outputs on that day.
    QTest::newRow("one common day") << QStringList{"1390/01/01", "1390/01/10", "1390/01/10", "1390/01/20"}
                                    << 0 << "1390/01/10"
                                    << "1390/01/10";
    // 1391 has Esfand 30, so 1391/12/29 to 1392/01/10 is 1 day to 12/30, 1 more to 01/01 and 9
    // more to 01/10: 11.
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
    // Seeded with a marker so that the refused case below can prove the outputs are left
    // untouched.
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
    // The third date has month 13, so the refusal message must be kMonth.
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
    // Only the first two fall between 1390/01/01 and 1390/01/31; 1390/02/01 lies outside every
    // row's pair.
    const QStringList offDays{"1390/01/01", "1390/01/13", "1390/02/01"};
    // The day difference minus the off days between the two dates, ends included: 30 - 2 = 28.
    QTest::newRow("later date first") << "1390/01/31"
                                      << "1390/01/01" << offDays << 28;
    // With the earlier date first the difference is -30, and the off days are still subtracted:
    // -30 - 2 = -32.
    QTest::newRow("earlier date first") << "1390/01/01"
                                        << "1390/01/31" << offDays << -32;
    // Equal dates give 0 days, and the off day on that date still counts: 0 - 1 = -1.
    QTest::newRow("one day off") << "1390/01/13"
                                 << "1390/01/13" << offDays << -1;
    // Only the exact ten-character "1390/01/13" counts, so 30 - 1 = 29; the unpadded "1390/1/5"
    // counts nothing though its day lies in the span.
    QTest::newRow("entries that are no dates count nothing")
        << "1390/01/31"
        << "1390/01/01" << QStringList{"1390/01/13", "junk", "1390/1/5", "1390/13/40", ""} << 29;
    // Month 00 is refused and the answer is -1.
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

// No QApplication is created; the calendar tests need no event loop.
QTEST_APPLESS_MAIN(TestSolarCalendar)
#include "tst_solarcalendar.moc"
