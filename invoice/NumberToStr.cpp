#include "invoice/NumberToStr.h"

#include <array>

// The word tables. Their words keep the Arabic letter forms yeh (U+064A) and kaf (U+0643), and
// every word that can be followed by another ends in the joiner " و". The units word for two
// is stored with one waw too many: as the last word of its group it always loses one waw.

namespace {

using Row = std::array<const char16_t *, 10>;

constexpr Row kHundreds{u"",        u"يكصد و", u"دويست و", u"سيصد و",  u"چهارصد و",
                        u"پانصد و", u"ششصد و", u"هفتصد و", u"هشتصد و", u"نهصد و"};
constexpr Row kTens{u"",        u"",      u"بيست و",  u"سي و",    u"چهل و",
                    u"پنجاه و", u"شصت و", u"هفتاد و", u"هشتاد و", u"نود و"};
constexpr Row kUnits{u"", u"يك", u"دوو", u"سه", u"چهار", u"پنج", u"شش", u"هفت", u"هشت", u"نه"};
constexpr Row kTeens{u"ده",     u"يازده",  u"دوازده", u"سيزده", u"چهارده",
                     u"پانزده", u"شانزده", u"هفده",   u"هجده",  u"نوزده"};
// Index 4 - groups + k for group k of the amount; the rightmost group takes the empty word.
// Trillions (the first entry) reach amounts of 13 to 15 digits.
constexpr std::array<const char16_t *, 5> kScale{u"\u062A\u0631\u064A\u0644\u064A\u0648\u0646 \u0648",
                                                 u"ميليارد و", u"ميليون و", u"هزار و", u""};

constexpr QChar kWaw(0x0648);

QString word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The value of a text of ASCII digits; anything else is a conversion error.
int digitsValue(const QString &text)
{
    if (text.isEmpty())
        throw NumberConversionError(text);
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw NumberConversionError(text);
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Removes leading and trailing blanks and control characters (codes below 33).
QString trimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() < 33)
        ++first;
    while (last > first && text.at(last - 1).unicode() < 33)
        --last;
    return text.mid(first, last - first);
}

QString oneGroup(const QString &group)
{
    QString words;
    words += word(kHundreds.at(digitsValue(group.mid(0, 1)))) + QLatin1Char(' ');
    if (group.at(1) == QLatin1Char('1')) {
        words += word(kTeens.at(digitsValue(group.mid(1, 2)) - 10)) + QLatin1Char(' ');
    } else {
        words += word(kTens.at(digitsValue(group.mid(1, 1)))) + QLatin1Char(' ');
        words += word(kUnits.at(digitsValue(group.mid(2, 1)))) + QLatin1Char(' ');
    }
    words = trimmed(words);
    if (!words.isEmpty() && words.back() == kWaw)
        words.chop(1);
    return words + QLatin1Char(' ');
}

} // namespace

NumberConversionError::NumberConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString()),
      m_text(text)
{
}

QString NumberToStr(const QString &digits)
{
    if (digits.isEmpty())
        return {};
    QString input = digits;
    if (input.size() % 3 == 1)
        input.prepend(QStringLiteral("00"));
    else if (input.size() % 3 == 2)
        input.prepend(QLatin1Char('0'));
    const qsizetype groups = input.size() / 3;
    if (groups == 1)
        return oneGroup(input);
    if (groups > qsizetype(kScale.size()))
        throw NumberConversionError(digits);

    QString words;
    for (qsizetype k = 1; k <= groups; ++k) {
        const QString group = oneGroup(input.mid((k - 1) * 3, 3));
        if (trimmed(group).isEmpty())
            continue;
        words += group + word(kScale.at(kScale.size() - 1 - groups + k)) + QLatin1Char(' ');
    }
    words = trimmed(words);
    // Drops the joiner of a scale word that ends the text; a final "two" keeps its waw.
    if (input.back() != QLatin1Char('2') && !words.isEmpty() && words.back() == kWaw)
        words.chop(1);
    return words;
}
