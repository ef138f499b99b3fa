#pragma once

#include "report/PreparedReport.h"

#include <functional>
#include <optional>

namespace Report {

// Answers a bracketed variable for the record being printed (-1 outside the item rows);
// no answer leaves the engine's own value ("Page", "TotalPages#") or an empty text.
using Resolver = std::function<std::optional<QString>(const QString &variable, int record)>;

// The total of the records [first, end) as the bands that carry totals from page to page
// print it.
using RangeTotal = std::function<QString(int first, int end)>;

// Lays a template out for a number of records: the page header on every page, one master
// data band per record that grows to its tallest text, a page break before a row that does
// not fit, the column footer under the last row of each page, and the summary once at the
// end, on a new page when it does not fit. Text is measured at one fixed resolution.
// A template with a carried-forward band ends every page but the last with it ([PageTotal]:
// the page's records, [CarriedForward]: every record so far), and each page keeps room for
// it under its rows; a brought-forward band starts every page but the first
// ([BroughtForward]: the records of the pages before). Both are as high as the template says;
// their figures come from the total given, before the resolver is asked.
class LayoutEngine
{
public:
    static Prepared prepare(const Template &report, int recordCount, const Resolver &resolve,
                            const RangeTotal &total = {});

    // Breaks a text into the lines a memo of the given width shows; gives the widest line's
    // width, the height of one line and the distance from a line's top to its baseline, in
    // millimetres. Lines are as high as in the font the screens show for the template's font,
    // so that rows and pages come out the same whichever font prints the glyphs.
    struct TextLayout
    {
        QStringList lines;
        double naturalWidth = 0;
        double lineHeight = 0;
        double ascent = 0;
        double below = 0; // under the last line: room for the printing font's tails, and a gap
    };
    static TextLayout layoutText(const QString &text, const Font &font, double width, int flags);

    // Texts are measured at this resolution whatever they are drawn on; the renderer draws the
    // glyphs where this measure puts them, so that no output draws a text wider than measured.
    static constexpr double MeasuringDpi = 600;
    static constexpr double GapX = 0.5;
    static constexpr double GapY = 0.3;
};

} // namespace Report
