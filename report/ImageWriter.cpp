/*
 * Turns each page of a prepared report into a picture and saves the set as JPG, BMP or GIF files.
 * writeImages draws each page with renderPageImage and encodes it in memory. Only after the last
 * page does it commit the whole batch, under the names imageFileNames derives. writeGif encodes
 * through giflib: it keeps the exact colours when a page has at most 256, and otherwise quantises
 * them and then corrects the palette.
 */
#include "report/Exporters.h"

#include "core/SafeFile.h"
#include "report/Renderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <gif_lib.h>
#include <vector>

namespace Report {

QStringList imageFileNames(const QString &path, int pages)
{
    // A single page keeps the chosen name as it is, and so does an empty report.
    if (pages <= 1)
        return {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The stem drops the suffix and its dot. For 3 pages, "out/inv.jpg" gives out/inv.1.jpg,
    // out/inv.2.jpg and out/inv.3.jpg; a name with no suffix, such as "inv", gives inv.1, inv.2,
    // inv.3.
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    QStringList names;
    for (int i = 1; i <= pages; ++i)
        names.append(suffix.isEmpty() ? QStringLiteral("%1.%2").arg(stem).arg(i)
                                      : QStringLiteral("%1.%2.%3").arg(stem).arg(i).arg(suffix));
    return names;
}

QImage renderPageImage(const Page &page, int dotsPerInch)
{
    // Page sizes are in millimetres: 210 mm at 150 dpi is 210 / 25.4 * 150 = 1240.16, rounded to
    // 1240 pixels.
    const QSize size(int(std::lround(page.width / 25.4 * dotsPerInch)),
                     int(std::lround(page.height / 25.4 * dotsPerInch)));
    QImage image(size, QImage::Format_RGB32);
    // A zero size or a failed allocation gives a null image, which writeImages reports as a page
    // that could not be made.
    if (image.isNull())
        return image;
    // The resolution is stored with the image: 150 dpi is 150 / 0.0254 = 5905.5, rounded to 5906
    // dots per metre.
    const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new image's pixels are undefined, so the white paper is painted before the page is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, page, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

namespace {

int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    // UserData is the device given to EGifOpen. The byte count written, or -1 on failure, goes
    // back to giflib.
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// giflib's own texts are English; the user reads the reason inside a Persian message.
QString gifReason(int code)
{
    switch (code) {
    case E_GIF_ERR_WRITE_FAILED:
    case E_GIF_ERR_CLOSE_FAILED:
    case E_GIF_ERR_NOT_WRITEABLE:
        return QStringLiteral("تصویر GIF نوشته نشد");
    case E_GIF_ERR_DISK_IS_FULL:
        return QStringLiteral("دیسک پر است");
    case E_GIF_ERR_NOT_ENOUGH_MEM:
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return QStringLiteral("حافظه کافی نیست");
    default:
        return QStringLiteral("تصویر GIF ساخته نشد (خطای %1)").arg(code);
    }
}

} // namespace

bool writeGif(const QImage &source, QIODevice *device, QString *error)
{
    // RGB32 makes each scan line an array of QRgb, which both pixel loops read directly.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    std::vector<GifByteType> indices(size_t(width) * size_t(height));
    std::vector<GifColorType> palette(256);
    int colours = 256;

    // A page of few colours keeps them exactly; otherwise they are quantised to 256.
    QHash<QRgb, int> exact;
    // The scan stops as soon as a 257th colour is found. The indices stored up to then no longer
    // matter, because the quantiser rewrites every one of them.
    for (int y = 0; y < height && exact.size() <= 256; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width && exact.size() <= 256; ++x) {
            const QRgb rgb = line[x] & 0xFFFFFF;
            if (!exact.contains(rgb)) {
                const int index = int(exact.size());
                exact.insert(rgb, index);
                if (index < 256)
                    palette[size_t(index)] = {GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)),
                                              GifByteType(qBlue(rgb))};
            }
            indices[size_t(y) * size_t(width) + size_t(x)] = GifByteType(exact.value(rgb));
        }
    }
    if (exact.size() > 256) {
        std::vector<GifByteType> red(indices.size());
        std::vector<GifByteType> green(indices.size());
        std::vector<GifByteType> blue(indices.size());
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                red[at] = GifByteType(qRed(line[x]));
                green[at] = GifByteType(qGreen(line[x]));
                blue[at] = GifByteType(qBlue(line[x]));
            }
        }
        // The quantiser fills indices and palette, and sets colours to the number of entries it
        // produced.
        if (GifQuantizeBuffer(unsigned(width), unsigned(height), &colours, red.data(), green.data(),
                              blue.data(), indices.data(), palette.data()) == GIF_ERROR) {
            *error = QStringLiteral("رنگ‌های تصویر به 256 رنگ کاسته نشد");
            return false;
        }
        // The quantiser works on 5 bits a colour, which turns white into light grey: each
        // palette entry becomes the true average of the pixels that use it.
        std::vector<qint64> sums(256 * 3, 0);
        std::vector<qint64> counts(256, 0);
        for (size_t at = 0; at < indices.size(); ++at) {
            const size_t index = indices[at];
            sums[index * 3] += red[at];
            sums[index * 3 + 1] += green[at];
            sums[index * 3 + 2] += blue[at];
            ++counts[index];
        }
        // Each entry gets the rounded average of its pixels. For example, three pixels of red 255
        // and one of 251 sum to 1016 over 4, so (1016 + 2) / 4 = 254. An entry no pixel uses keeps
        // the quantiser's value.
        for (size_t index = 0; index < 256; ++index) {
            if (counts[index] == 0)
                continue;
            palette[index] = {GifByteType((sums[index * 3] + counts[index] / 2) / counts[index]),
                              GifByteType((sums[index * 3 + 1] + counts[index] / 2) / counts[index]),
                              GifByteType((sums[index * 3 + 2] + counts[index] / 2) / counts[index])};
        }
    }

    int status = 0;
    GifFileType *gif = EGifOpen(device, writeToDevice, &status);
    if (!gif) {
        *error = gifReason(status);
        return false;
    }
    // The map always has 256 entries, matching the 8 bits per pixel of the screen descriptor.
    // Entries past the colours found stay black and unused.
    ColorMapObject *map = GifMakeMapObject(256, palette.data());
    // One frame covers the whole screen, with no interlacing and no local colour map.
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(width), width) != GIF_ERROR;
    if (!ok)
        *error = gifReason(gif->Error);
    if (map)
        GifFreeMapObject(map);
    // The file is always closed, on success and on failure. A close error is reported only when no
    // earlier one was, so the first reason wins.
    if (EGifCloseFile(gif, &status) == GIF_ERROR && ok) {
        *error = gifReason(status);
        ok = false;
    }
    return ok;
}

