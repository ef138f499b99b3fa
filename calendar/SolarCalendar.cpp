/*
 * Converts dates between this solar calendar and QDate, and checks dates as users type them. Every
 * conversion goes through a day number counted from the first day of FirstYear. That number comes
 * from a table of year starts built once and is tied to QDate through firstJulianDay. CheckDate
 * reads typed text, reports the first problem through the UserMessages given (if any) and rewrites
 * the text as YYYY/MM/DD. daysBetween, WeekDayIndex, Intersect and WorkDays run it first and then
 * read dates at fixed positions. Two-digit years are placed by a reference year set at
 * construction.
 */
#include "calendar/SolarCalendar.h"

#include "core/UserMessages.h"

#include <QRegularExpression>

namespace {

const QString kYearMessage = QStringLiteral(".سال اشتباه وارد شده است");
const QString kMonthMessage = QStringLiteral(".ماه اشتباه وارد شده است");
const QString kDateMessage = QStringLiteral(".تاريخ اشتباه وارد شده است");
const QString kEsfandMessage = QStringLiteral(".ماه اسفند فقط در سالهاي كبيسه 30 روزه است");
const QString kDayMessage = QStringLiteral(".روز اشتباه وارد شده است");
const QString kLengthMessage = QStringLiteral(".طول رشته بايد حداقل برابر 6 باشد");

constexpr int kYears = SolarCalendar::LastYear - SolarCalendar::FirstYear + 1;

// First day number of each year of the range, and of the year after it.
const std::array<int, kYears + 1> &yearStarts()
{
    // Built once on first use: entry 0 is day 0, and each next entry adds 365, or 366 for a leap
    // year, so the last entry is the number of days in the range.
    static const std::array<int, kYears + 1> starts = [] {
        std::array<int, kYears + 1> table{};
        for (int i = 0; i < kYears; ++i)
            table[i + 1] = table[i] + 365 + (SolarCalendar::isLeapYear(SolarCalendar::FirstYear + i) ? 1 : 0);
        return table;
    }();
    return starts;
}

// 1300/01/01 is 21 March 1921.
qint64 firstJulianDay()
{
    return QDate(1921, 3, 21).toJulianDay();
}

// A part of ASCII digits only (no sign, no blank), and its value.
bool digitsValue(const QString &part, int &value)
{
    // At most nine digits, so the value stays below the int limit.
    if (part.isEmpty() || part.size() > 9)
        return false;
    value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

// A part that converts to an integer, sign allowed, as a typed number would.
bool signedValue(const QString &part, int &value)
{
    QString digits = part;
    bool negative = false;
    // One leading sign is allowed: '-7' gives -7, while '--7' fails.
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    if (!digitsValue(digits, value))
        return false;
    if (negative)
        value = -value;
    return true;
}

} // namespace

// Esfand's 29 gains a day in leap years through monthLength; dayNumber and fromDayNumber never
// read the Esfand entry.
const std::array<int, 12> SolarCalendar::MonthDays{31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};

const QStringList &SolarCalendar::WeekDayNames()
{
    static const QStringList names{QStringLiteral("شنبه"),     QStringLiteral("يكشنبه"),
                                   QStringLiteral("دوشنبه"),   QStringLiteral("سه شنبه"),
                                   QStringLiteral("چهارشنبه"), QStringLiteral("پنج شنبه"),
                                   QStringLiteral("آدينه")};
    return names;
}

const QStringList &SolarCalendar::MonthNames()
{
    static const QStringList names{
        QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تير"),     QStringLiteral("مرداد"),    QStringLiteral("شهريور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دي"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند")};
    return names;
}

DateConversionError::DateConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(text).toStdString())
{
}

// A reference year of 0 takes the year of today's date from the clock.
SolarCalendar::SolarCalendar(UserMessages *messages, int referenceYear)
    : m_messages(messages),
      m_referenceYear(referenceYear ? referenceYear : TextToParts(todayFromClock()).year)
{
}

bool SolarCalendar::isLeapYear(int givenYear)
{
    // Years under 100 are read as 13xx. The double modulo keeps r in 0 to 32 for any sign: 1403
    // gives r = 7 (leap), 1404 gives 32.
    const int year = givenYear < 100 ? 1300 + givenYear : givenYear;
    // 8 leap years in every 33; over 1300-1499 this is the official calendar.
    const int r = ((25 * year + 11) % 33 + 33) % 33;
    return r < 8;
}

int SolarCalendar::monthLength(int year, int month)
{
    // Any month outside 1 to 12 has length 0, so inRange rejects it.
    if (month < 1 || month > 12)
        return 0;
    return MonthDays[month - 1] + (month == 12 && isLeapYear(year) ? 1 : 0);
}

bool SolarCalendar::inRange(const TDateParts &parts)
{
    return parts.year >= FirstYear && parts.year <= LastYear && parts.month >= 1 && parts.month <= 12 &&
           parts.day >= 1 && parts.day <= monthLength(parts.year, parts.month);
}

