#include "report/Exporters.h"

#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "report/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QHash>

// Each page is one table on a grid made of the edges of everything on it: every text and
// picture gets a cell of its own, lines and rectangles become cell borders. Word processors
// keep such a table as it is, while positioned frames float: they overlap, cover each other
// and drift to other pages.
namespace Report {

namespace {

constexpr double kTwipsPerMm = 1440 / 25.4;
// Edges nearer than this (about 0.15 mm) are one; a finer grid gives rows too thin to hold.
constexpr int kSnap = 8;
// Each page starts with an empty paragraph one point high, which carries the page break;
// the table comes right after it, and the document ends with another, which must still fit
// on the last page.
constexpr int kLeadTwips = 20;
// Word processors that lack the template's fonts print in wider ones: LibreOffice prints
// Tahoma as DejaVu Sans, up to 16 % wider than the fonts we measure with, and its bold up to
// 23 %. A text's cell gets that much more room where there is free space beside it, or the
// text a smaller size, so that no line is broken again or cut.
double widerFont(const Font &font)
{
    return font.bold ? 1.25 : 1.18;
}
// Our fonts draw Persian digits narrow, some half as wide as Latin ones, while the fonts word
// processors print them in do not: DejaVu Sans draws each 0.54 of the size wide, against 0.57
// for our Latin digits. A line with figures is measured with them in Latin digits as well and
// the wider taken, so that the slack above covers them as it covers Latin text.
QString withLatinFigures(const QString &text)
{
    QString latin = PersianText::withAsciiDigits(text);
    latin.replace(QChar(0x066C), QLatin1Char(',')).replace(QChar(0x066B), QLatin1Char('.'));
    return latin;
}
// Below this a text would be no use to anyone.
constexpr double kSmallestPoints = 4;
// With exact line spacing, word processors put a line's baseline its font's descent above
// the line's bottom; Tahoma, Arial and DejaVu Sans descend 0.21 to 0.24 of their size.
constexpr double kDescent = 0.22;
// Borders as the screen draws them: one pixel at 96 dots per inch.
const QByteArray kBorder = "\\brdrs\\brdrw15";

int twips(double millimetres)
{
    return int(std::lround(millimetres * kTwipsPerMm));
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// Text as RTF: the control characters escaped, everything outside ASCII as \uN? (N a
// signed 16-bit number), so the file is plain ASCII whatever the code page.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code >= 0x20 && code < 0x80) {
            out += char(code);
        } else if (code == '\t') {
            out += "\\tab ";
        } else if (code >= 0x80) {
            out += "\\u" + number(qint16(code)) + '?';
        }
    }
    return out;
}

// Positions along one axis in twips; those closer than kSnap stand for the first of them.
class Axis
{
public:
    void add(int position) { m_edges.append(position); }
    void finish()
    {
        std::sort(m_edges.begin(), m_edges.end());
        QList<int> kept;
        for (const int edge : std::as_const(m_edges)) {
            if (kept.isEmpty() || edge - kept.last() > kSnap)
                kept.append(edge);
        }
        m_edges = kept;
    }
    // The nearest edge.
    int index(int position) const
    {
        const auto after = std::lower_bound(m_edges.cbegin(), m_edges.cend(), position);
        if (after == m_edges.cend())
            return int(m_edges.size()) - 1;
        if (after != m_edges.cbegin() && position - *(after - 1) < *after - position)
            return int(after - m_edges.cbegin()) - 1;
        return int(after - m_edges.cbegin());
    }
    int at(int i) const { return m_edges.at(i); }
    int size() const { return int(m_edges.size()); }

private:
    QList<int> m_edges;
};

// Pictures as PNG in hexadecimal, each once: every page has the logo.
class Pictures
{
public:
    const QByteArray &png(const QImage &image)
    {
        auto found = m_known.constFind(image.cacheKey());
        if (found == m_known.constEnd()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            found = m_known.insert(image.cacheKey(), png.toHex());
        }
        return *found;
    }

private:
    QHash<qint64, QByteArray> m_known;
};

// A border along x = at (down the page) or y = at (across it), from one position to another.
struct Segment
{
    int at;
    int from;
    int to;
};

// A text or picture, or a border standing in its way; twips from the page's corner.
struct Block
{
    const TextItem *text = nullptr;
    const PictureItem *picture = nullptr;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int contentBottom = 0; // below it a text's box is empty
    int natural = 0;       // a text's widest line
    int row1 = 0;          // grid rows [row1, row2) and columns [column1, column2)
    int row2 = 0;
    int column1 = 0;
    int column2 = 0;
};

