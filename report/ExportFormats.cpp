/*
 * Binds each export format to its writer and keeps all of them in one list, built on first use,
 * which the name lookup and the name list both walk. The pdf adapter builds the whole file in
 * memory before saving it, while the others hand the path straight to their writers. Each adapter
 * drops the arguments its writer does not take, so the resolution reaches only the image writers.
 */
#include "report/ExportFormats.h"

#include "core/SafeFile.h"
#include "report/Exporters.h"

#include <QBuffer>

namespace Report {

namespace {

// Nothing is saved unless writePdf succeeds: the && skips SafeFile::write when the PDF could not
// be built, so the target is left as it was.
bool pdf(const Prepared &report, const QString &path, int, const QString &title, QString *error,
         const Progress &progress)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    return writePdf(report, &pdf, title, error, progress) && SafeFile::write(path, pdf.data(), error);
}

bool html(const Prepared &report, const QString &path, int, const QString &title, QString *error,
          const Progress &progress)
{
    return writeHtml(report, path, title, error, progress);
}

// The closure keeps its own copy of the format name, so one factory serves jpg, gif and bmp. The
// title is ignored here.
ExportFormat::Writer images(const QString &format)
{
    return [format](const Prepared &report, const QString &path, int dotsPerInch, const QString &,
                    QString *error, const Progress &progress) {
        return writeImages(report, path, format, dotsPerInch, error, progress);
    };
}

// The progress callback is not passed on, so an RTF export reports no progress and cannot be
// cancelled.
bool rtf(const Prepared &report, const QString &path, int, const QString &, QString *error, const Progress &)
{
    return writeRtf(report, path, error);
}

} // namespace

const QList<ExportFormat> &exportFormats()
{
    // A function-local static is built once, on the first call. Every reference and pointer into
    // it then stays valid for the rest of the program. The list order is not the ribbon order:
    // ribbonPlace puts bmp (3) before gif (4), although gif comes first in the list.
    static const QList<ExportFormat> formats{
        {.name = QStringLiteral("pdf"),
         .title = QStringLiteral("PDF"),
         .filter = QStringLiteral("PDF|*.pdf"),
         .suffixes = {QStringLiteral("pdf")},
         .command = QStringLiteral("actPDF"),
         .ribbonCaption = QStringLiteral("&PDF"),
         .ribbonPlace = 0,
         .description = QStringLiteral("صادر کردن به فرمت ثابت و کم حجم PDF"),
         .write = pdf},
        {.name = QStringLiteral("html"),
         .title = QStringLiteral("HTML"),
         .filter = QStringLiteral("HTML|*.html;*.htm"),
         .suffixes = {QStringLiteral("html"), QStringLiteral("htm")},
         .command = QStringLiteral("actHTML"),
         .ribbonCaption = QStringLiteral("&HTML"),
         .ribbonPlace = 1,
         .description = QStringLiteral("صادر کردن به فرمت صفحات اینترنتی"),
         .write = html},
        {.name = QStringLiteral("jpg"),
         .title = QStringLiteral("JPG"),
         .filter = QStringLiteral("JPG|*.jpg;*.jpeg"),
         .suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg")},
         .raster = true,
         .command = QStringLiteral("actJPG"),
         .ribbonCaption = QStringLiteral("&JPG"),
         .ribbonPlace = 2,
         .description = QStringLiteral("صادر کردن به فرمت تصویری"),
         .write = images(QStringLiteral("jpg"))},
        {.name = QStringLiteral("gif"),
         .title = QStringLiteral("GIF"),
         .filter = QStringLiteral("GIF|*.gif"),
         .suffixes = {QStringLiteral("gif")},
         .raster = true,
         .command = QStringLiteral("actGIF"),
         .ribbonCaption = QStringLiteral("&GIF"),
         .ribbonPlace = 4,
         .description = QStringLiteral("صادر کردن به فرمت تصویری"),
         .write = images(QStringLiteral("gif"))},
        {.name = QStringLiteral("bmp"),
         .title = QStringLiteral("BMP"),
         .filter = QStringLiteral("BMP|*.bmp"),
         .suffixes = {QStringLiteral("bmp")},
         .raster = true,
         .command = QStringLiteral("actBMP"),
         .ribbonCaption = QStringLiteral("&BMP"),
         .ribbonPlace = 3,
         .description = QStringLiteral("صادر کردن به فرمت تصویری"),
         .write = images(QStringLiteral("bmp"))},
        // The window's command for it is called DOC; word processors open it as a document.
        {.name = QStringLiteral("rtf"),
         .title = QStringLiteral("DOC"),
         .filter = QStringLiteral("RTF|*.rtf"),
         .suffixes = {QStringLiteral("rtf")},
         .command = QStringLiteral("actDOC"),
         .ribbonCaption = QStringLiteral("&DOC"),
         .ribbonPlace = 5,
         .description = QStringLiteral("صادر کردن به فرمت سند متنی"),
         .write = rtf},
    };
    return formats;
}

// Linear search with a case-sensitive exact match, so "PDF" finds nothing. A hit points into the
// static list.
const ExportFormat *exportFormat(const QString &name)
{
    for (const ExportFormat &format : exportFormats()) {
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

// Names come in list order: pdf, html, jpg, gif, bmp, rtf.
QStringList exportFormatNames()
{
    QStringList names;
    for (const ExportFormat &format : exportFormats())
        names.append(format.name);
    return names;
}

} // namespace Report