// Expects parts that pass inRange. The fifth day of month 2 is the year's start plus 31 plus 4.
int SolarCalendar::dayNumber(const TDateParts &parts)
{
    int days = yearStarts()[parts.year - FirstYear];
    for (int month = 1; month < parts.month; ++month)
        days += MonthDays[month - 1];
    return days + parts.day - 1;
}

TDateParts SolarCalendar::fromDayNumber(int day)
{
    const auto &starts = yearStarts();
    int index = 0;
    // Finds the last year starting on or before day; the index stops at the last year, so days
    // beyond the range fall into it.
    while (index + 1 < kYears && starts[index + 1] <= day)
        ++index;
    TDateParts parts{1, 1, FirstYear + index};
    int rest = day - starts[index];
    // Month 12 takes whatever is left: in a leap year rest 365 passes the 336 days of eleven
    // months and gives day 30 of Esfand.
    while (parts.month < 12 && rest >= MonthDays[parts.month - 1]) {
        rest -= MonthDays[parts.month - 1];
        ++parts.month;
    }
    parts.day = rest + 1;
    return parts;
}

int SolarCalendar::daysInRange()
{
    return yearStarts()[kYears];
}

QString SolarCalendar::ToFarsiDate(const QDate &date)
{
    if (!date.isValid())
        throw DateConversionError(date.toString(Qt::ISODate));
    const qint64 day = date.toJulianDay() - firstJulianDay();
    if (day < 0 || day >= daysInRange())
        throw DateConversionError(date.toString(Qt::ISODate));
    return PartsToText(fromDayNumber(int(day)));
}

QString SolarCalendar::ToFarsiDate(const QString &eng_date)
{
    // Gregorian text as year/month/day. Each part may carry a sign, and QDate then decides whether
    // the date exists.
    const QStringList parts = eng_date.split(QLatin1Char('/'));
    int year = 0;
    int month = 0;
    int day = 0;
    if (parts.size() != 3 || !signedValue(parts.at(0), year) || !signedValue(parts.at(1), month) ||
        !signedValue(parts.at(2), day))
        throw DateConversionError(eng_date);
    const QDate date(year, month, day);
    if (!date.isValid())
        throw DateConversionError(eng_date);
    return ToFarsiDate(date);
}

QDate SolarCalendar::ToGregorian(const TDateParts &parts)
{
    if (!inRange(parts))
        return {};
    return QDate::fromJulianDay(firstJulianDay() + dayNumber(parts));
}

QString SolarCalendar::todayFromClock(const QDate &clock)
{
    // A clock before the range gives its first day and one after gives its last, so a date always
    // comes back.
    const qint64 day = clock.toJulianDay() - firstJulianDay();
    if (day < 0)
        return PartsToText({1, 1, FirstYear});
    if (day >= daysInRange())
        return PartsToText(fromDayNumber(daysInRange() - 1));
    return PartsToText(fromDayNumber(int(day)));
}

QString SolarCalendar::TwoDigits(int value)
{
    const QString text = QString::number(value);
    // Pads single digits only: 5 gives 05, and longer texts stay as they are.
    return text.size() == 2 ? text : QLatin1Char('0') + text;
}

QString SolarCalendar::PartsToText(const TDateParts &parts)
{
    return QString::number(parts.year) + QLatin1Char('/') + TwoDigits(parts.month) + QLatin1Char('/') +
           TwoDigits(parts.day);
}

// Does no checking: '1403/1/5' reads the month as 0, so callers pass texts that CheckDate has
// normalised.
TDateParts SolarCalendar::TextToParts(const QString &text)
{
    // Fixed positions of a normalised text: YYYY/MM/DD.
    return TDateParts{text.mid(8, 2).toInt(), text.mid(5, 2).toInt(), text.mid(0, 4).toInt()};
}

bool SolarCalendar::fail(const QString &message) const
{
    // Reports only when a message sink was given, and always returns false, so a check can end
    // with return fail(...).
    if (m_messages)
        m_messages->showError(message);
    return false;
}

bool SolarCalendar::CheckYearPart(const QString &part, int &year) const
{
    int value = 0;
    if (!digitsValue(part, value))
        return fail(kYearMessage);
    if (part.size() <= 2) {
        // A short year is read in the century that puts it nearest to the reference year;
        // halfway goes to the later one.
        year = 0;
        // With reference year 1404, '03' gives 1403 rather than 1303. A candidate outside the
        // range is skipped; if both are, year stays 0 and fails the check below.
        for (const int candidate : {1300 + value, 1400 + value}) {
            if (candidate < FirstYear || candidate > LastYear)
                continue;
            if (year == 0 || qAbs(candidate - m_referenceYear) <= qAbs(year - m_referenceYear))
                year = candidate;
        }
    } else if (part.size() == 4) {
        year = value;
    } else {
        return fail(kYearMessage);
    }
    if (year < FirstYear || year > LastYear)
        return fail(kYearMessage);
    return true;
}

