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
        if (code >= '0' && code <= '9')
            c = QChar(0x06F0 + (code - '0'));
        else if (code == ',')
            c = QChar(0x066C);
        else if (code == '.')
            c = QChar(0x066B);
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
    if (text.isEmpty())
        return text;
    return QChar(0x2068) /* first strong isolate */ + text + QChar(0x2069) /* pop directional isolate */;
}

bool isFigure(const QString &text)
{
    static const QRegularExpression figure(QStringLiteral(
        "^\\s*[-+]?[0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}][0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669},./\\x{066B}\\x{066C}]*"
        "([eE][-+]?[0-9]+)?\\s*$"));
    return figure.match(text).hasMatch();
}

} // namespace PersianText