bool overlaps(const Block &a, const Block &b)
{
    return a.left < b.right - kSnap && b.left < a.right - kSnap && a.top < b.bottom - kSnap &&
           b.top < a.bottom - kSnap;
}

// Two boxes may not share a cell. One whose content ends above the other gives up its empty
// lower part; otherwise the later box keeps the larger of its parts beside, above or below
// the earlier. False when nothing is left of it.
bool giveWay(Block &block, Block &earlier, bool earlierMayShrink)
{
    if (earlierMayShrink && earlier.top < block.top && earlier.contentBottom <= block.top + kSnap) {
        earlier.bottom = block.top;
        return true;
    }
    if (block.top < earlier.top && block.contentBottom <= earlier.top + kSnap) {
        block.bottom = earlier.top;
        return true;
    }
    Block side = block;
    if (side.left + side.right >= earlier.left + earlier.right)
        side.left = earlier.right;
    else
        side.right = earlier.left;
    Block across = block;
    if (across.top + across.bottom >= earlier.top + earlier.bottom)
        across.top = earlier.bottom;
    else
        across.bottom = earlier.top;
    auto area = [](const Block &part) {
        const qint64 width = part.right - part.left;
        const qint64 height = part.bottom - part.top;
        return width > 2 * kSnap && height > 2 * kSnap ? width * height : 0;
    };
    if (area(side) == 0 && area(across) == 0)
        return false;
    block = area(side) >= area(across) ? side : across;
    return true;
}

// A horizontal border, drawn as the top of a grid row or as the bottom of one.
struct Ledge
{
    Segment segment;
    int row;
    bool bottom;
};

class PageTable
{
public:
    PageTable(const Page &page, const QStringList &fonts, Pictures &pictures);
    // The page's paragraph with its break and slanting lines, then its table.
    QByteArray write(bool breakBefore);

private:
    void addLine(const QPointF &from, const QPointF &to);
    void place(Block block);
    void makeRows();
    void widenTexts();
    void placeLedges();
    QByteArray stretch(int first, int end);
    QByteArray textCell(const Block &cell, int width) const;
    QByteArray pictureCell(const Block &cell, int width, int height);
    static QByteArray slantingLine(const QPointF &from, const QPointF &to);

    int x(double mm) const { return std::clamp(twips(mm), 0, m_width); }
    int y(double mm) const { return std::clamp(twips(mm), m_top, m_bottom); }

    const QStringList &m_fonts;
    Pictures &m_pictures;
    int m_width;
    int m_top = kLeadTwips;
    int m_bottom;
    QByteArray m_slanting;
    QList<Segment> m_across;
    QList<Segment> m_down;
    QList<Block> m_borders;
    QList<Block> m_boxes; // pictures, then texts, as laid out
    QList<Block> m_cells; // the same with room for wider fonts
    Axis m_rows;
    QList<Ledge> m_ledges;
};

PageTable::PageTable(const Page &page, const QStringList &fonts, Pictures &pictures)
    : m_fonts(fonts), m_pictures(pictures), m_width(twips(page.width)),
      m_bottom(std::max(kLeadTwips + 1, twips(page.height) - 2 * kLeadTwips))
{
    for (const QRectF &rect : page.rectangles) {
        addLine(rect.topLeft(), rect.topRight());
        addLine(rect.bottomLeft(), rect.bottomRight());
        addLine(rect.topLeft(), rect.bottomLeft());
        addLine(rect.topRight(), rect.bottomRight());
    }
    for (const LineItem &line : page.lines)
        addLine(line.from, line.to);
    // A border can only run along a cell: a box that one crosses gives way to it, as a text
    // that reaches a little below the rectangle drawn around it.
    for (const Segment &segment : std::as_const(m_across)) {
        Block border;
        border.left = segment.from;
        border.right = segment.to;
        border.top = border.bottom = border.contentBottom = segment.at;
        m_borders.append(border);
    }
    for (const Segment &segment : std::as_const(m_down)) {
        Block border;
        border.left = border.right = segment.at;
        border.top = segment.from;
        border.bottom = border.contentBottom = segment.to;
        m_borders.append(border);
    }

    // Pictures first: they are drawn under the texts, and texts give way to them.
    for (const PictureItem &picture : page.pictures) {
        if (picture.image.isNull())
            continue;
        Block block;
        block.picture = &picture;
        block.left = x(picture.drawn.left());
        block.right = x(picture.drawn.right());
        block.top = y(picture.drawn.top());
        block.bottom = block.contentBottom = y(picture.drawn.bottom());
        place(block);
    }
    for (const TextItem &text : page.texts) {
        if (text.lines.join(QString()).trimmed().isEmpty())
            continue;
        Block block;
        block.text = &text;
        for (const QString &line : text.lines) {
            const QString latin = withLatinFigures(line);
            double width = LayoutEngine::layoutText(line, text.font, 0, NoWrap).naturalWidth;
            if (latin != line)
                width = std::max(width, LayoutEngine::layoutText(latin, text.font, 0, NoWrap).naturalWidth);
            block.natural = std::max(block.natural, twips(width));
        }
        block.left = x(text.rect.left());
        block.right = x(text.rect.right());
        block.top = y(text.rect.top());
        block.bottom = y(text.rect.bottom());
        block.contentBottom = y(text.rect.top() + text.gapY + text.lines.size() * text.lineHeight);
        place(block);
    }
    makeRows();
    widenTexts();
    placeLedges();
}

