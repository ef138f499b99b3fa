#include "report/Renderer.h"

#include "report/LayoutEngine.h"
#include "report/PrintFont.h"

#include <cmath>
#include <limits>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace Report {

namespace {

Qt::Alignment alignmentOf(const TextItem &text)
{
    const Qt::Alignment side = text.align == HAlign::Left    ? Qt::AlignLeft
                               : text.align == HAlign::Right ? Qt::AlignRight
                                                             : Qt::AlignHCenter;
    return Qt::AlignTop | Qt::AlignAbsolute | side;
}

QTextOption lineOption(const TextItem &text)
{
    QTextOption option(alignmentOf(text));
    option.setTextDirection(text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(std::lround(LayoutEngine::MeasuringDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// Where a run of one line is drawn, across the line's box, in millimetres from its left edge.
std::pair<double, double> runAcross(const TextItem &item, const QString &line, qsizetype first,
                                    qsizetype last)
{
    // Measured as the line is drawn.
    constexpr double mmPerPx = 25.4 / LayoutEngine::MeasuringDpi;
    QTextLayout layout(line, printFont(item.font), &measuringDevice());
    layout.setTextOption(lineOption(item));
    layout.beginLayout();
    QTextLine drawn = layout.createLine();
    drawn.setLineWidth(std::max(1.0, (item.rect.width() - 2 * item.gapX) / mmPerPx));
    layout.endLayout();
    // In a line that mixes directions, the run may be drawn in pieces: take them all.
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    for (qsizetype at = first; at <= last; ++at) {
        const double x = drawn.cursorToX(int(at));
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return {left * mmPerPx, right * mmPerPx};
}

// Draws a text's lines where the layout measured them. Each line is laid out on the device the
// layout measured on and drawn scaled to the target: hinted glyphs of a small raster font are
// wider than measured, and a figure that just fits its cell would otherwise outgrow it.
void drawText(QPainter &painter, const TextItem &text, const Page &page, const QRectF &target)
{
    constexpr double mmPerPx = 25.4 / LayoutEngine::MeasuringDpi;
    if (text.lines.isEmpty())
        return;
    const double sx = target.width() / page.width;
    const double sy = target.height() / page.height;
    auto map = [&](const QPointF &mm) {
        return QPointF(target.left() + mm.x() * sx, target.top() + mm.y() * sy);
    };
    const QFont font = printFont(text.font);
    // The line's baseline where the layout put it, whatever the printing font's own ascent.
    const double ascent = QFontMetricsF(font, &measuringDevice()).ascent() * mmPerPx;
    const double shift = text.ascent > 0 ? ascent - text.ascent : 0;
    const double inner = text.rect.width() - 2 * text.gapX;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        QTextLayout layout(text.lines.at(i), font, &measuringDevice());
        layout.setTextOption(lineOption(text));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(std::max(1.0, inner / mmPerPx));
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        const double top = text.rect.top() + text.gapY + i * text.lineHeight - shift;
        // A line that fits its box is drawn whole: its letters may reach a little past their
        // advance, into the box's margin or beyond, but never off the page. Only a line wider
        // than its box is cut at the box's sides, so that it is not printed over the next cell.
        // Lines are as high as in the screen font, and the printing font's tails reach further
        // below them (ح, ج, ع): a line whose baseline is in the box is drawn whole, above and
        // below. Only a line the box shows just the top of is cut at the box's foot, rather
        // than printed over what lies under it.
        const bool fits = line.naturalTextWidth() * mmPerPx <= inner + 1e-6;
        const bool whole = top + ascent <= text.rect.bottom() + 1e-9;
        const QRectF clip(fits ? 0 : text.rect.left(), 0, fits ? page.width : text.rect.width(),
                          whole ? page.height : text.rect.bottom());
        painter.save();
        painter.setClipRect(QRectF(map(clip.topLeft()), map(clip.bottomRight())), Qt::IntersectClip);
        painter.translate(map(QPointF(text.rect.left() + text.gapX, top)));
        painter.scale(sx * mmPerPx, sy * mmPerPx);
        layout.draw(&painter, QPointF(0, 0));
        painter.restore();
    }
}

} // namespace

QRectF textRect(const TextItem &item)
{
    return item.rect;
}

QString searchText(const TextItem &item)
{
    return item.lines.join(QLatin1Char(' '));
}

QRectF textSpan(const TextItem &item, qsizetype from, qsizetype length)
{
    QRectF span;
    qsizetype start = 0; // of the line in searchText
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        const QString &line = item.lines.at(i);
        const qsizetype first = std::max(from, start) - start;
        const qsizetype last = std::min(from + length, start + line.size()) - start;
        if (first < last) {
            const auto [left, right] = runAcross(item, line, first, last);
            const double top = item.rect.top() + item.gapY + i * item.lineHeight;
            span |= QRectF(item.rect.left() + item.gapX + left, top, right - left, item.lineHeight);
        }
        start += line.size() + 1;
    }
    const QRectF shown = span & item.rect;
    return shown.isEmpty() ? item.rect : shown;
}

void renderPage(QPainter &painter, const Page &page, const QRectF &target)
{
    const double sx = target.width() / page.width;
    const double sy = target.height() / page.height;
    auto map = [&](const QPointF &mm) {
        return QPointF(target.left() + mm.x() * sx, target.top() + mm.y() * sy);
    };
    auto mapRect = [&](const QRectF &mm) { return QRectF(map(mm.topLeft()), map(mm.bottomRight())); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(target, Qt::white);

    for (const PictureItem &picture : page.pictures) {
        if (!picture.image.isNull())
            painter.drawImage(mapRect(picture.drawn), picture.image);
    }

    // One pixel at 96 dots per inch, whatever the device.
    QPen pen(Qt::black, std::max(1.0, 25.4 / 96 * sx));
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QRectF &rect : page.rectangles)
        painter.drawRect(mapRect(rect));
    for (const LineItem &line : page.lines)
        painter.drawLine(map(line.from), map(line.to));

    painter.setPen(Qt::black);
    for (const TextItem &text : page.texts)
        drawText(painter, text, page, target);
    painter.restore();
}

} // namespace Report
