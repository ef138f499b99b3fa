// Any text as a typed date.
#include "calendar/SolarCalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const SolarCalendar calendar(nullptr, 1405);
    QString date = text;
    if (calendar.CheckDate(date)) {
        // Whatever is accepted is a ten-character date of the range that reads back the same.
        if (date.size() != 10 || !SolarCalendar::inRange(SolarCalendar::TextToParts(date)))
            __builtin_trap();
        QString again = date;
        if (!calendar.CheckDate(again) || again != date)
            __builtin_trap();
        (void)calendar.WhatDayIsIt(date);
        (void)calendar.daysBetween(date, QStringLiteral("1300/01/01"));
    }
    (void)calendar.StrTo10CharFormat(text);
    return 0;
}
