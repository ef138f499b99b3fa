#include "report/PdfGlyphs.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QtEndian>
#include <QTextLayout>

#include <algorithm>
#include <cairo-ft.h>
#include <fribidi.h>
#include <hb.h>
#include <map>
#include <vector>

namespace Report {

namespace {

FT_Library freeType()
{
    // One library for the process, as long as it runs: Cairo may keep a face a while after the
    // PDF that used it is written.
    static const FT_Library library = [] {
        FT_Library created = nullptr;
        FT_Init_FreeType(&created);
        return created;
    }();
    return library;
}

// The tables a font file may hold that drawing, shaping or embedding reads.
constexpr const char *kTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head", "hhea",
                                   "hmtx", "loca", "maxp", "name", "post", "prep", "CFF ", "GDEF",
                                   "GPOS", "GSUB", "kern", "vhea", "vmtx", "VORG"};

quint32 tagOf(const char *tag)
{
    return quint32(uchar(tag[0])) << 24 | quint32(uchar(tag[1])) << 16 | quint32(uchar(tag[2])) << 8 |
           quint32(uchar(tag[3]));
}

quint32 checksumOf(const QByteArray &padded)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 4 <= padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

// Qt names the font it chose but not its file: the file is put together again from the
// tables Qt reads, so the glyphs Cairo embeds and HarfBuzz shapes are those of Qt's font,
// whichever copy of a family a machine has.
QByteArray fontFileOf(const QRawFont &raw)
{
    std::map<quint32, QByteArray> tables; // by tag, which the directory lists in order
    for (const char *tag : kTables) {
        QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty())
            tables[tagOf(tag)] = data;
    }
    const quint16 count = quint16(tables.size());
    quint16 selector = 0;
    while ((2u << selector) <= count)
        ++selector;
    const quint16 searchRange = quint16((1u << selector) * 16);
    QByteArray file(12 + 16 * count, '\0');
    char *header = file.data();
    qToBigEndian<quint32>(tables.count(tagOf("CFF ")) ? tagOf("OTTO") : 0x00010000, header);
    qToBigEndian<quint16>(count, header + 4);
    qToBigEndian<quint16>(searchRange, header + 6);
    qToBigEndian<quint16>(selector, header + 8);
    qToBigEndian<quint16>(quint16(count * 16 - searchRange), header + 10);
    qsizetype record = 12;
    for (auto &[tag, data] : tables) {
        const quint32 length = quint32(data.size());
        data.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
        const quint32 offset = quint32(file.size());
        char *entry = file.data() + record;
        qToBigEndian<quint32>(tag, entry);
        qToBigEndian<quint32>(checksumOf(data), entry + 4);
        qToBigEndian<quint32>(offset, entry + 8);
        qToBigEndian<quint32>(length, entry + 12);
        file.append(data);
        record += 16;
    }
    return file;
}

bool isPresentationForm(char32_t code)
{
    return (code >= 0xFB50 && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFF);
}

// Characters that take the font of the letter before them: marks shape with their letter, and
// joiners decide how their neighbours join.
bool followsPrevious(char32_t code)
{
    return QChar::isMark(code) || code == 0x200C || code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F);
}

struct Run
{
    int from = 0;
    int to = 0;
    int level = 0;
    PdfFont *font = nullptr;
};

// The runs of one line in the order they are drawn, left to right (rule L2 of the
// bidirectional algorithm, on whole runs).
void orderVisually(std::vector<Run> &runs)
{
    int highest = 0;
    int lowestOdd = 127;
    for (const Run &run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2)
            lowestOdd = std::min(lowestOdd, run.level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < runs.size() && runs[end].level >= level)
                ++end;
            std::reverse(runs.begin() + qsizetype(i), runs.begin() + qsizetype(end));
            i = end;
        }
    }
}

} // namespace

class PdfFont
{
public:
    explicit PdfFont(const QRawFont &font) : raw(font)
    {
        auto *file = new QByteArray(fontFileOf(font));
        if (FT_New_Memory_Face(freeType(), reinterpret_cast<const FT_Byte *>(file->constData()),
                               FT_Long(file->size()), 0, &face) != 0) {
            face = nullptr;
            delete file;
            return;
        }
        hb_blob_t *blob = hb_blob_create(file->constData(), unsigned(file->size()), HB_MEMORY_MODE_READONLY,
                                         nullptr, nullptr);
        hb_face_t *shapingFace = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        shaping = hb_font_create(shapingFace);
        hb_face_destroy(shapingFace);
        upem = std::max(1u, hb_face_get_upem(hb_font_get_face(shaping)));
        cairo = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
        // The face and its bytes go when Cairo lets the font go, which may be after this object;
        // this object holds the Cairo font while HarfBuzz reads the same bytes.
        static cairo_user_data_key_t key;
        struct Owned
        {
            FT_Face face;
            QByteArray *file;
        };
        cairo_font_face_set_user_data(cairo, &key, new Owned{face, file}, [](void *data) {
            auto *owned = static_cast<Owned *>(data);
            FT_Done_Face(owned->face);
            delete owned->file;
            delete owned;
        });
    }
    ~PdfFont()
    {
        if (shaping)
            hb_font_destroy(shaping);
        if (cairo)
            cairo_font_face_destroy(cairo);
    }
    PdfFont(const PdfFont &) = delete;
    PdfFont &operator=(const PdfFont &) = delete;

