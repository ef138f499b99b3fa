/*
 * Converts between the letter and digit forms that files store and the Persian forms shown on
 * screen, and wraps paths and free text in Unicode direction controls. withPersianDigitsInText
 * scans for ASCII digit runs. It measures each run with digitRunEnd and converts it unless
 * belongsToOtherScript, using scriptOf and nearestLetter, ties it to letters of a non-Arabic
 * script. shownFigure asks isFigure before choosing a digit form, so only whole figures change.
 */
#include "core/PersianText.h"

#include <QRegularExpression>

namespace PersianText {

QString withPersianLetters(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() == 0x064A)
            c = QChar(0x06CC);
        else if (c.unicode() == 0x0643)
            c = QChar(0x06A9);
    }
    return text;
}

QString withPersianDigits(QString text)
{
    for (QChar &c : text) {
        const ushort code = c.unicode();
        // The offset from '0' indexes the Persian digit block: '7' becomes U+06F0 + 7, which is
        // U+06F7. Every replacement is one character for one, so the length is kept.
        if (code >= '0' && code <= '9')
            c = QChar(0x06F0 + (code - '0'));
        else if (code == ',')
            c = QChar(0x066C);
        else if (code == '.')
            c = QChar(0x066B);
    }
    return text;
}

namespace {

enum class Script { None, Arabic, Other };

Script scriptOf(QChar c)
{
    if (!c.isLetter())
        return Script::None;
    return c.script() == QChar::Script_Arabic ? Script::Arabic : Script::Other;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The script of the nearest letter from a position on, walking by step, on the same line.
Script nearestLetter(const QString &text, qsizetype from, int step)
{
    // With from at -1 (a run at the start of the text) or at size (a run at the end), the bounds
    // stop the loop at once and None is returned.
    for (qsizetype i = from; i >= 0 && i < text.size(); i += step) {
        const QChar c = text.at(i);
        // A line break ends the search, so a letter on a neighbouring line never decides how the
        // digits look.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        if (const Script script = scriptOf(c); script != Script::None)
            return script;
    }
    return Script::None;
}

// The end of the digit run starting at from: digits, with a separator only between two digits.
qsizetype digitRunEnd(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (isAsciiDigit(c)) {
            ++end;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('/')) &&
                   end + 1 < text.size() && isAsciiDigit(text.at(end + 1))) {
            // A separator is taken only together with the digit after it: in "12,5" the run is
            // four characters, while in "12." the run ends before the dot, which stays as typed.
            end += 2;
        } else {
            break;
        }
    }
    return end;
}

bool belongsToOtherScript(const QString &text, qsizetype start, qsizetype end)
{
    // A non-Arabic letter directly beside the run decides at once, whatever the rest of the line
    // holds: in "A4" the 4 keeps its form even inside Persian text.
    const bool touching = (start > 0 && scriptOf(text.at(start - 1)) == Script::Other) ||
                          (end < text.size() && scriptOf(text.at(end)) == Script::Other);
    if (touching)
        return true;
    const Script before = nearestLetter(text, start - 1, -1);
    const Script after = nearestLetter(text, end, 1);
    // For "Item 12", before is Other and after is None, so the digits stay ASCII. With no letters
    // on the line both sides are None and the digits become Persian. An Arabic-script letter on
    // either side always converts them.
    return before != Script::Arabic && after != Script::Arabic &&
           (before == Script::Other || after == Script::Other);
}

} // namespace

QString withPersianDigitsInText(QString text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isAsciiDigit(text.at(i))) {
            ++i;
            continue;
        }
        const qsizetype end = digitRunEnd(text, i);
        // The converted run has the same length, so end still points just past it after the
        // replace.
        if (!belongsToOtherScript(text, i, end))
            text.replace(i, end - i, withPersianDigits(text.mid(i, end - i)));
        // The run holds at least the digit at i, so i always moves forward, whether or not the run
        // was converted.
        i = end;
    }
    return text;
}

QString withAsciiDigits(QString text)
{
    for (QChar &c : text) {
        const ushort code = c.unicode();
        if (code >= 0x06F0 && code <= 0x06F9)
            c = QChar(u'0' + (code - 0x06F0));
        else if (code >= 0x0660 && code <= 0x0669)
            c = QChar(u'0' + (code - 0x0660));
    }
    return text;
}

QString shownFigure(const QString &text, bool persianDigits)
{
    if (!isFigure(text))
        return text;
    return persianDigits ? withPersianDigits(text) : withAsciiDigits(text);
}

QString displayPath(const QString &path)
{
    QString shown;
    shown.reserve(path.size() + 8);
    shown += QChar(0x2066); // left-to-right isolate
    for (const QChar c : path) {
        shown += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            shown += QChar(0x200E); // left-to-right mark
    }
    shown += QChar(0x2069); // pop directional isolate
    return shown;
}

QString isolated(const QString &text)
{
    // Empty text gets no marks, so an empty cell does not fill up with invisible characters.
    if (text.isEmpty())
        return text;
    return QChar(0x2068) /* first strong isolate */ + text + QChar(0x2069) /* pop directional isolate */;
}

bool isFigure(const QString &text)
{
    // The expression is compiled once. It requires one digit first, after an optional sign. Then
    // digits and separators may follow, ASCII or Arabic. The exponent takes ASCII digits only, and
    // surrounding blanks are allowed.
    static const QRegularExpression figure(QStringLiteral(
        "^\\s*[-+]?[0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}][0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669},./\\x{066B}\\x{066C}]*"
        "([eE][-+]?[0-9]+)?\\s*$"));
    return figure.match(text).hasMatch();
}

} // namespace PersianText
