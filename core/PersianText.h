#pragma once

#include <QString>

// Persian forms for what is shown and printed, while files keep the code page's letters.
namespace PersianText {

// Arabic yeh and kaf, as invoice files hold them, in their Persian forms (ی, ک).
QString withPersianLetters(QString text);
// ASCII digits as Persian ones, with the Persian thousands and decimal separators.
QString withPersianDigits(QString text);
// Amounts, counts and dates: digits with separators, a sign, a slash or an exponent, and
// nothing else.
bool isFigure(const QString &text);

} // namespace PersianText