    // The presentation form a ligature's glyph is reached from in the font, or 0.
    char32_t presentationForm(unsigned glyph)
    {
        if (!formsRead) {
            formsRead = true;
            FT_UInt index = 0;
            for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
                 code = FT_Get_Next_Char(face, code, &index)) {
                if (isPresentationForm(char32_t(code)) && !forms.contains(index))
                    forms.insert(index, char32_t(code));
            }
        }
        return forms.value(glyph, 0);
    }

    QRawFont raw;
    FT_Face face = nullptr;
    hb_font_t *shaping = nullptr;
    cairo_font_face_t *cairo = nullptr;
    unsigned upem = 1000;
    bool formsRead = false;
    QHash<unsigned, char32_t> forms;
};

struct PdfFonts::Private
{
    // Fonts by family and style, each loaded once.
    std::map<QString, std::unique_ptr<PdfFont>> fonts;
    // The fonts a print font tries, in order, by its families and weight.
    QHash<QString, QList<PdfFont *>> chains;
    // What Qt fell back to for a character none of a chain's fonts has.
    QHash<QString, PdfFont *> fallbacks;
    hb_buffer_t *buffer = hb_buffer_create();

    ~Private() { hb_buffer_destroy(buffer); }

    PdfFont *fontOf(const QRawFont &raw)
    {
        const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
                            QString::number(raw.weight()) + QLatin1Char('|') + QString::number(raw.style());
        std::unique_ptr<PdfFont> &font = fonts[key];
        if (!font)
            font = std::make_unique<PdfFont>(raw);
        return font->face ? font.get() : nullptr;
    }

    static QString keyOf(const QFont &font)
    {
        return font.families().join(QLatin1Char(',')) + QLatin1Char('|') + QString::number(font.weight()) +
               QLatin1Char('|') + QString::number(int(font.style()));
    }

    const QList<PdfFont *> &chainOf(const QFont &font)
    {
        const QString key = keyOf(font);
        auto found = chains.find(key);
        if (found != chains.end())
            return found.value();
        QList<PdfFont *> chain;
        for (const QString &family : font.families()) {
            QFont single(font);
            single.setFamilies({family});
            single.setPixelSize(100);
            const QRawFont raw = QRawFont::fromFont(single);
            if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
                continue;
            if (PdfFont *loaded = fontOf(raw))
                chain.append(loaded);
        }
        if (chain.isEmpty()) {
            QFont any(font);
            any.setPixelSize(100);
            if (PdfFont *loaded = fontOf(QRawFont::fromFont(any)))
                chain.append(loaded);
        }
        return chains.insert(key, chain).value();
    }

    // The font Qt draws a character in: the first of the chain that has it, else Qt's own
    // fallback for it.
    PdfFont *fontFor(const QFont &font, const QList<PdfFont *> &chain, char32_t code)
    {
        for (PdfFont *candidate : chain) {
            if (candidate->raw.supportsCharacter(uint(code)))
                return candidate;
        }
        const QString key = keyOf(font) + QLatin1Char('|') + QString::number(uint(code));
        auto found = fallbacks.find(key);
        if (found == fallbacks.end()) {
            PdfFont *chosen = chain.value(0);
            QFont sized(font);
            sized.setPixelSize(100);
            QTextLayout layout(QString::fromUcs4(&code, 1), sized);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> drawn = layout.glyphRuns();
            if (!drawn.isEmpty() && drawn.first().rawFont().isValid()) {
                if (PdfFont *loaded = fontOf(drawn.first().rawFont()))
                    chosen = loaded;
            }
            found = fallbacks.insert(key, chosen);
        }
        return found.value();
    }

    void shapeRun(const std::vector<char32_t> &text, const Run &run, double pointSize, ShapedLine *line);
};

PdfFonts::PdfFonts() : d(std::make_unique<Private>()) {}

PdfFonts::~PdfFonts() = default;

