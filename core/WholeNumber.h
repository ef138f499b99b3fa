#pragma once

#include <optional>
#include <QString>

// Whole numbers as the invoice, the goods file and the settings hold them.
namespace WholeNumber {

// The value of leading blanks, an optional sign and ASCII digits, nothing else, in the
// signed 32-bit range; empty for any other text.
std::optional<qint32> read(const QString &text);
// The same in the signed 64-bit range (the stock the database keeps).
std::optional<qint64> readWide(const QString &text);

} // namespace WholeNumber
