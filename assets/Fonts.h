#pragma once

#include <QStringList>

namespace Fonts {

// Loads the bundled fonts and, where Tahoma or Arial is not installed, lets the bundled
// Persian font stand in for it, so screens and printed pages look the same everywhere.
// Returns the families that now stand in for missing ones.
QStringList install();

// The family that draws text asked for in the given family on this machine.
QString resolvedFamily(const QString &family);

} // namespace Fonts
