#include "report/Zoom.h"

#include <cmath>

namespace Zoom {

double stepIn(double factor)
{
    if (factor >= Maximum)
        return factor;
    return std::floor(factor * 100) / 100 + 0.1;
}

double stepOut(double factor)
{
    if (factor <= Minimum)
        return factor;
    return std::max(Minimum, std::floor(factor * 100) / 100 - 0.1);
}

QString listText(double factor)
{
    return QString::number(qint64(std::floor(factor * 100))) + QStringLiteral(" %");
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
