#include "core/WholeNumber.h"

namespace WholeNumber {

std::optional<qint32> read(const QString &text)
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
    qint64 value = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (!(c.unicode() >= u'0' && c.unicode() <= u'9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        return qint32(-value);
    if (value > 2147483647LL)
        return std::nullopt;
    return qint32(value);
}

} // namespace WholeNumber
