#include "Windows1256.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Windows1256 {

namespace {

// The nearest character of the code page for ones a Persian keyboard types but the code
// page lacks; 0 where there is none.
char32_t bestFit(char32_t c)
{
    if (c == 0x06CC)  // Persian yeh
        return 0x064A;
    if (c >= 0x06F0 && c <= 0x06F9)  // Persian digits
        return U'0' + (c - 0x06F0);
    if (c >= 0x0660 && c <= 0x0669)  // Arabic-Indic digits
        return U'0' + (c - 0x0660);
    return 0;
}

} // namespace

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("windows-1256");
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t original : text.toUcs4()) {
        const char32_t fitted = bestFit(original);
        const char32_t c = fitted ? fitted : original;
        const QByteArray one = encoder.isValid() ? QByteArray(encoder.encode(QString::fromUcs4(&c, 1))) : QByteArray();
        // The encoder puts its substitute byte (0x1A) for what the code page lacks.
        if (one.size() != 1 || (one.at(0) == '\x1A' && c != 0x1A))
            bytes += '?';
        else
            bytes += one;
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1256");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QString roundTrip(const QString &text)
{
    return decode(encode(text));
}

} // namespace Windows1256