void PageTable::addLine(const QPointF &from, const QPointF &to)
{
    if (std::abs(from.y() - to.y()) < 0.01)
        m_across.append({y(from.y()), x(std::min(from.x(), to.x())), x(std::max(from.x(), to.x()))});
    else if (std::abs(from.x() - to.x()) < 0.01)
        m_down.append({x(from.x()), y(std::min(from.y(), to.y())), y(std::max(from.y(), to.y()))});
    else
        m_slanting += slantingLine(from, to);
}

void PageTable::place(Block block)
{
    for (Block &border : m_borders) {
        if (overlaps(block, border) && !giveWay(block, border, false))
            return;
    }
    for (Block &earlier : m_boxes) {
        if (overlaps(block, earlier) && !giveWay(block, earlier, true))
            return;
    }
    if (block.right - block.left > kSnap && block.bottom - block.top > kSnap)
        m_boxes.append(block);
}

// Rows between every two edges across the page.
void PageTable::makeRows()
{
    m_rows.add(m_top);
    for (const Block &box : std::as_const(m_boxes)) {
        m_rows.add(box.top);
        m_rows.add(box.bottom);
    }
    for (const Segment &segment : std::as_const(m_across))
        m_rows.add(segment.at);
    for (const Segment &segment : std::as_const(m_down)) {
        m_rows.add(segment.from);
        m_rows.add(segment.to);
    }
    m_rows.finish();
    const int rowCount = m_rows.size() - 1;
    for (Block &box : m_boxes) {
        box.row1 = std::min(m_rows.index(box.top), rowCount - 1);
        box.row2 = std::max(box.row1 + 1, m_rows.index(box.bottom));
    }
}

// Texts get the room a wider font needs on their open side(s), keeping their aligned edge:
// as far as the next border or picture, and beside another text as far as that one leaves
// free, or half way when both need more than there is.
void PageTable::widenTexts()
{
    const int gap = twips(LayoutEngine::GapX);
    QList<int> need(m_boxes.size(), 0);
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const Block &box = m_boxes.at(i);
        if (box.text)
            need[i] = std::max(0, int(std::ceil(box.natural * widerFont(box.text->font))) -
                                      (box.right - box.left - 2 * gap));
    }
    auto claim = [&](qsizetype i, HAlign side) {
        const HAlign align = m_boxes.at(i).text->align;
        return align == HAlign::Center ? need.at(i) / 2 : align == side ? 0 : need.at(i);
    };
    // Of the space between two texts, what the other keeps: what it needs while that leaves
    // this one its need, or half.
    auto kept = [](int free, int theirs, int ours) {
        return std::min(theirs, std::max(free / 2, free - ours));
    };
    m_cells = m_boxes;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const Block &box = m_boxes.at(i);
        if (!box.text)
            continue;
        int leftLimit = gap;
        int rightLimit = m_width - gap;
        auto obstacle = [&](int left, int right) {
            if (right <= box.left + kSnap)
                leftLimit = std::max(leftLimit, right + gap);
            if (left >= box.right - kSnap)
                rightLimit = std::min(rightLimit, left - gap);
        };
        for (qsizetype j = 0; j < m_boxes.size(); ++j) {
            const Block &other = m_boxes.at(j);
            if (j == i || other.row2 <= box.row1 || other.row1 >= box.row2)
                continue;
            if (!other.text) {
                obstacle(other.left, other.right);
            } else if (other.right <= box.left + kSnap) {
                const int free = std::max(0, box.left - other.right);
                leftLimit = std::max(
                    leftLimit, other.right + kept(free, claim(j, HAlign::Right), claim(i, HAlign::Left)));
            } else if (other.left >= box.right - kSnap) {
                const int free = std::max(0, other.left - box.right);
                rightLimit = std::min(
                    rightLimit, other.left - kept(free, claim(j, HAlign::Left), claim(i, HAlign::Right)));
            }
        }
        for (const Segment &segment : std::as_const(m_down)) {
            if (segment.to > m_rows.at(box.row1) + kSnap && segment.from < m_rows.at(box.row2) - kSnap)
                obstacle(segment.at, segment.at);
        }
        const int roomLeft = std::clamp(box.left + gap - leftLimit, 0, claim(i, HAlign::Left));
        const int roomRight = std::clamp(rightLimit - box.right + gap, 0, claim(i, HAlign::Right));
        const bool centred = box.text->align == HAlign::Center;
        Block &cell = m_cells[i];
        cell.left = box.left + gap - (centred ? std::min(roomLeft, roomRight) : roomLeft);
        cell.right =
            std::max(cell.left + 1, box.right - gap + (centred ? std::min(roomLeft, roomRight) : roomRight));
    }
}

