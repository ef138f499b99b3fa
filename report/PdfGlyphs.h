#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

typedef struct _cairo_font_face cairo_font_face_t;

namespace Report {

// One font as the PDF writer uses it: the same font file that Qt measures and draws with,
// shaped with HarfBuzz and embedded by Cairo.
class PdfFont;

// A run of glyphs of one font, positioned in points from the start of its line's baseline,
// each group of glyphs with the letters it stands for.
struct GlyphRun
{
    const PdfFont *font = nullptr;
    QList<unsigned> glyphs;
    QList<double> x; // of each glyph
    QList<double> y; // of each glyph, up from the baseline
    // In glyph order, the glyphs of each group and the letters (UTF-8) they stand for.
    QList<int> groupGlyphs;
    QList<QByteArray> groupText;
};

// A line shaped for the PDF: its runs left to right, and its width in points.
struct ShapedLine
{
    QList<GlyphRun> runs;
    double width = 0;
};

// The fonts of one PDF, each loaded once.
class PdfFonts
{
public:
    PdfFonts();
    ~PdfFonts();
    PdfFonts(const PdfFonts &) = delete;
    PdfFonts &operator=(const PdfFonts &) = delete;

    // Lays out one line in the font at pointSize, right to left or left to right as the
    // paragraph's direction, the letters of each visual run in Qt's choice of font: the
    // families of the font in order, then whatever Qt falls back to.
    ShapedLine shape(const QString &line, const QFont &font, double pointSize, bool rightToLeft);

    cairo_font_face_t *cairoFace(const PdfFont *font) const;
    // The font's ascent as a fraction of its size.
    double ascent(const QFont &font);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Report