bool SolarCalendar::CheckDate(QString &date) const
{
    if (date.isEmpty())
        return false;
    // With no slash the year part is empty and fails as a year; with no second slash the month
    // part is empty and fails as a month.
    const qsizetype firstSlash = date.indexOf(QLatin1Char('/'));
    const QString yearPart = firstSlash < 0 ? QString() : date.left(firstSlash);
    int year = 0;
    if (!CheckYearPart(yearPart, year))
        return false;

    const QString rest = date.mid(firstSlash + 1);
    const qsizetype secondSlash = rest.indexOf(QLatin1Char('/'));
    const QString monthPart = secondSlash < 0 ? QString() : rest.left(secondSlash);
    int month = 0;
    if (!digitsValue(monthPart, month) || month < 1 || month > 12)
        return fail(kMonthMessage);

    const QString dayPart = rest.mid(secondSlash + 1);
    int day = 0;
    // A day that is no number gives the date message, while a signed one such as '+5' parses and
    // then gets the day message.
    if (!signedValue(dayPart, day))
        return fail(kDateMessage);
    if (dayPart.front() == QLatin1Char('+') || dayPart.front() == QLatin1Char('-'))
        return fail(kDayMessage);
    // Checked before the general day bound, so 30 Esfand of a common year gets its own message.
    if (month == 12 && day == 30 && !isLeapYear(year))
        return fail(kEsfandMessage);
    if (day < 1 || (month <= 6 && day > 31) || (month > 6 && day > 30))
        return fail(kDayMessage);
    // Rewrites the caller's text in normal form: with reference year 1404, '3/1/5' becomes
    // '1403/01/05'.
    date = PartsToText({day, month, year});
    return true;
}

QString SolarCalendar::StrTo10CharFormat(const QString &text) const
{
    // Texts shorter than five characters are refused before any parsing; a failed check returns an
    // empty text.
    if (text.size() < 5) {
        fail(kLengthMessage);
        return {};
    }
    QString date = text;
    return CheckDate(date) ? date : QString();
}

std::optional<int> SolarCalendar::daysBetween(const QString &later, const QString &earlier) const
{
    QString first = later;
    QString second = earlier;
    if (!CheckDate(first) || !CheckDate(second))
        return std::nullopt;
    // Positive when the first date is later: 1404/01/01 against 1403/12/30 gives 1, since 1403 is
    // a leap year.
    return dayNumber(TextToParts(first)) - dayNumber(TextToParts(second));
}

int SolarCalendar::WeekDayIndex(const QString &text) const
{
    QString date = text;
    if (!CheckDate(date))
        return 0;
    // Counts days from WeekDayBase. In C++ % keeps the sign, so -1 is moved to 6. A text that
    // fails the check gives index 0, the same as the base day.
    const int days = dayNumber(TextToParts(date)) - dayNumber(TextToParts(WeekDayBase()));
    const int index = days % 7;
    return index < 0 ? index + 7 : index;
}

QString SolarCalendar::WhatDayIsIt(const QString &date) const
{
    return WeekDayNames().at(WeekDayIndex(date));
}

int SolarCalendar::Intersect(const QString &firstStart, const QString &firstEnd, const QString &secondStart,
                             const QString &secondEnd, QString &overlapStart, QString &overlapEnd) const
{
    QString texts[4] = {firstStart, firstEnd, secondStart, secondEnd};
    for (QString &text : texts) {
        if (!CheckDate(text))
            return -1;
    }
    TDateParts p1 = TextToParts(texts[0]);
    TDateParts p2 = TextToParts(texts[1]);
    TDateParts p3 = TextToParts(texts[2]);
    TDateParts p4 = TextToParts(texts[3]);
    // Each range is put in order, and the overlap runs from the later start to the earlier end.
    // Without overlap the end is set to the start, so the result is 0, as for a one-day overlap.
    // -1 means a text failed the check.
    if (p1 > p2)
        std::swap(p1, p2);
    if (p3 > p4)
        std::swap(p3, p4);
    TDateParts end = p2 > p4 ? p4 : p2;
    const TDateParts start = p1 > p3 ? p1 : p3;
    if (start > end)
        end = start;
    overlapStart = PartsToText(start);
    overlapEnd = PartsToText(end);
    return dayNumber(end) - dayNumber(start);
}

int SolarCalendar::WorkDays(const QString &later, const QString &earlier, const QStringList &offDays) const
{
    QString first = later;
    QString second = earlier;
    if (!CheckDate(first) || !CheckDate(second))
        return -1;
    const TDateParts a = TextToParts(first);
    const TDateParts b = TextToParts(second);
    // Off days are counted between the two dates, both ends included, whatever their order, and an
    // entry given twice counts twice. 1404/01/10 against 1404/01/01, with off days 1404/01/01 and
    // 1404/01/05, gives 9 - 2 = 7.
    const int low = std::min(dayNumber(a), dayNumber(b));
    const int high = std::max(dayNumber(a), dayNumber(b));
    // Entries read at the fixed positions; one that is no date of the range counts nothing.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    int count = 0;
    for (const QString &entry : offDays) {
        if (!shape.match(entry).hasMatch())
            continue;
        const TDateParts x = TextToParts(entry);
        if (!inRange(x))
            continue;
        const int day = dayNumber(x);
        if (day >= low && day <= high)
            ++count;
    }
    return dayNumber(a) - dayNumber(b) - count;
}
