#pragma once

#include <QString>

// Persian forms for what is shown and printed, while files keep the code page's letters.
namespace PersianText {

// Arabic yeh and kaf, as invoice files hold them, in their Persian forms (ی, ک).
QString withPersianLetters(QString text);
// ASCII digits as Persian ones, with the Persian thousands and decimal separators.
QString withPersianDigits(QString text);
// The digits of a text in Persian ones where they stand among Persian words: «پلاک 12» reads
// «پلاک ۱۲», with Persian separators between digits. Digits that belong to text in another
// script keep their form: those touching its letters («A4», «MP3») and those whose nearest
// letters on the line are all of it («Item 12»).
QString withPersianDigitsInText(QString text);
// Persian and Arabic-Indic digits as ASCII ones, as figures are stored and counted.
QString withAsciiDigits(QString text);
// A figure (see isFigure) as every screen and page shows it: in Persian digits when the
// setting asks for them, otherwise in ASCII digits, whichever digits it was typed or stored
// with. Other text is returned as it is. The one rule for the digits of figures.
QString shownFigure(const QString &text, bool persianDigits);
// A path set inside Persian text as one left-to-right run: isolated from the text around
// it, and with a left-to-right mark after each separator so that Persian folder names keep
// their order.
QString displayPath(const QString &path);
// A name or other free text set inside right-to-left text (a table cell, a list) as a run of
// its own, in the direction of its first letter: «50% off shop» reads as typed. Only for
// showing; what is stored stays as typed.
QString isolated(const QString &text);
// Amounts, counts and dates: digits with separators, a sign, a slash or an exponent, and
// nothing else.
bool isFigure(const QString &text);

} // namespace PersianText