// A horizontal border is the top of the row under it, or the bottom of the row over it where
// it would run along only a part of a text or picture below, or where no row is below.
void PageTable::placeLedges()
{
    const int rowCount = m_rows.size() - 1;
    for (const Segment &segment : std::as_const(m_across)) {
        const int k = m_rows.index(segment.at);
        auto partly = [&](bool above) {
            for (const Block &cell : std::as_const(m_cells)) {
                if ((above ? cell.row2 : cell.row1) != k)
                    continue;
                const bool touches =
                    std::min(cell.right, segment.to) - std::max(cell.left, segment.from) > kSnap;
                if (touches && (segment.from > cell.left + kSnap || segment.to < cell.right - kSnap))
                    return true;
            }
            return false;
        };
        if (k >= rowCount || (k > 0 && partly(false) && !partly(true)))
            m_ledges.append({segment, k - 1, true});
        else
            m_ledges.append({segment, k, false});
    }
}

QByteArray PageTable::write(bool breakBefore)
{
    QByteArray out = "\\pard\\plain";
    if (breakBefore)
        out += "\\pagebb";
    out += "\\sl-" + number(kLeadTwips) + "\\slmult0\\fs2\n" + m_slanting + "\\par\n";
    // Rows run together into stretches wherever a cell or a border crosses from one to the
    // next; each stretch has columns of its own, so an item row has only the item table's.
    const int rowCount = m_rows.size() - 1;
    QList<bool> joined(rowCount + 1, false);
    auto join = [&](int from, int to) {
        for (int k = from + 1; k < to; ++k)
            joined[k] = true;
    };
    for (const Block &box : std::as_const(m_boxes))
        join(box.row1, box.row2);
    for (const Segment &segment : std::as_const(m_down))
        join(m_rows.index(segment.from), m_rows.index(segment.to));
    for (int first = 0; first < rowCount;) {
        int end = first + 1;
        while (end < rowCount && joined[end])
            ++end;
        out += stretch(first, end);
        first = end;
    }
    return out;
}

