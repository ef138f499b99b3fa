/*
 * Answers the report engine's variable names with texts from an InvoiceView, and sums row totals
 * for the page-to-page carry. answer picks the raw text by the form of the name.
 * resolveInvoiceVariable then applies the view's Persian letter and digit switches. Item, footer
 * and amount texts, and the carried sum, pass through formatted, so whole numbers print grouped by
 * thousands. A name with no answer stays nullopt all the way out.
 */
#include "invoice/InvoiceVariables.h"

#include "core/PersianText.h"
#include "core/WholeNumber.h"
#include "invoice/Totals.h"

namespace {

// A whole number is scaled to the fixed-point form and back through formatThousands only to group
// its digits; any other text, decimals included, is returned unchanged.
QString formatted(const InvoiceView &view, const QString &text)
{
    if (const auto value = WholeNumber::read(text))
        return Totals::formatThousands(qint64(*value) * Totals::kScale, view.locale);
    return text;
}

} // namespace

namespace {

std::optional<QString> answer(const InvoiceView &view, const QString &name, int recNo);

} // namespace

std::optional<QString> resolveInvoiceVariable(const InvoiceView &view, const QString &name, int recNo)
{
    std::optional<QString> value = answer(view, name, recNo);
    if (!value)
        return value;
    // A text that is a figure takes only the digit setting and keeps its letters.
    if (PersianText::isFigure(*value))
        return PersianText::shownFigure(*value, view.persianDigits);
    // Every other printed text takes both settings: the invoice's own texts, the labels and
    // the amount in words alike, so no line of the page is left in the other forms.
    if (view.persianLetters)
        value = PersianText::withPersianLetters(*value);
    if (view.persianDigits)
        value = PersianText::withPersianDigitsInText(*value);
    return value;
}

namespace {

std::optional<QString> answer(const InvoiceView &view, const QString &name, int recNo)
{
    const QChar first = name.isEmpty() ? QChar() : name.front();
    if (first == QLatin1Char('C') || first == QLatin1Char('R') || first == QLatin1Char('S')) {
        // Only the second character is read as the index; a missing or non-digit one gives no
        // answer.
        const int d = name.size() > 1 ? name.at(1).digitValue() : -1;
        if (d < 0 || d > 9)
            return std::nullopt;
        if (first == QLatin1Char('C')) {
            // An index past the rows or the columns still answers, with an empty text, so the
            // engine prints nothing there rather than its own value.
            if (recNo < 0 || recNo >= view.items.size() || d >= InvoiceItemsModel::ColumnCount)
                return QString();
            const InvoiceItem &item = view.items.at(recNo);
            return formatted(view, d == 0 ? item.number : item.cells.at(d - 1));
        }
        if (first == QLatin1Char('S'))
            return formatted(view, d < int(view.footer.size()) ? view.footer.at(d) : QString());
        if (d < 1 || d >= int(view.amountFields.size()))
            return std::nullopt;
        return formatted(view, view.amountFields.at(d));
    }
    // Checked before the edt prefix, so the date comes from view.date and not from the named
    // fields.
    if (name == QLatin1String("edtDate"))
        return view.date;
    if (name == QLatin1String("MN"))
        return view.finalFigures;
    if (name.startsWith(QLatin1String("edt")))
        return view.fields.contains(name) ? std::optional<QString>(view.fields.value(name)) : std::nullopt;
    if (name.startsWith(QLatin1String("mem"))) {
        if (!view.memos.contains(name))
            return std::nullopt;
        QString value = view.finalWords + QStringLiteral("\r\n");
        const QString notes = view.memos.value(name);
        if (!notes.isEmpty()) {
            for (const QString &line : notes.split(QLatin1Char('\n')))
                value += line + QStringLiteral("\r\n");
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

QString rowTotalsSum(const InvoiceView &view, int first, int end)
{
    QStringList totals;
    // The range is clamped to the rows that exist, so an empty or out-of-range span sums to 0.
    for (int row = std::max(0, first); row < std::min(end, int(view.items.size())); ++row)
        totals.append(view.items.at(row).cells.at(InvoiceItemsModel::ColTotal - 1));
    const QString sum = Totals::formatGeneral(Totals::columnSum(totals, view.locale), view.locale);
    return PersianText::shownFigure(formatted(view, sum), view.persianDigits);
}