cairo_font_face_t *PdfFonts::cairoFace(const PdfFont *font) const
{
    return font->cairo;
}

double PdfFonts::ascent(const QFont &font)
{
    const QList<PdfFont *> &chain = d->chainOf(font);
    if (chain.isEmpty() || !chain.first()->face->units_per_EM)
        return 0.8;
    return double(chain.first()->face->ascender) / chain.first()->face->units_per_EM;
}

void PdfFonts::Private::shapeRun(const std::vector<char32_t> &text, const Run &run, double pointSize,
                                 ShapedLine *line)
{
    hb_buffer_clear_contents(buffer);
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    // The whole line goes in as context, so letters join across a change of font.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t *>(text.data()), int(text.size()),
                        unsigned(run.from), run.to - run.from);
    hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(run.font->shaping, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *position = hb_buffer_get_glyph_positions(buffer, &count);
    const double scale = pointSize / run.font->upem;

    // Where each cluster's letters end: at the next cluster up, or the run's end.
    std::vector<unsigned> starts;
    for (unsigned i = 0; i < count; ++i)
        starts.push_back(info[i].cluster);
    std::sort(starts.begin(), starts.end());
    const auto endOf = [&](unsigned start) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), start);
        return next == starts.end() ? unsigned(run.to) : *next;
    };

    GlyphRun shaped;
    shaped.font = run.font;
    double x = line->width;
    for (unsigned i = 0; i < count;) {
        unsigned end = i;
        while (end < count && info[end].cluster == info[i].cluster)
            ++end;
        const unsigned first = info[i].cluster;
        const unsigned last = endOf(first);
        const QString letters = QString::fromUcs4(text.data() + first, qsizetype(last - first));
        // Spaces are not drawn: readers see the gap, and a space in a font of its own would cut
        // a line's text into pieces in some readers.
        const bool blank = std::all_of(letters.begin(), letters.end(), [](QChar c) { return c.isSpace(); });
        if (!blank) {
            QString said = letters;
            // A ligature stands for its letters through the form the font reaches it from; the
            // letters themselves come back reversed from some readers of right-to-left text.
            if (end - i == 1 && letters.size() > 1) {
                const char32_t form = run.font->presentationForm(info[i].codepoint);
                if (form && QString::fromUcs4(&form, 1).normalized(QString::NormalizationForm_KC) == letters)
                    said = QString::fromUcs4(&form, 1);
            }
            shaped.groupGlyphs.append(int(end - i));
            shaped.groupText.append(said.toUtf8());
        }
        for (unsigned g = i; g < end; ++g) {
            if (!blank) {
                shaped.glyphs.append(info[g].codepoint);
                shaped.x.append(x + position[g].x_offset * scale);
                shaped.y.append(position[g].y_offset * scale);
            }
            x += position[g].x_advance * scale;
        }
        i = end;
    }
    line->width = x;
    if (!shaped.glyphs.isEmpty())
        line->runs.append(shaped);
}

ShapedLine PdfFonts::shape(const QString &line, const QFont &font, double pointSize, bool rightToLeft)
{
    ShapedLine shaped;
    const QList<uint> codes = line.toUcs4();
    std::vector<char32_t> text(codes.begin(), codes.end());
    const int length = int(text.size());
    const QList<PdfFont *> &chain = d->chainOf(font);
    if (length == 0 || chain.isEmpty())
        return shaped;

    std::vector<FriBidiCharType> types(size_t(length), 0);
    std::vector<FriBidiBracketType> brackets(size_t(length), 0);
    std::vector<FriBidiLevel> levels(size_t(length), 0);
    const auto *bidiText = reinterpret_cast<const FriBidiChar *>(text.data());
    fribidi_get_bidi_types(bidiText, length, types.data());
    fribidi_get_bracket_types(bidiText, length, types.data(), brackets.data());
    FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // Zero is a failure (out of memory): the line is then taken as one run of its direction.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), rightToLeft ? 1 : 0);

    std::vector<Run> runs;
    PdfFont *previous = nullptr;
    for (int i = 0; i < length; ++i) {
        PdfFont *font_ = previous && followsPrevious(text[size_t(i)])
                             ? previous
                             : d->fontFor(font, chain, text[size_t(i)]);
        previous = font_;
        if (!runs.empty() && runs.back().font == font_ && runs.back().level == levels[size_t(i)])
            runs.back().to = i + 1;
        else
            runs.push_back({i, i + 1, levels[size_t(i)], font_});
    }
    orderVisually(runs);
    for (const Run &run : runs)
        d->shapeRun(text, run, pointSize, &shaped);
    return shaped;
}

} // namespace Report
