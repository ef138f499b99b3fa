#include "report/ReportTemplate.h"

// The bands that carry the row totals from page to page. Each line is a figure in a box under
// the total column, set as the row totals above it are, with its label beside it.

namespace Report {

namespace {

constexpr double kLineHeight = 6; // as high as an item row
constexpr double kLabelWidth = 50;

struct TotalColumn
{
    double left;        // the column's left rule
    double width;       // to its right rule
    double figureWidth; // the row totals' memo
};

Object memo(const QString &text, double left, double top, double width, HAlign align)
{
    Object object;
    object.kind = ObjectKind::Memo;
    object.text = text;
    object.left = left;
    object.top = top;
    object.width = width;
    object.height = kLineHeight;
    object.font = {QStringLiteral("Tahoma"), 10, false};
    object.align = align;
    return object;
}

QList<Object> totalLine(const QString &label, const QString &figure, double top, const TotalColumn &column)
{
    Object box;
    box.kind = ObjectKind::Rectangle;
    box.left = column.left;
    box.top = top;
    box.width = column.width;
    box.height = kLineHeight;
    return {box, memo(label, column.left + column.width + 1, top, kLabelWidth, HAlign::Left),
            memo(figure, column.left, top, column.figureWidth, HAlign::Right)};
}

} // namespace

void addPageTotals(Template &invoice, bool a4)
{
    // The total column of each template, between the rules its rows draw.
    const TotalColumn column = a4 ? TotalColumn{54, 29, 28} : TotalColumn{0, 30, 30};
    invoice.bands.append(
        {BandKind::BroughtForward, kLineHeight, false,
         totalLine(QStringLiteral("نقل از صفحه قبل"), QStringLiteral("[BroughtForward]"), 0, column)});
    invoice.bands.append(
        {BandKind::CarriedForward, 2 * kLineHeight, false,
         totalLine(QStringLiteral("جمع این صفحه"), QStringLiteral("[PageTotal]"), 0, column) +
             totalLine(QStringLiteral("نقل به صفحه بعد"), QStringLiteral("[CarriedForward]"), kLineHeight,
                       column)});
}

} // namespace Report
