#include "report/LayoutEngine.h"

#include "core/PersianText.h"
#include "report/PictureReader.h"
#include "report/PrintFont.h"

#include <cmath>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QTextLayout>

namespace Report {

namespace {

constexpr double kReferenceDpi = LayoutEngine::MeasuringDpi;
constexpr double kMmPerPx = 25.4 / kReferenceDpi;

const QImage &referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(std::lround(kReferenceDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// How far the printing font's deepest tails (ج, ح, ع, غ) reach below the baseline: further
// than the screen font's descent that the lines are measured in.
double tailDepth(const QFont &font)
{
    thread_local QHash<QString, double> depths;
    const QString key = font.key();
    auto found = depths.constFind(key);
    if (found == depths.constEnd()) {
        const QFontMetricsF metrics(font, &referenceDevice());
        found =
            depths.insert(key, metrics.tightBoundingRect(QStringLiteral("ج ح خ ع غ")).bottom() * kMmPerPx);
    }
    return found.value();
}

// Figures smaller than this are not read reliably on paper.
constexpr double kSmallestFigure = 6;
// A name kept to its box is printed no smaller than this, the size of the page line.
constexpr double kSmallestText = 8;

struct MemoLayout
{
    LayoutEngine::TextLayout text;
    Font font;          // the object's, or smaller for a figure that would not fit
    double lowered = 0; // a smaller figure or name sits on the line its full size would have
    double width = 0;
    double textHeight = 0;
    bool overflowed = false; // wraps where one line does not fit: the paper's edge or its box
};

// Objects of a band that start at or below `from` move down by `by`: a text kept to its box
// has grown onto more lines.
struct Push
{
    double from = 0;
    double by = 0;
};

struct BandLayout
{
    double height = 0;
    QList<MemoLayout> memos; // one per object; empty for objects that are not memos
    QList<Push> pushes;

    double shiftAt(double top) const
    {
        double shift = 0;
        for (const Push &push : pushes) {
            if (top >= push.from - 1e-9)
                shift += push.by;
        }
        return shift;
    }
};

class Run
{
public:
    Run(const Template &report, int records, const Resolver &resolve, const RangeTotal &total, int totalPages,
        QList<BandLayout> *rows)
        : m_template(report), m_records(records), m_resolve(resolve), m_total(total),
          m_totalPages(totalPages), m_rows(rows)
    {
        m_bandWidth = report.pageWidth - report.leftMargin - report.rightMargin;
        m_bottom = report.pageHeight - report.bottomMargin;
        if (const Band *carried = report.band(BandKind::CarriedForward))
            m_carriedRoom = carried->height;
    }

    Prepared run();

private:
    QString substitute(const QString &text, int record) const;
    std::optional<QString> carriedTotal(const QString &name) const;
    QString digits(const QString &number) const
    {
        return m_template.persianDigits ? PersianText::withPersianDigits(number) : number;
    }
    double roomFor(const Object &object) const; // widest an auto-width memo may grow
    BandLayout measure(const Band &band, int record) const;
    MemoLayout fitFigure(const QString &text, const Object &object, double room, bool autoWidth) const;
    MemoLayout fitToBox(const QString &text, const Object &object) const;
    void place(const Band &band, const BandLayout &layout, double y);
    void newPage();
    void placeBand(BandKind kind);

    const Template &m_template;
    int m_records;
    const Resolver &m_resolve;
    const RangeTotal &m_total;
    int m_totalPages;
    QList<BandLayout> *m_rows; // item rows measured once, shared by both runs
    double m_bandWidth;
    double m_bottom;
    Prepared m_out;
    double m_y = 0;
    double m_carriedRoom = 0;          // kept under the rows of every page
    int m_pageFirst = 0;               // the first record on the current page
    int m_pageEnd = 0;                 // after the last record placed
    QHash<QString, QImage> m_pictures; // a logo on every page is read once
};

QString Run::substitute(const QString &text, int record) const
{
    static const QRegularExpression variable(QStringLiteral("\\[([^\\]]*)\\]"));
    QString result;
    qsizetype last = 0;
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        // The carried totals are the engine's own once a sum is given: only it knows the pages.
        if (const std::optional<QString> total = carriedTotal(name))
            result += *total;
        else if (const std::optional<QString> value = m_resolve ? m_resolve(name, record) : std::nullopt)
            result += *value;
        else if (name == QLatin1String("Page"))
            result += digits(QString::number(m_out.pages.size()));
        else if (name == QLatin1String("TotalPages#"))
            result += digits(QString::number(m_totalPages));
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

std::optional<QString> Run::carriedTotal(const QString &name) const
{
    if (!m_total)
        return std::nullopt;
    if (name == QLatin1String("PageTotal"))
        return m_total(m_pageFirst, m_pageEnd);
    if (name == QLatin1String("CarriedForward"))
        return m_total(0, m_pageEnd);
    if (name == QLatin1String("BroughtForward"))
        return m_total(0, m_pageFirst);
    return std::nullopt;
}

double Run::roomFor(const Object &object) const
{
    if (object.flags & CentredOnBand)
        return m_bandWidth;
    switch (object.align) {
    case HAlign::Right:
        return object.left + object.width;
    case HAlign::Center:
        return 2 * std::min(object.left + object.width / 2, m_bandWidth - object.left - object.width / 2);
    default:
        return m_bandWidth - object.left;
    }
}

BandLayout Run::measure(const Band &band, int record) const
{
    BandLayout layout;
    layout.height = band.height;
    for (const Object &object : band.objects) {
        MemoLayout memo;
        memo.font = object.font;
        if (object.kind == ObjectKind::Memo) {
            const QString text = substitute(object.text, record);
            const bool auto_ = object.flags & AutoWidth;
            if (PersianText::isFigure(text)) {
                // A figure keeps to its own cell, even where the template lets a text grow:
                // grown, it would run over its neighbours.
                memo = fitFigure(text, object, object.width, auto_);
            } else if (object.flags & KeepsToBox) {
                memo = fitToBox(text, object);
            } else {
                memo.text = LayoutEngine::layoutText(text, object.font, object.width - 2 * LayoutEngine::GapX,
                                                     auto_ ? (object.flags | NoWrap) : object.flags);
                memo.width = auto_ ? memo.text.naturalWidth + 2 * LayoutEngine::GapX : object.width;
            }
            if (auto_ && !PersianText::isFigure(text) && !(object.flags & KeepsToBox)) {
                // A growing memo stops at the edge of the paper and wraps there instead of
                // running off it: a very long name is printed whole, on more lines.
                const double room = roomFor(object);
                if (memo.width > room) {
                    memo.width = room;
                    memo.overflowed = true;
                    memo.text = LayoutEngine::layoutText(text, object.font, room - 2 * LayoutEngine::GapX,
                                                         (object.flags & ~NoWrap) | WordBreak);
                }
            }
            memo.textHeight =
                memo.text.lines.size() * memo.text.lineHeight + LayoutEngine::GapY + memo.text.below;
            if ((object.flags & KeepsToBox) && memo.overflowed && memo.textHeight > object.height)
                layout.pushes.append({object.top + object.height, memo.textHeight - object.height});
        }
        layout.memos.append(memo);
    }
    layout.height += layout.shiftAt(band.height);
    if (band.stretch) {
        for (qsizetype i = 0; i < band.objects.size(); ++i) {
            const Object &object = band.objects.at(i);
            if (object.kind == ObjectKind::Memo)
                layout.height = std::max(layout.height, object.top + layout.shiftAt(object.top) +
                                                            layout.memos.at(i).textHeight);
        }
    }
    return layout;
}

MemoLayout Run::fitFigure(const QString &text, const Object &object, double room, bool autoWidth) const
{
    // One line, at the template's size when it fits, else smaller, down to the smallest
    // size that still reads; never wrapped.
    MemoLayout memo;
    memo.font = object.font;
    const double available = room - 2 * LayoutEngine::GapX;
    memo.text = LayoutEngine::layoutText(text, memo.font, available, NoWrap);
    while (memo.text.naturalWidth > available && memo.font.pointSize > kSmallestFigure) {
        memo.font.pointSize = std::max(kSmallestFigure, memo.font.pointSize - 0.5);
        memo.text = LayoutEngine::layoutText(text, memo.font, available, NoWrap);
    }
    // Cut, it would be read as a smaller amount: marks that cannot be misread stand in its
    // place, as a spreadsheet shows a number too wide for its column.
    if (memo.text.naturalWidth > available) {
        QString marks = QStringLiteral("#");
        while (
            LayoutEngine::layoutText(marks + QLatin1Char('#'), memo.font, available, NoWrap).naturalWidth <=
            available)
            marks += QLatin1Char('#');
        memo.text = LayoutEngine::layoutText(marks, memo.font, available, NoWrap);
    }
    memo.width = autoWidth ? std::min(room, memo.text.naturalWidth + 2 * LayoutEngine::GapX) : object.width;
    if (memo.font.pointSize < object.font.pointSize)
        memo.lowered =
            LayoutEngine::layoutText(text, object.font, available, NoWrap).ascent - memo.text.ascent;
    return memo;
}

MemoLayout Run::fitToBox(const QString &text, const Object &object) const
{
    // Smaller while one line does not fit, down to a size that still reads well, on the line
    // its full size would have; then on as many lines as it needs at that size.
    MemoLayout memo;
    memo.font = object.font;
    const double available = object.width - 2 * LayoutEngine::GapX;
    memo.text = LayoutEngine::layoutText(text, memo.font, available, NoWrap);
    while (memo.text.naturalWidth > available && memo.font.pointSize > kSmallestText) {
        memo.font.pointSize = std::max(kSmallestText, memo.font.pointSize - 0.5);
        memo.text = LayoutEngine::layoutText(text, memo.font, available, NoWrap);
    }
    if (memo.text.naturalWidth > available) {
        memo.text = LayoutEngine::layoutText(text, memo.font, available, WordBreak);
        memo.overflowed = true;
    } else if (memo.font.pointSize < object.font.pointSize) {
        memo.lowered =
            LayoutEngine::layoutText(text, object.font, available, NoWrap).ascent - memo.text.ascent;
    }
    memo.width = (object.flags & AutoWidth)
                     ? std::min(object.width, memo.text.naturalWidth + 2 * LayoutEngine::GapX)
                     : object.width;
    return memo;
}

void Run::place(const Band &band, const BandLayout &layout, double y)
{
    Page &page = m_out.pages.last();
    const double x0 = m_template.leftMargin;
    for (qsizetype i = 0; i < band.objects.size(); ++i) {
        const Object &object = band.objects.at(i);
        const double top = object.top + layout.shiftAt(object.top);
        const QRectF box(x0 + object.left, y + top, object.width, object.height);
        switch (object.kind) {
        case ObjectKind::Rectangle:
            page.rectangles.append(box);
            break;
        case ObjectKind::Line:
            page.lines.append({box.topLeft(), QPointF(box.left() + object.width, box.top() + object.height)});
            break;
        case ObjectKind::Picture: {
            PictureItem picture;
            picture.frame = box;
            if (object.fileLink.isEmpty()) {
                picture.image = object.picture;
            } else if (QFileInfo::exists(object.fileLink)) {
                // Read no larger than the frame needs at print resolution: a huge logo
                // costs no more than a small one.
                // The first run only counts pages, and pictures never change the layout.
                if (m_totalPages > 0) {
                    const QSize limit(int(object.width / 25.4 * 300), int(object.height / 25.4 * 300));
                    const QString key = QStringLiteral("%1x%2:%3")
                                            .arg(limit.width())
                                            .arg(limit.height())
                                            .arg(object.fileLink);
                    auto found = m_pictures.constFind(key);
                    if (found == m_pictures.constEnd())
                        found = m_pictures.insert(key, readPictureWithin(object.fileLink, limit));
                    picture.image = *found;
                }
            }
            if (!picture.image.isNull()) {
                const QSizeF size = QSizeF(picture.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
                picture.drawn = QRectF(box.topLeft(), size);
            }
            page.pictures.append(picture);
            break;
        }
        case ObjectKind::Memo: {
            const MemoLayout &memo = layout.memos.at(i);
            double left = object.left;
            if (object.flags & AutoWidth) {
                if (object.align == HAlign::Right)
                    left = object.left + object.width - memo.width;
                else if (object.align == HAlign::Center)
                    left = object.left + (object.width - memo.width) / 2;
            }
            if (object.flags & CentredOnBand)
                left = (m_bandWidth - memo.width) / 2;
            double height = object.height;
            if (object.flags & StretchToBand)
                height = layout.height - top;
            else if (band.stretch || memo.overflowed)
                height = std::max(object.height, memo.textHeight);
            TextItem text;
            text.rect = QRectF(x0 + left, y + top, memo.width, height);
            text.lineHeight = memo.text.lineHeight;
            text.ascent = memo.text.ascent;
            text.gapX = LayoutEngine::GapX;
            text.gapY = LayoutEngine::GapY + memo.lowered;
            text.font = memo.font;
            text.align = object.align;
            // Lines that start below the box are clipped away.
            for (qsizetype line = 0; line < memo.text.lines.size(); ++line) {
                if (text.gapY + line * text.lineHeight < height)
                    text.lines.append(memo.text.lines.at(line));
            }
            page.texts.append(text);
            if (object.flags & FrameLeft)
                page.lines.append({text.rect.topLeft(), text.rect.bottomLeft()});
            if (object.flags & FrameRight)
                page.lines.append({text.rect.topRight(), text.rect.bottomRight()});
            break;
        }
        }
    }
}

void Run::newPage()
{
    Page page;
    page.width = m_template.pageWidth;
    page.height = m_template.pageHeight;
    m_out.pages.append(page);
    m_y = m_template.topMargin;
    m_pageFirst = m_pageEnd;
    placeBand(BandKind::PageHeader);
    if (m_out.pages.size() > 1)
        placeBand(BandKind::BroughtForward);
}

void Run::placeBand(BandKind kind)
{
    if (const Band *band = m_template.band(kind)) {
        const BandLayout layout = measure(*band, -1);
        place(*band, layout, m_y);
        m_y += layout.height;
    }
}

Prepared Run::run()
{
    m_out.templateName = m_template.name;
    m_out.paperCode = m_template.paperCode;
    m_out.pageWidth = m_template.pageWidth;
    m_out.pageHeight = m_template.pageHeight;
    newPage();
    if (const Band *master = m_template.band(BandKind::MasterData)) {
        int rowsOnPage = 0;
        for (int record = 0; record < m_records; ++record) {
            if (m_rows->size() <= record)
                m_rows->append(measure(*master, record));
            const BandLayout &layout = m_rows->at(record);
            // A row that does not fit goes to the next page; a row taller than a whole page
            // is printed all the same rather than forever moved on.
            if (m_y + layout.height + m_carriedRoom > m_bottom && rowsOnPage > 0) {
                placeBand(BandKind::ColumnFooter);
                placeBand(BandKind::CarriedForward);
                newPage();
                rowsOnPage = 0;
            }
            place(*master, layout, m_y);
            m_y += layout.height;
            m_pageEnd = record + 1;
            ++rowsOnPage;
        }
    }
    placeBand(BandKind::ColumnFooter);
    if (const Band *summary = m_template.band(BandKind::ReportSummary)) {
        BandLayout layout = measure(*summary, -1);
        if (m_y + layout.height > m_bottom) {
            placeBand(BandKind::CarriedForward);
            newPage();
            layout = measure(*summary, -1);
        }
        place(*summary, layout, m_y);
    }
    return m_out;
}

} // namespace

LayoutEngine::TextLayout LayoutEngine::layoutText(const QString &text, const Font &font, double width,
                                                  int flags)
{
    TextLayout result;
    const QImage &device = referenceDevice();
    const QFont qfont = printFont(font);
    QFont screenFont(font.family);
    screenFont.setPointSizeF(font.pointSize);
    screenFont.setBold(font.bold);
    const QFontMetricsF lineMetrics(screenFont, &device);
    result.lineHeight = lineMetrics.lineSpacing() * kMmPerPx;
    result.ascent = lineMetrics.ascent() * kMmPerPx;
    // Under the last line, as much room below the tails as there is above the first line, so
    // that a frame line under the text does not cross them.
    result.below = std::max(GapY, result.ascent + tailDepth(qfont) - result.lineHeight + GapY);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    if (flags & NoWrap)
        option.setWrapMode(QTextOption::NoWrap);
    else if (flags & WordBreak)
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    else
        option.setWrapMode(QTextOption::WordWrap);
    const double widthPx = (flags & NoWrap) ? 1e9 : std::max(1.0, width / kMmPerPx);

    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            result.lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, qfont, &device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            result.lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            result.naturalWidth = std::max(result.naturalWidth, line.naturalTextWidth() * kMmPerPx);
        }
        layout.endLayout();
    }
    return result;
}

Prepared LayoutEngine::prepare(const Template &report, int recordCount, const Resolver &resolve,
                               const RangeTotal &total)
{
    // The page count is known only at the end; the second run writes it into every page.
    // Rows do not depend on it and are measured once.
    QList<BandLayout> rows;
    rows.reserve(recordCount);
    const int pages = int(Run(report, recordCount, resolve, total, 0, &rows).run().pages.size());
    return Run(report, recordCount, resolve, total, pages, &rows).run();
}

} // namespace Report
