#include "report/Zoom.h"

#include <cmath>

namespace Zoom {

namespace {

// The whole percent of a factor. A percent read from the list comes back from percent / 100
// a hair below itself (0.29 * 100 is 28.999...), so that hair does not cut it down.
double wholePercent(double factor)
{
    return std::floor(factor * 100 + 1e-9);
}

} // namespace

double stepIn(double factor)
{
    if (factor >= Maximum)
        return factor;
    return wholePercent(factor) / 100 + 0.1;
}

double stepOut(double factor)
{
    if (factor <= Minimum)
        return factor;
    return std::max(Minimum, wholePercent(factor) / 100 - 0.1);
}

QString listText(double factor)
{
    return QString::number(qint64(wholePercent(factor))) + QStringLiteral(" %");
}

std::optional<double> fromListText(const QString &text)
{
    QString part = text.left(3);
    qsizetype first = 0;
    qsizetype last = part.size();
    while (first < last && part.at(first).unicode() < 33)
        ++first;
    while (last > first && part.at(last - 1).unicode() < 33)
        --last;
    part = part.mid(first, last - first);
    bool ok = false;
    const int percent = part.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return percent / 100.0;
}

} // namespace Zoom
