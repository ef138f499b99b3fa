#pragma once

#include <optional>
#include <QString>

// The zoom steps and the zoom list of the preview page.
namespace Zoom {

constexpr double Minimum = 0.25;
constexpr double Maximum = 4.0;

// One step in: the factor cut to a whole percent plus 10 %, below 400 % only.
double stepIn(double factor);
// One step out: the factor cut to a whole percent less 10 %, above 25 % only; never below 25 %.
double stepOut(double factor);
// The list's text for a factor: the whole percent and " %".
QString listText(double factor);
// The factor a list text asks for: its first three characters, trimmed, as a whole percent.
// Empty when they are not a whole number.
std::optional<double> fromListText(const QString &text);

} // namespace Zoom
