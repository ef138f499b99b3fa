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
        const double shift =
            text.ascent > 0 ? QFontMetricsF(font, painter.device()).ascent() / sy - text.ascent : 0;
        Qt::Alignment align = Qt::AlignTop | Qt::AlignAbsolute;
        align |= text.align == HAlign::Left    ? Qt::AlignLeft
                 : text.align == HAlign::Right ? Qt::AlignRight
                                               : Qt::AlignHCenter;
        QTextOption option(align);
        option.setTextDirection(text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        painter.save();
        painter.setClipRect(mapRect(text.rect), Qt::IntersectClip);
        for (qsizetype i = 0; i < text.lines.size(); ++i) {
            const QRectF line(text.rect.left() + text.gapX,
                              text.rect.top() + text.gapY + i * text.lineHeight - shift,
                              text.rect.width() - 2 * text.gapX, text.lineHeight + shift);
            painter.drawText(mapRect(line), text.lines.at(i), option);
        }
        painter.restore();
    }
    painter.restore();
}

} // namespace Report
