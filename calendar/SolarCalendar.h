#pragma once

#include <array>
#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <tuple>

class UserMessages;

// A date of the Solar Hijri calendar as day, month and full year.
struct TDateParts
{
    int day = 0;
    int month = 0;
    int year = 0;
    bool operator==(const TDateParts &) const = default;
    // Earlier dates first: by year, then month, then day.
    bool operator<(const TDateParts &other) const
    {
        return std::tie(year, month, day) < std::tie(other.year, other.month, other.day);
    }
    bool operator>(const TDateParts &other) const { return other < *this; }
};

// Raised when a Gregorian date text does not convert: not numbers, no such day, or a day
// outside the calendar's range.
class DateConversionError : public std::runtime_error
{
public:
    explicit DateConversionError(const QString &text);
};

// Solar Hijri date arithmetic for the years 1300 to 1499 (21 March 1921 to 20 March 2121).
// Dates are ten-character texts YYYY/MM/DD. Every count of days goes through one day number
// (days since 1300/01/01), so conversion, differences and weekdays cannot disagree. The
// operations that validate a typed date show their message through the message interface
// and then report failure.
class SolarCalendar
{
public:
    static constexpr int FirstYear = 1300;
    static constexpr int LastYear = 1499;
    static const std::array<int, 12> MonthDays; // Esfand's leap day is not in the table
    static const QStringList &WeekDayNames();
    static const QStringList &MonthNames();
    static QString WeekDayBase() { return QStringLiteral("1381/09/23"); }

    // referenceYear: the year two-digit years are read near; 0 takes today's year.
    explicit SolarCalendar(UserMessages *messages = nullptr, int referenceYear = 0);

    int referenceYear() const { return m_referenceYear; }
    void setReferenceYear(int year) { m_referenceYear = year; }

    // A year below 100 means 1300 + year.
    static bool isLeapYear(int year);
    static int monthLength(int year, int month);
    static bool inRange(const TDateParts &parts);
    // Days since 1300/01/01; the parts must be a valid date of the range.
    static int dayNumber(const TDateParts &parts);
    static TDateParts fromDayNumber(int day);
    static int daysInRange();

    // Gregorian year/month/day text, or a date, to the Solar date string.
    static QString ToFarsiDate(const QString &eng_date);
    static QString ToFarsiDate(const QDate &date);
    static QDate ToGregorian(const TDateParts &parts);
    // Today's Solar date string from the clock; the nearest end of the range outside it.
    static QString todayFromClock(const QDate &clock = QDate::currentDate());

    static QString TwoDigits(int value);
    static QString PartsToText(const TDateParts &parts);
    static TDateParts TextToParts(const QString &text);

    bool CheckDate(QString &date) const;
    QString StrTo10CharFormat(const QString &text) const;
    // later minus earlier in days; nothing when either is not a date (the user is told why).
    std::optional<int> daysBetween(const QString &later, const QString &earlier) const;
    int WeekDayIndex(const QString &date) const;
    QString WhatDayIsIt(const QString &date) const;
    // The days two ranges share, their first and last shared day in overlapStart and
    // overlapEnd; -1 when a bound is not a date.
    int Intersect(const QString &firstStart, const QString &firstEnd, const QString &secondStart,
                  const QString &secondEnd, QString &overlapStart, QString &overlapEnd) const;
    int WorkDays(const QString &later, const QString &earlier, const QStringList &offDays) const;

private:
    bool fail(const QString &message) const;
    bool CheckYearPart(const QString &part, int &year) const;

    UserMessages *m_messages;
    int m_referenceYear;
};
