#pragma once

#include <optional>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

// The number rules of the invoice: what counts as a whole number, how cells are summed,
// how figures are written, and the totals computation that derives the row totals, the
// footer row and the final amount from the invoice's texts. No widgets: the main window
// shows the result.
namespace Totals {

// Fixed-point amounts are counts of ten-thousandths in a signed 64-bit integer.
constexpr qint64 kScale = 10000;

// True when text is leading blanks, an optional sign, ASCII digits and nothing else, with a
// value in the signed 32-bit range.
bool IsIntText(const QString &text);

// A cell read leniently, as the column sums read it. Empty when the text holds no valid
// number (it then adds nothing); 0 for an empty text.
std::optional<long double> lenientValue(const QString &text, const QLocale &locale);
// The lenient sum of a column's texts, accumulated in double precision.
double columnSum(const QStringList &cells, const QLocale &locale);

// At most 15 significant digits, plain below 10^15, otherwise mantissa "E" exponent
// (1E16, 1.23456789012346E17); the locale's decimal separator; ASCII digits.
QString formatGeneral(long double value, const QLocale &locale);
// Whole units grouped by the locale's thousands separator, ASCII digits.
QString groupedUnits(qint64 units, const QLocale &locale);
// The ",0" pattern: whole units, halves away from zero, grouped by the locale's thousands
// separator, ASCII digits.
QString formatThousands(qint64 amount, const QLocale &locale);
// An amount rounded to whole units, halves away from zero.
qint64 wholeUnits(qint64 amount);
// A value scaled to ten-thousandths and rounded to the nearest, ties to even; empty when it
// does not fit the fixed-point range.
std::optional<qint64> toFixed(long double value);

// The file-name part of a path: the text after the last "/", "\" or drive colon.
QString fileNamePart(const QString &path);

struct Input
{
    struct Row
    {
        QString quantity;
        QString unitPrice;
        QString total;
    };
    std::vector<Row> rows;
    QString discount;
    QString costs;
    QString currency;
    QString currentFile;
    bool autoMultiply = true;
    QLocale locale;
};

struct Result
{
    // Per item row: the computed row total, or nothing when the row keeps its own text.
    std::vector<std::optional<QString>> rowTotals;
    QString footerCount;
    QString footerQuantity;
    QString footerTotal;
    // The sum of the row totals in ten-thousandths, the sum the footer's figure writes; empty
    // beyond the fixed-point range. Filed as it is: the figure keeps only 15 digits.
    std::optional<qint64> rowsTotal;
    bool discountValid = true;
    bool costsValid = true;
    // Empty when the final amount is beyond the fixed-point range.
    std::optional<qint64> finalAmount;
    QString figures; // the final amount in figures, or the out-of-range text
    QString words;   // the amount in words with the currency word, or the out-of-range text
    QString caption; // the ribbon caption
};

Result calculate(const Input &input);

QString footerLabel();
QString captionPrefix();
QString outOfRangeFigures();
QString outOfRangeWords();

} // namespace Totals
