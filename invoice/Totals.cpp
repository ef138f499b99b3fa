/*
 * Reads, sums and prints the invoice's amounts. lenientValue reads a cell text the way the footer
 * sums accept it, and columnSum and calculate add those values as doubles. formatGeneral writes
 * sums back as plain text, and formatThousands writes a fixed-point amount of kScale units per
 * whole unit as grouped whole units. calculate ties these together: it fills in the row totals,
 * the footer texts, the final amount after discount and costs, its figures and words, and the
 * caption.
 */
#include "invoice/Totals.h"

#include "core/PersianText.h"
#include "core/WholeNumber.h"
#include "invoice/NumberToStr.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Totals {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A canonical number text (ASCII, "." as decimal point) is a valid decimal floating-point
// number: sign, digits with an optional point (at least one digit), optional exponent.
bool isValidNumber(const std::string &text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    // A sign or a point alone is not a number: "+", "." and "-." all fail here.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponent = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return false;
    }
    return i == text.size();
}

bool startsWithAt(const QString &text, qsizetype at, const QString &part)
{
    return !part.isEmpty() && QStringView(text).mid(at).startsWith(part);
}

} // namespace

bool IsIntText(const QString &text)
{
    return WholeNumber::read(text).has_value();
}

std::optional<long double> lenientValue(const QString &text, const QLocale &locale)
{
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();

    // Leading characters that cannot begin a number are dropped while two or more remain;
    // a dropped "-" or enclosing parentheses make the value negative.
    // Digits of any script can begin and make up a number here; only ASCII ones make it valid.
    bool foreignDigit = false;
    // For example, take "(1,250)" with "," as the group separator. The parentheses mark it
    // negative, "(" is dropped below, the digits and the group are read, and ")" ends the read, so
    // the value is -1250.
    const bool parenthesised =
        text.size() >= 2 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'));
    bool negative = parenthesised;
    qsizetype start = 0;
    // The last character is never dropped, so a lone "x" reaches the read, gives an empty number
    // and counts as 0.
    while (text.size() - start >= 2) {
        const QChar c = text.at(start);
        if (c.isDigit() || c == QLatin1Char('e') || c == QLatin1Char('E') ||
            startsWithAt(text, start, group) || startsWithAt(text, start, decimal))
            break;
        if (c == QLatin1Char('-'))
            negative = true;
        ++start;
    }

    std::string number;
    // The read stops at the first character that is none of these, so trailing text after the
    // number is ignored.
    for (qsizetype i = start; i < text.size();) {
        if (startsWithAt(text, i, group)) {
            i += group.size();
            continue;
        }
        if (startsWithAt(text, i, decimal)) {
            number += '.';
            i += decimal.size();
            continue;
        }
        const QChar c = text.at(i);
        if (isAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('e') || c == QLatin1Char('E')) {
            number += char(c.unicode());
            ++i;
            continue;
        }
        // A digit of another script is kept as a marker, so the whole text is refused rather than
        // read in part.
        if (c.isDigit()) {
            foreignDigit = true;
            number += '?';
            ++i;
            continue;
        }
        break;
    }
    if (number.empty() || number == "-")
        return 0.0L;
    if (foreignDigit || !isValidNumber(number))
        return std::nullopt;
    const char *first = number.data() + (number.front() == '+' ? 1 : 0);
    long double value = 0;
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
    if (error == std::errc::invalid_argument || end != number.data() + number.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for the type: the infinity or the zero the text stands for.
        const size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string::npos && number.find('-', e) != std::string::npos;
        value = tiny ? 0.0L : std::numeric_limits<long double>::infinity();
        if (number.front() == '-')
            value = -value;
    }
    return negative ? -value : value;
}

double columnSum(const QStringList &cells, const QLocale &locale)
{
    double sum = 0;
    for (const QString &cell : cells) {
        // Cells with no lenient value are skipped; the running sum is rounded to double after each
        // addition, as calculate's sums are.
        if (const auto value = lenientValue(cell, locale))
            sum = double(sum + *value);
    }
    return sum;
}

QString formatGeneral(long double value, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers below 10^15 are written exactly as they are; this is the common case.
    if (std::fabs(value) < 1e15L && value == std::trunc(value))
        return QString::number(qint64(value));

    char buffer[64];
    // Other values are written with 15 significant digits; the mantissa digits, with trailing
    // zeros removed, and the exponent decide the layout below.
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    const std::string scientific(buffer);
    const size_t e = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
        if (std::isdigit(static_cast<unsigned char>(scientific[i])))
            digits += scientific[i];
    }
    const int exponent = std::stoi(scientific.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString point = locale.decimalPoint();
    QString text = negative ? QStringLiteral("-") : QString();
    // From 10^15 up the text stays scientific with "E": 2.5e15 gives digits 25 and exponent 15,
    // and prints as "2.5E15" with "." as the point.
    if (exponent >= 15) {
        text += QLatin1Char(digits.front());
        if (digits.size() > 1)
            text += point + QString::fromLatin1(digits.substr(1));
        return text + QLatin1Char('E') + QString::number(exponent);
    }
    // For 1234.5 the digits are 12345 and the exponent 3: the first four form the whole part,
    // padded with zeros if there are fewer, and the rest follow the point, giving "1234.5".
    if (exponent >= 0) {
        std::string whole = digits.substr(0, std::min<size_t>(digits.size(), size_t(exponent) + 1));
        whole.append(size_t(exponent) + 1 - whole.size(), '0');
        text += QString::fromLatin1(whole);
        if (digits.size() > size_t(exponent) + 1)
            text += point + QString::fromLatin1(digits.substr(size_t(exponent) + 1));
        return text;
    }
    // A negative exponent writes a leading zero, then the exponent's size minus one zeros: 0.05
    // has digits 5 and exponent -2, giving "0.05".
    return text + QLatin1Char('0') + point + QString(-exponent - 1, QLatin1Char('0')) +
           QString::fromLatin1(digits);
}

