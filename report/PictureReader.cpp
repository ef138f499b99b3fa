#include "report/PictureReader.h"

#include "core/SafeFile.h"

#include <png.h>
#include <QFile>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace Report {

namespace {

// Above this many decoded bytes Qt's reader is not asked at all.
constexpr qint64 WholeDecodeLimit = 64ll * 1024 * 1024;

struct PngReadGuard
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE *file = nullptr;
    ~PngReadGuard()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

void ignoreWarning(png_structp, png_const_charp) {}

QImage readLargePng(const QString &path, QSize limit)
{
    PngReadGuard guard;
    guard.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!guard.file)
        return {};
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (!guard.png)
        return {};
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info)
        return {};
    // Declared before setjmp so a longjmp out of libpng frees them normally.
    std::vector<png_byte> row;
    std::vector<quint64> sums;
    std::vector<png_uint_32> start; // first source column of each result column, and the end
    QImage result;
    if (setjmp(png_jmpbuf(guard.png)))
        return {};
    png_init_io(guard.png, guard.file);
    png_read_info(guard.png, guard.info);
    const png_uint_32 width = png_get_image_width(guard.png, guard.info);
    const png_uint_32 height = png_get_image_height(guard.png, guard.info);
    // Interlaced rows arrive in passes and cannot be averaged one at a time.
    if (width == 0 || height == 0 || png_get_interlace_type(guard.png, guard.info) != PNG_INTERLACE_NONE)
        return {};

    // Everything to 8-bit RGBA.
    png_set_expand(guard.png);
    png_set_strip_16(guard.png);
    png_set_gray_to_rgb(guard.png);
    png_set_add_alpha(guard.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(guard.png, guard.info);
    if (png_get_rowbytes(guard.png, guard.info) != size_t(width) * 4)
        return {};

    const QSize target =
        QSize(int(qMin<png_uint_32>(width, INT_MAX)), int(qMin<png_uint_32>(height, INT_MAX)))
            .scaled(limit.boundedTo(QSize(int(width), int(height))), Qt::KeepAspectRatio)
            .expandedTo(QSize(1, 1));
    const int tw = target.width();
    const int th = target.height();
    result = QImage(target, QImage::Format_ARGB32);
    if (result.isNull())
        return {};
    row.resize(size_t(width) * 4);
    sums.assign(size_t(tw) * 5, 0); // r, g, b, a, count per target pixel
    start.resize(size_t(tw) + 1);
    for (int tx = 0; tx <= tw; ++tx)
        start[size_t(tx)] = png_uint_32((quint64(tx) * width + tw - 1) / quint64(tw));

    int currentRow = 0;
    const auto flush = [&](int ty) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(ty));
        for (int tx = 0; tx < tw; ++tx) {
            quint64 *s = &sums[size_t(tx) * 5];
            const quint64 n = qMax<quint64>(s[4], 1);
            out[tx] = qRgba(int(s[0] / n), int(s[1] / n), int(s[2] / n), int(s[3] / n));
            std::fill(s, s + 5, 0);
        }
    };
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(guard.png, row.data(), nullptr);
        const int ty = int(quint64(y) * quint64(th) / height);
        if (ty != currentRow) {
            flush(currentRow);
            currentRow = ty;
        }
        // Each result column sums its own run of source pixels in registers.
        const png_byte *p = row.data();
        for (int tx = 0; tx < tw; ++tx) {
            quint64 r = 0, g = 0, b = 0, a = 0;
            const png_uint_32 begin = start[size_t(tx)];
            const png_uint_32 end = start[size_t(tx) + 1];
            for (png_uint_32 x = begin; x < end; ++x, p += 4) {
                r += p[0];
                g += p[1];
                b += p[2];
                a += p[3];
            }
            quint64 *sum = &sums[size_t(tx) * 5];
            sum[0] += r;
            sum[1] += g;
            sum[2] += b;
            sum[3] += a;
            sum[4] += end - begin;
        }
    }
    flush(currentRow);
    return result;
}

} // namespace

QImage readPictureWithin(const QString &path, QSize limit)
{
    // A pipe or a device named as the logo would block the window or never end: only a
    // regular file is a picture, anything else prints no logo, as a missing file does.
    if (!SafeFile::isRegularFile(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && reader.format() == "png" &&
        qint64(size.width()) * size.height() * 4 > WholeDecodeLimit)
        return readLargePng(path, limit);
    if (size.isValid() && (size.width() > limit.width() || size.height() > limit.height()))
        reader.setScaledSize(size.scaled(limit, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace Report