bool writeImages(const Prepared &report, const QString &path, const QString &format, int dotsPerInch,
                 QString *error, const Progress &progress)
{
    // Names are fixed up front from the page count, so a one-page report writes exactly the chosen
    // path.
    const QStringList names = imageFileNames(path, int(report.pages.size()));
    // Every page is written before any replaces an earlier export.
    SafeFile::WriteBatch batch;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        const QImage image = renderPageImage(report.pages.at(i), dotsPerInch);
        // A page with no room in memory at this resolution (or of no size) has no image.
        if (image.isNull()) {
            *error = QStringLiteral("تصویر صفحه %1 ساخته نشد").arg(i + 1);
            return false;
        }
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        bool written = false;
        if (format == QLatin1String("gif")) {
            written = writeGif(image, &encoded, error);
        } else {
            // Any format other than gif or bmp is written as JPEG, and quality 90 applies only to
            // JPEG.
            QImageWriter writer(&encoded, format == QLatin1String("bmp") ? "bmp" : "jpg");
            if (format != QLatin1String("bmp"))
                writer.setQuality(90);
            written = writer.write(image);
            // Without Qt's plugin for the format nothing can be written; anything else is rare.
            if (!written)
                *error = writer.error() == QImageWriter::UnsupportedFormatError
                             ? QStringLiteral("این سیستم تصویر %1 نمی‌سازد")
                                   .arg(format.toUpper())
                             : QStringLiteral("تصویر صفحه %1 ساخته نشد").arg(i + 1);
        }
        if (!written)
            return false;
        if (!batch.add(names.at(i), encoded.data())) {
            *error = batch.reason();
            return false;
        }
        // Cancelling returns before the commit, so no page replaces an existing file.
        if (progress && !progress(int(i + 1), int(report.pages.size()))) {
            *error = cancelledReason();
            return false;
        }
    }
    if (!batch.commit()) {
        *error = batch.reason();
        return false;
    }
    return true;
}

} // namespace Report
