/*
 * Turns a prepared report into PDF bytes with Cairo. Each page is scaled to fit its sheet, then
 * its pictures, rules and text lines are drawn in millimetres, with text shaped by PdfFonts into
 * positioned glyphs that carry the letters they stand for. pdfDocument owns the surface, the
 * drawing context and one PdfFonts for the whole document. appendTo gathers Cairo's output into a
 * buffer that reaches the caller only on success. Within a page, placeLines orders text lines by
 * row and then left to right, before drawLine clips them and drawRun emits them.
 */
#include "report/PdfWriter.h"

#include "report/PdfGlyphs.h"
#include "report/PrintFont.h"

#include <QImage>
#include <QList>

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <vector>

namespace Report {

namespace {

// Pages are drawn in millimetres while shaped glyph positions come in points, so both conversions
// are needed.
constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kMmPerPoint = 25.4 / 72;

// Cairo's write callback appends every chunk to the QByteArray given as closure and never reports
// an error.
cairo_status_t appendTo(void *pdf, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(pdf)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// Whole points, as PDF readers name the standard papers by them.
QSizeF sheetPoints(const QSizeF &millimetres)
{
    // For example, A4 at 210 × 297 mm gives 595.28 × 841.89 points, which round to 595 × 842.
    return QSizeF(std::round(millimetres.width() * kPointsPerMm),
                  std::round(millimetres.height() * kPointsPerMm));
}

void drawPictures(cairo_t *cr, const Page &page, QList<QImage> *kept)
{
    for (const PictureItem &picture : page.pictures) {
        // A null image would give a zero width to divide by below, and an empty target rectangle
        // draws nothing.
        if (picture.image.isNull() || picture.drawn.isEmpty())
            continue;
        // Images without alpha use the RGB24 layout so they stay opaque; the others need
        // premultiplied ARGB32, the layout Cairo reads.
        const bool opaque = !picture.image.hasAlphaChannel();
        // Cairo reads the pixels when the page is written out, so they are kept until then.
        kept->append(picture.image.convertToFormat(opaque ? QImage::Format_RGB32
                                                          : QImage::Format_ARGB32_Premultiplied));
        // The surface wraps these bits without copying them, and the QImage held in the list keeps
        // them alive.
        QImage &image = kept->last();
        cairo_surface_t *surface = cairo_image_surface_create_for_data(
            image.bits(), opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, image.width(), image.height(),
            int(image.bytesPerLine()));
        cairo_save(cr);
        cairo_translate(cr, picture.drawn.left(), picture.drawn.top());
        // Maps the pixel grid onto the target rectangle; a 200 px wide image drawn 50 mm wide
        // scales by 0.25 mm per pixel.
        cairo_scale(cr, picture.drawn.width() / image.width(), picture.drawn.height() / image.height());
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
    }
}

void drawRules(cairo_t *cr, const Page &page)
{
    if (page.rectangles.isEmpty() && page.lines.isEmpty())
        return;
    // All rectangles and lines go into one path and are stroked in a single call, so they share
    // the width, cap and colour set below.
    for (const QRectF &rect : page.rectangles)
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    for (const LineItem &line : page.lines) {
        cairo_move_to(cr, line.from.x(), line.from.y());
        cairo_line_to(cr, line.to.x(), line.to.y());
    }
    // One pixel at 96 dots per inch, as the painter draws them.
    cairo_set_line_width(cr, 25.4 / 96);
    // Square caps extend each end by half the width, so lines meeting at a corner close it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
}

void drawRun(cairo_t *cr, PdfFonts &fonts, const GlyphRun &run, double left, double baseline, double sizeMm)
{
    // Glyph positions in points, measured from the line start, become millimetres. y is subtracted
    // because shaped y goes up while page y goes down.
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(size_t(run.glyphs.size()));
    for (qsizetype i = 0; i < run.glyphs.size(); ++i)
        glyphs.push_back(
            {run.glyphs.at(i), left + run.x.at(i) * kMmPerPoint, baseline - run.y.at(i) * kMmPerPoint});
    QByteArray text;
    std::vector<cairo_text_cluster_t> clusters;
    clusters.reserve(size_t(run.groupText.size()));
    // Each group becomes one text cluster of its UTF-8 byte count and glyph count, in glyph order.
    // This lets the PDF record which letters each set of glyphs stands for, for copying and
    // search.
    for (qsizetype i = 0; i < run.groupText.size(); ++i) {
        text += run.groupText.at(i);
        clusters.push_back({int(run.groupText.at(i).size()), run.groupGlyphs.at(i)});
    }
    cairo_set_font_face(cr, fonts.cairoFace(run.font));
    // The size is in millimetres, the page's unit, so Cairo's glyphs match advances computed in
    // points times kMmPerPoint.
    cairo_set_font_size(cr, sizeMm);
    cairo_show_text_glyphs(cr, text.constData(), int(text.size()), glyphs.data(), int(glyphs.size()),
                           clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
}

// A line of text where the page shows it.
struct PlacedLine
{
    // Points into the page's texts and is valid only while that page lives.
    const TextItem *text = nullptr;
    ShapedLine shaped;
    double left = 0;
    double baseline = 0;
    double sizeMm = 0;
};

QList<PlacedLine> placeLines(PdfFonts &fonts, const Page &page)
{
    QList<PlacedLine> placed;
    for (const TextItem &text : page.texts) {
        const QFont font = printFont(text.font);
        const double sizeMm = text.font.pointSize * kMmPerPoint;
        // A measured ascent wins; otherwise the font's ascent fraction times the size is used,
        // e.g. 0.8 × 3.53 mm ≈ 2.82 mm at 10 pt.
        const double ascent = text.ascent > 0 ? text.ascent : fonts.ascent(font) * sizeMm;
        for (qsizetype i = 0; i < text.lines.size(); ++i) {
            PlacedLine line;
            line.text = &text;
            line.shaped = fonts.shape(text.lines.at(i), font, text.font.pointSize, text.rightToLeft);
            // An empty line is not placed, but i still counts it, so the lines after it keep their
            // vertical place.
            if (line.shaped.runs.isEmpty())
                continue;
            const double width = line.shaped.width * kMmPerPoint;
            const double inner = text.rect.width() - 2 * text.gapX;
            // Centring: a 100 mm box with gapX 2 and a 40 mm line starts at left + 2 + (96 − 40)/2
            // = left + 30.
            line.left = text.align == HAlign::Left    ? text.rect.left() + text.gapX
                        : text.align == HAlign::Right ? text.rect.right() - text.gapX - width
                                                      : text.rect.left() + text.gapX + (inner - width) / 2;
            line.baseline = text.rect.top() + text.gapY + i * text.lineHeight + ascent;
            line.sizeMm = sizeMm;
            placed.append(line);
        }
    }
    // Readers take lines less than half a letter's height apart as one row, join them in the
    // order the file gives them, and set two apart only when the next one lies to the right:
    // so each row goes left to right.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedLine &a, const PlacedLine &b) { return a.baseline < b.baseline; });
    for (qsizetype row = 0; row < placed.size();) {
        qsizetype end = row + 1;
        // A row gathers lines whose baseline lies less than 0.6 of the first line's size below it;
        // at 10 pt that is up to about 2.1 mm.
        while (end < placed.size() &&
               placed.at(end).baseline - placed.at(row).baseline < 0.6 * placed.at(row).sizeMm)
            ++end;
        std::stable_sort(placed.begin() + row, placed.begin() + end,
                         [](const PlacedLine &a, const PlacedLine &b) { return a.left < b.left; });
        row = end;
    }
    return placed;
}

void drawLine(cairo_t *cr, PdfFonts &fonts, const Page &page, const PlacedLine &line)
{
    const TextItem &text = *line.text;
    const double right = line.left + line.shaped.width * kMmPerPoint;
    // Kept to its box as the painter keeps it: at the sides only a line wider than its box
    // (letters of one that fits may reach a little past their advance), and at the box's foot
    // only a line the box shows just the top of.
    const bool whole = line.baseline <= text.rect.bottom() + 1e-9;
    // The tolerances absorb rounding, so a line that just fits is not clipped.
    const bool fits = line.left >= text.rect.left() - 1e-6 && right <= text.rect.right() + 1e-6;
    const bool cut = !whole || !fits;
    if (cut) {
        cairo_save(cr);
        // Only the overflowing direction is clipped. A line that fits sideways keeps the page
        // width, and a whole line keeps the full page height; otherwise the box's sides or its
        // bottom bound it.
        cairo_rectangle(cr, fits ? 0 : text.rect.left(), 0, fits ? page.width : text.rect.width(),
                        whole ? page.height : text.rect.bottom());
        cairo_clip(cr);
    }
    for (const GlyphRun &run : line.shaped.runs)
        drawRun(cr, fonts, run, line.left, line.baseline, line.sizeMm);
    if (cut)
        cairo_restore(cr);
}

void drawPage(cairo_t *cr, PdfFonts &fonts, const Page &page, QList<QImage> *kept)
{
    drawPictures(cr, page, kept);
    drawRules(cr, page);
    // drawRules returns before setting its colour when a page has no rules, so the text colour is
    // set here.
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const PlacedLine &line : placeLines(fonts, page))
        drawLine(cr, fonts, page, line);
}

} // namespace

bool pdfDocument(const Prepared &report, const QSizeF &paper, const QString &title, QByteArray *pdf,
                 QString *error, const Progress &progress)
{
    QByteArray written;
    // With no paper given, each page uses its own size. The first sheet only sizes the surface at
    // creation, and every page resets the size.
    const QSizeF firstSheet = paper.isEmpty() ? QSizeF(report.pageWidth, report.pageHeight) : paper;
    const QSizeF firstPoints = sheetPoints(firstSheet);
    cairo_surface_t *surface =
        cairo_pdf_surface_create_for_stream(appendTo, &written, firstPoints.width(), firstPoints.height());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tolvex");
    cairo_t *cr = cairo_create(surface);
    QList<QImage> kept;
    bool cancelled = false;
    {
        // Declared in this block so the fonts outlive the surface's finish, which embeds them.
        PdfFonts fonts;
        for (qsizetype i = 0; i < report.pages.size() && !cancelled; ++i) {
            const Page &page = report.pages.at(i);
            const QSizeF sheet = paper.isEmpty() ? QSizeF(page.width, page.height) : paper;
            const QSizeF points = sheetPoints(sheet);
            cairo_pdf_surface_set_size(surface, points.width(), points.height());
            // The scale never enlarges a page. A 210 × 297 mm page on a 148 × 210 sheet gets
            // min(1, 0.705, 0.707) = 0.705 and is then centred.
            const double scale = std::min({1.0, sheet.width() / page.width, sheet.height() / page.height});
            cairo_save(cr);
            // The outer scale maps millimetres onto the rounded whole-point size, so each page
            // fills its sheet exactly.
            cairo_scale(cr, points.width() / sheet.width(), points.height() / sheet.height());
            cairo_translate(cr, (sheet.width() - page.width * scale) / 2,
                            (sheet.height() - page.height * scale) / 2);
            cairo_scale(cr, scale, scale);
            drawPage(cr, fonts, page, &kept);
            cairo_restore(cr);
            cairo_show_page(cr);
            // Progress is reported after each page. A false return stops the loop, but the surface
            // is still finished and the partial output is dropped.
            cancelled = progress && !progress(int(i + 1), int(report.pages.size()));
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
    }
    // The status is read before destroying the surface, so errors raised during drawing or
    // finishing show here.
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (cancelled) {
        *error = cancelledReason();
        return false;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        *error =
            QStringLiteral("پرونده PDF نوشته نشد: %1").arg(QString::fromUtf8(cairo_status_to_string(status)));
        return false;
    }
    *pdf = written;
    return true;
}

} // namespace Report
