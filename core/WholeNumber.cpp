#include "core/WholeNumber.h"

namespace WholeNumber {

namespace {

// Leading blanks, an optional sign and ASCII digits, with a magnitude up to limit + 1 for a
// negative number and limit for a positive one.
std::optional<qint64> readWithin(const QString &text, quint64 limit)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return std::nullopt;
    quint64 value = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (!(c.unicode() >= u'0' && c.unicode() <= u'9'))
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - '0');
        if (value > (limit + 1 - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative)
        return value == limit + 1 ? -qint64(limit) - 1 : -qint64(value);
    if (value > limit)
        return std::nullopt;
    return qint64(value);
}

} // namespace

std::optional<qint32> read(const QString &text)
{
    const auto value = readWithin(text, 2147483647ULL);
    return value ? std::optional<qint32>(qint32(*value)) : std::nullopt;
}

std::optional<qint64> readWide(const QString &text)
{
    return readWithin(text, 9223372036854775807ULL);
}

} // namespace WholeNumber