QByteArray PageTable::stretch(int first, int end)
{
    // The columns: every edge of a cell or border in these rows, and the page's sides.
    Axis columns;
    columns.add(0);
    columns.add(m_width);
    QList<int> members;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).row1 >= first && m_cells.at(i).row1 < end) {
            members.append(int(i));
            columns.add(m_cells.at(i).left);
            columns.add(m_cells.at(i).right);
        }
    }
    QList<Segment> downHere;
    for (const Segment &segment : std::as_const(m_down)) {
        const int row = m_rows.index(segment.from);
        if (row >= first && row < end && m_rows.index(segment.to) > row) {
            downHere.append(segment);
            columns.add(segment.at);
        }
    }
    QList<Ledge> ledgesHere;
    for (const Ledge &ledge : std::as_const(m_ledges)) {
        if (ledge.row >= first && ledge.row < end) {
            ledgesHere.append(ledge);
            columns.add(ledge.segment.from);
            columns.add(ledge.segment.to);
        }
    }
    columns.finish();

    // Which cell holds each place of the grid, and where the borders are.
    const int columnCount = columns.size() - 1;
    const int height = end - first;
    QList<QList<int>> owner(height, QList<int>(columnCount, -1));
    QList<QList<bool>> topBorder(height, QList<bool>(columnCount, false));
    QList<QList<bool>> bottomBorder(height, QList<bool>(columnCount, false));
    QList<QList<bool>> sideBorder(height, QList<bool>(columnCount + 1, false));
    for (const int i : std::as_const(members)) {
        Block &cell = m_cells[i];
        cell.column1 = std::min(columns.index(cell.left), columnCount - 1);
        cell.column2 = std::max(cell.column1 + 1, columns.index(cell.right));
        // Boxes gave way to each other; should two still meet on the grid, the later is left
        // out rather than the table broken.
        bool free = true;
        for (int r = cell.row1; r < cell.row2; ++r) {
            for (int c = cell.column1; c < cell.column2; ++c)
                free = free && owner[r - first][c] < 0;
        }
        if (!free)
            continue;
        for (int r = cell.row1; r < cell.row2; ++r) {
            for (int c = cell.column1; c < cell.column2; ++c)
                owner[r - first][c] = i;
        }
    }
    for (const Segment &segment : std::as_const(downHere)) {
        const int c = columns.index(segment.at);
        for (int r = m_rows.index(segment.from); r < m_rows.index(segment.to); ++r)
            sideBorder[r - first][c] = true;
    }
    for (const Ledge &ledge : std::as_const(ledgesHere)) {
        QList<bool> &flags = (ledge.bottom ? bottomBorder : topBorder)[ledge.row - first];
        for (int c = columns.index(ledge.segment.from); c < columns.index(ledge.segment.to); ++c)
            flags[c] = true;
    }

    QByteArray out;
    for (int r = 0; r < height; ++r) {
        const int row = first + r;
        // Left to right with no cell padding: the cells are where the texts are.
        QByteArray definition =
            "\\trowd\\ltrrow\\trgaph0\\trleft0\\trrh-" + number(m_rows.at(row + 1) - m_rows.at(row)) +
            "\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\n";
        QByteArray contents;
        for (int c = 0; c < columnCount;) {
            const int i = owner[r][c];
            const Block *cell = i >= 0 ? &m_cells.at(i) : nullptr;
            int last = c + 1;
            if (cell) {
                last = cell->column2;
                if (cell->row2 - cell->row1 > 1)
                    definition += row == cell->row1 ? "\\clvmgf" : "\\clvmrg";
            } else {
                // Empty places side by side are one cell while their borders agree.
                while (last < columnCount && owner[r][last] < 0 && !sideBorder[r][last] &&
                       topBorder[r][last] == topBorder[r][c] && bottomBorder[r][last] == bottomBorder[r][c])
                    ++last;
            }
            const bool firstRow = !cell || row == cell->row1;
            const bool lastRow = !cell || row == cell->row2 - 1;
            bool top = false;
            bool bottom = false;
            for (int k = c; k < last; ++k) {
                top = top || (firstRow && topBorder[r][k]);
                bottom = bottom || (lastRow && bottomBorder[r][k]);
            }
            if (top)
                definition += "\\clbrdrt" + kBorder;
            if (sideBorder[r][c])
                definition += "\\clbrdrl" + kBorder;
            if (bottom)
                definition += "\\clbrdrb" + kBorder;
            if (last == columnCount && sideBorder[r][last])
                definition += "\\clbrdrr" + kBorder;
            definition += "\\clvertalt\\cellx" + number(columns.at(last)) + '\n';
            if (cell && row == cell->row1 && cell->text)
                contents += textCell(*cell, columns.at(last) - columns.at(c));
            else if (cell && row == cell->row1)
                contents += pictureCell(*cell, columns.at(last) - columns.at(c),
                                        m_rows.at(cell->row2) - m_rows.at(cell->row1));
            else
                contents += "\\pard\\plain\\intbl\\sl-" + number(kLeadTwips) + "\\slmult0\\fs2\\cell\n";
            c = last;
        }
        out += definition + contents + "\\row\n";
    }
    return out;
}