// Converts a scaled amount to whole units, rounding a remainder of half kScale or more away from
// zero; integer division alone would truncate toward zero.
qint64 wholeUnits(qint64 amount)
{
    qint64 units = amount / kScale;
    const qint64 rest = amount % kScale;
    if (rest >= kScale / 2)
        ++units;
    else if (rest <= -kScale / 2)
        --units;
    return units;
}

QString groupedUnits(qint64 units, const QLocale &locale)
{
    const QString digits = QString::number(units).remove(QLatin1Char('-'));
    const QString group = locale.groupSeparator();
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A group separator goes before each digit that starts a group of three counted from the
        // right: 1234567 becomes "1,234,567" with ","; the sign is put back in front.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += group;
        text += digits.at(i);
    }
    return units < 0 ? QLatin1Char('-') + text : text;
}

QString formatThousands(qint64 amount, const QLocale &locale)
{
    return groupedUnits(wholeUnits(amount), locale);
}

// Rounds to the nearest integer and refuses infinities, NaN and anything outside the range of
// qint64.
std::optional<qint64> toFixed(long double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The current rounding mode is to nearest, ties to even.
    const long double rounded = std::nearbyint(value);
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    if (rounded < -limit || rounded >= limit)
        return std::nullopt;
    return qint64(rounded);
}

QString fileNamePart(const QString &path)
{
    qsizetype cut = -1;
    // The last of these separators decides the cut, so "C:\dir\a.inv" gives "a.inv"; with none,
    // cut stays -1 and the whole path is kept.
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        cut = std::max(cut, path.lastIndexOf(separator));
    return path.mid(cut + 1);
}

QString footerLabel()
{
    return QStringLiteral("مجموع");
}

QString captionPrefix()
{
    return QStringLiteral("نرم افزاری کوارنل - تولوکس -");
}

QString outOfRangeFigures()
{
    return QStringLiteral("خارج از محدوده");
}

QString outOfRangeWords()
{
    return QStringLiteral("مبلغ بزرگتر از آن است که محاسبه شود");
}

Result calculate(const Input &input)
{
    Result result;
    const size_t rows = input.rows.size();
    result.rowTotals.resize(rows);
    double quantitySum = 0;
    double totalSum = 0;
    for (size_t i = 0; i < rows; ++i) {
        const Input::Row &row = input.rows[i];
        const QString *total = &row.total;
        // With automatic multiplication, a row whose quantity and unit price are both whole
        // numbers gets a computed total, and that total replaces the typed one in the sum.
        // Otherwise the row's own text is summed and rowTotals stays empty for that row.
        if (input.autoMultiply) {
            const auto quantity = WholeNumber::read(row.quantity);
            const auto price = WholeNumber::read(row.unitPrice);
            if (quantity && price) {
                result.rowTotals[i] =
                    formatGeneral((long double)*quantity * (long double)*price, input.locale);
                total = &*result.rowTotals[i];
            }
        }
        if (const auto value = lenientValue(row.quantity, input.locale))
            quantitySum = double(quantitySum + *value);
        if (const auto value = lenientValue(*total, input.locale))
            totalSum = double(totalSum + *value);
    }
    result.footerCount = QString::number(rows);
    result.footerQuantity = formatGeneral(quantitySum, input.locale);
    result.footerTotal = formatGeneral(totalSum, input.locale);
    // rowsTotal and finalAmount are fixed-point amounts in kScale units; toFixed leaves them empty
    // when the scaled sum is out of range.
    result.rowsTotal = toFixed((long double)totalSum * kScale);

    const auto discount = WholeNumber::read(input.discount);
    const auto costs = WholeNumber::read(input.costs);
    // A discount or cost that is not a whole number counts as 0 and is flagged invalid, while the
    // calculation goes on.
    result.discountValid = discount.has_value();
    result.costsValid = costs.has_value();
    const long double scaled = (long double)totalSum * kScale - (long double)discount.value_or(0) * kScale +
                               (long double)costs.value_or(0) * kScale;
    result.finalAmount = toFixed(scaled);

    // When the amount is out of range, both texts carry the out-of-range messages instead of a
    // number.
    if (result.finalAmount) {
        result.figures = formatThousands(*result.finalAmount, input.locale);
        const qint64 units = wholeUnits(*result.finalAmount);
        // The words are built from the absolute rounded units. NumberToStr refuses more than 15
        // digits, and that case leaves "-" as the words.
        try {
            result.words =
                NumberToStr(QString::number(units < 0 ? -units : units)) + QLatin1Char(' ') + input.currency;
        } catch (const NumberConversionError &) {
            result.words = QStringLiteral("-");
        }
    } else {
        result.figures = outOfRangeFigures();
        result.words = outOfRangeWords();
    }
    // The file name is Latin or mixed text inside a Persian caption: set apart, it reads as
    // it is written.
    const QString fileName = fileNamePart(input.currentFile);
    result.caption = captionPrefix() + (fileName.isEmpty() ? fileName : PersianText::displayPath(fileName));
    return result;
}

} // namespace Totals
