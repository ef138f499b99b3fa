#include "report/Renderer.h"

#include "report/PrintFont.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

namespace Report {

QRectF textRect(const TextItem &item)
{
    return item.rect;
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

    // Font sizes are in points of the device; the page may be drawn larger or smaller.
    const QPaintDevice *device = painter.device();
    const double deviceMmPx = device ? device->logicalDpiY() / 25.4 : sy;
    const double fontScale = sy / deviceMmPx;
    painter.setPen(Qt::black);
    for (const TextItem &text : page.texts) {
        if (text.lines.isEmpty())
            continue;
        QFont font = printFont(text.font);
        font.setPointSizeF(text.font.pointSize * fontScale);
        painter.setFont(font);
        // The line's baseline where the layout put it, whatever the printing font's own ascent.
        const double ascent = QFontMetricsF(font, painter.device()).ascent() / sy;
        const double shift = text.ascent > 0 ? ascent - text.ascent : 0;
        Qt::Alignment align = Qt::AlignTop | Qt::AlignAbsolute;
        align |= text.align == HAlign::Left    ? Qt::AlignLeft
                 : text.align == HAlign::Right ? Qt::AlignRight
                                               : Qt::AlignHCenter;
        QTextOption option(align);
        option.setTextDirection(text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        for (qsizetype i = 0; i < text.lines.size(); ++i) {
            const double top = text.rect.top() + text.gapY + i * text.lineHeight - shift;
            // A text is kept to its box sideways, so that a line too long for its cell is not
            // printed over the next one. Lines are as high as in the screen font, and the
            // printing font's tails reach further below them (ح, ج, ع): a line whose baseline
            // is in the box is drawn whole, above and below. Only a line the box shows just
            // the top of is cut at the box's foot, rather than printed over what lies under it.
            const bool whole = top + ascent <= text.rect.bottom() + 1e-9;
            const QRectF clip(text.rect.left(), 0, text.rect.width(),
                              whole ? page.height : text.rect.bottom());
            // drawText cuts a line to the rectangle it is given when the line's fonts reach
            // beyond it; given the rest of the page below, it leaves cutting to the clip.
            const QRectF line(text.rect.left() + text.gapX, top, text.rect.width() - 2 * text.gapX,
                              std::max(text.lineHeight + shift, page.height - top));
            painter.save();
            painter.setClipRect(mapRect(clip), Qt::IntersectClip);
            painter.drawText(mapRect(line), text.lines.at(i), option);
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace Report
