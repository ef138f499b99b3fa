#include "core/Windows1256.h"

#include <array>
#include <optional>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringList>
#include <string_view>

namespace Windows1256 {

namespace {

// What is written for characters the code page lacks, every replacement made of characters
// it holds. A range and a replacement of the same length go character by character (the
// digits); otherwise every character of the range becomes the whole replacement, and an
// empty one leaves the character out.
struct BestFit
{
    char32_t first;
    char32_t last;
    std::u16string_view to;
};

constexpr BestFit kBestFit[] = {
    // What a Persian keyboard types.
    {0x06CC, 0x06CC, u"\u064A"},                   // Persian yeh: Arabic yeh
    {0x06F0, 0x06F9, u"0123456789"},               // Persian digits
    {0x0660, 0x0669, u"0123456789"},               // Arabic-Indic digits
    {0x06C0, 0x06C0, u"\u0647"},                   // heh with yeh above (ezafe): heh, as many write it anyway
    {0x066B, 0x066B, u"."},                        // Arabic decimal separator
    {0x066C, 0x066C, u","},                        // Arabic thousands separator
    {0x066A, 0x066A, u"%"},                        // Arabic percent sign
    {0x066D, 0x066D, u"*"},                        // Arabic five-pointed star, the Arabic asterisk
    {0xFDFC, 0xFDFC, u"\u0631\u064A\u0627\u0644"}, // rial sign: the word, with Arabic yeh
    {0x0671, 0x0671, u"\u0627"},                   // alef wasla: alef
    // Madda above, hamza above and below that made no letter of the code page with the
    // letter before them (alef, waw and yeh do): the letter stays without the mark.
    {0x0653, 0x0655, u""},
    // Spaces, dashes and quotes of word processors and web pages.
    {0x2000, 0x200A, u" "},      // typographic spaces of fixed widths
    {0x202F, 0x202F, u"\u00A0"}, // narrow no-break space: no-break space
    {0x200B, 0x200B, u""},       // zero width space: shows nothing
    {0x2060, 0x2060, u""},       // word joiner: shows nothing
    {0xFEFF, 0xFEFF, u""},       // zero width no-break space, a pasted byte-order mark
    {0x2010, 0x2012, u"-"},      // hyphen, non-breaking hyphen, figure dash
    {0x2212, 0x2212, u"-"},      // minus sign
    {0x2015, 0x2015, u"\u2014"}, // horizontal bar: em dash
    {0x201B, 0x201B, u"\u2018"}, // reversed single quotation mark
    {0x201F, 0x201F, u"\u201C"}, // reversed double quotation mark
    {0x2032, 0x2032, u"'"},      // prime (feet, minutes)
    {0x2033, 0x2033, u"\""},     // double prime (inches, seconds)
};

// Presentation forms (ligatures, the contextual shapes of Arabic letters) are written as
// their compatibility decomposition when every character of it fits.
bool isPresentationForm(char32_t c)
{
    return (c >= 0xFB00 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

struct CodePage
{
    QHash<char32_t, char> byteOf;
    std::array<char32_t, 256> charOf{};
};

// Built from the decoder, so that writing is reading's inverse.
const CodePage &codePage()
{
    static const CodePage page = [] {
        CodePage result;
        for (int value = 0; value < 256; ++value) {
            const char byte = char(value);
            const QList<uint> decoded = decode(QByteArray(&byte, 1)).toUcs4();
            if (decoded.size() != 1)
                continue;
            result.charOf[size_t(value)] = decoded.first();
            result.byteOf.insert(decoded.first(), byte);
        }
        return result;
    }();
    return page;
}

// The bytes of a character the code page holds or the best-fit table replaces.
bool fit(char32_t c, QByteArray &bytes)
{
    const CodePage &page = codePage();
    if (const auto direct = page.byteOf.constFind(c); direct != page.byteOf.cend()) {
        bytes += *direct;
        return true;
    }
    for (const BestFit &entry : kBestFit) {
        if (c < entry.first || c > entry.last)
            continue;
        const size_t count = size_t(entry.last - entry.first) + 1;
        const std::u16string_view to =
            entry.to.size() == count ? entry.to.substr(size_t(c - entry.first), 1) : entry.to;
        for (const char16_t replacement : to) {
            const auto byte = page.byteOf.constFind(replacement);
            if (byte == page.byteOf.cend())
                return false;
            bytes += *byte;
        }
        return true;
    }
    return false;
}

bool fitDecomposed(char32_t c, QByteArray &bytes)
{
    if (!isPresentationForm(c))
        return false;
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
    QByteArray result;
    for (const char32_t part : decomposed.toUcs4()) {
        if (part == c || !fit(part, result))
            return false;
    }
    bytes += result;
    return true;
}

// The code page's letter for a letter followed by a combining mark (alef and hamza above:
// alef with hamza above), if it has one.
std::optional<char> joined(char letter, char32_t mark)
{
    const CodePage &page = codePage();
    const char32_t pair[2] = {page.charOf[static_cast<unsigned char>(letter)], mark};
    const QList<uint> composed = QString::fromUcs4(pair, 2).normalized(QString::NormalizationForm_C).toUcs4();
    if (composed.size() != 1)
        return std::nullopt;
    const auto byte = page.byteOf.constFind(composed.first());
    if (byte == page.byteOf.cend())
        return std::nullopt;
    return *byte;
}

struct Encoded
{
    QByteArray bytes;
    QString unmappable;
};

Encoded convert(const QString &text, qsizetype capacity)
{
    Encoded result;
    result.bytes.reserve(capacity >= 0 ? qMin(text.size(), capacity) : text.size());
    // The last byte written is the previous character's, a letter a mark may join.
    bool afterLetter = false;
    for (const char32_t c : text.toUcs4()) {
        if (afterLetter && isMark(c) && !codePage().byteOf.contains(c)) {
            if (const auto letter = joined(result.bytes.back(), c)) {
                result.bytes.back() = *letter;
                continue;
            }
        }
        QByteArray bytes;
        const bool fits = fit(c, bytes) || fitDecomposed(c, bytes);
        if (!fits)
            bytes = "?";
        if (capacity >= 0 && result.bytes.size() + bytes.size() > capacity)
            break;
        result.bytes += bytes;
        afterLetter = fits && !bytes.isEmpty();
        if (!fits) {
            const QString character = QString::fromUcs4(&c, 1);
            if (!result.unmappable.contains(character))
                result.unmappable += character;
        }
    }
    return result;
}

} // namespace

QByteArray encode(const QString &text, qsizetype capacity)
{
    return convert(text, capacity).bytes;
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

QString unmappable(const QString &text, qsizetype capacity)
{
    return convert(text, capacity).unmappable;
}

QString listed(const QString &characters)
{
    QStringList shown;
    for (const char32_t c : characters.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool invisible = isMark(c) || category == QChar::Separator_Space ||
                               category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
                               category == QChar::Other_Control || category == QChar::Other_Format ||
                               category == QChar::Other_Surrogate || category == QChar::Other_PrivateUse ||
                               category == QChar::Other_NotAssigned;
        if (invisible) {
            const QString code = QString::number(uint(c), 16).toUpper();
            shown.append(QStringLiteral("U+") + code.rightJustified(4, u'0'));
        } else {
            shown.append(QStringLiteral("«%1»").arg(QString::fromUcs4(&c, 1)));
        }
    }
    return shown.join(QStringLiteral("، "));
}

} // namespace Windows1256