QByteArray PageTable::textCell(const Block &cell, int width) const
{
    const TextItem &text = *cell.text;
    // The size the text carries, or less where a wider font would not fit its cell.
    double points = text.font.pointSize;
    const double wanted = cell.natural * widerFont(text.font);
    if (wanted > width + kSnap)
        points *= width / wanted;
    const qint64 halfPoints =
        std::max<qint64>(qint64(kSmallestPoints * 2), qint64(std::floor(points * 2 + 0.01)));
    const QByteArray font = number(m_fonts.indexOf(text.font.family));
    const QByteArray size = number(halfPoints);
    // The first baseline where the layout has it.
    const double baseline =
        text.ascent > 0 ? text.ascent - text.lineHeight + kDescent * halfPoints / 2 * 25.4 / 72 : 0;
    const QByteArray before = number(std::max(0, twips(text.gapY + baseline)));
    const QByteArray align = text.align == HAlign::Left    ? "\\ql"
                             : text.align == HAlign::Right ? "\\qr"
                                                           : "\\qc";
    // Arabic letters take the font, size and weight after \rtlch\fcs1, the others those after
    // \ltrch\fcs0, in Word and LibreOffice alike; both say the same. The right-to-left runs are
    // Persian (\alang1065): without a language a reader picks its fallback fonts for its own
    // default complex script, and may set spaces, slashes and digits in a Devanagari font.
    QByteArray out = QByteArray("\\pard\\plain\\intbl") + (text.rightToLeft ? "\\rtlpar" : "\\ltrpar") +
                     align + "\\sb" + before + "\\sl-" + number(twips(text.lineHeight)) +
                     "\\slmult0{\\rtlch\\fcs1\\alang1065\\af" + font + "\\afs" + size +
                     (text.font.bold ? "\\ab" : "") + "\\ltrch\\fcs0\\f" + font + "\\fs" + size +
                     (text.font.bold ? "\\b" : "") + ' ';
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        if (i > 0)
            out += "\\line ";
        out += escaped(text.lines.at(i));
    }
    return out + "}\\cell\n";
}

QByteArray PageTable::pictureCell(const Block &cell, int width, int height)
{
    const QImage &image = cell.picture->image;
    return "\\pard\\plain\\intbl\\qc\\fs2{\\pict\\pngblip\\picw" + number(image.width()) + "\\pich" +
           number(image.height()) + "\\picwgoal" + number(width) + "\\pichgoal" + number(height) + "\n" +
           m_pictures.png(image) + "}\\cell\n";
}

// A line that no border can draw, as a drawing object on the page.
QByteArray PageTable::slantingLine(const QPointF &from, const QPointF &to)
{
    const QRectF box = QRectF(from, to).normalized();
    return "{\\*\\do\\dobxpage\\dobypage\\dodhgt0\\dpline\\dpptx" + number(twips(from.x() - box.left())) +
           "\\dppty" + number(twips(from.y() - box.top())) + "\\dpptx" + number(twips(to.x() - box.left())) +
           "\\dppty" + number(twips(to.y() - box.top())) + "\\dpx" + number(twips(box.left())) + "\\dpy" +
           number(twips(box.top())) + "\\dpxsize" + number(twips(box.width())) + "\\dpysize" +
           number(twips(box.height())) + "\\dplinew15\\dplinecor0\\dplinecog0\\dplinecob0\\dpfillpat0}\n";
}

QStringList fontsOf(const Prepared &report)
{
    QStringList fonts = {QStringLiteral("Tahoma"), QStringLiteral("Arial")};
    for (const Page &page : report.pages) {
        for (const TextItem &text : page.texts) {
            if (!fonts.contains(text.font.family))
                fonts.append(text.font.family);
        }
    }
    return fonts;
}

} // namespace

QByteArray rtfDocument(const Prepared &report)
{
    const QStringList fonts = fontsOf(report);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1256\\deff0\\deflang1065\n{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i)
        out += "{\\f" + number(i) + "\\fnil\\fcharset178 " + escaped(fonts.at(i)) + ";}";
    out += "}\n";
    out += "\\paperw" + number(twips(report.pageWidth)) + "\\paperh" + number(twips(report.pageHeight)) +
           "\\margl0\\margr0\\margt0\\margb0\\viewkind1\n";
    Pictures pictures;
    for (qsizetype p = 0; p < report.pages.size(); ++p)
        out += PageTable(report.pages.at(p), fonts, pictures).write(p > 0);
    out += "\\pard\\plain\\sl-" + number(kLeadTwips) + "\\slmult0\\fs2\\par\n}\n";
    return out;
}

bool writeRtf(const Prepared &report, const QString &path, QString *error)
{
    return SafeFile::write(path, rtfDocument(report), error);
}

} // namespace Report
