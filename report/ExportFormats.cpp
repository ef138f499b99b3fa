#include "report/ExportFormats.h"

#include "core/SafeFile.h"
#include "report/Exporters.h"

#include <QBuffer>

namespace Report {

namespace {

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

ExportFormat::Writer images(const QString &format)
{
    return [format](const Prepared &report, const QString &path, int dotsPerInch, const QString &,
                    QString *error, const Progress &progress) {
        return writeImages(report, path, format, dotsPerInch, error, progress);
    };
}

bool rtf(const Prepared &report, const QString &path, int, const QString &, QString *error, const Progress &)
{
    return writeRtf(report, path, error);
}

} // namespace

const QList<ExportFormat> &exportFormats()
{
    static const QList<ExportFormat> formats{
        {QStringLiteral("pdf"),
         QStringLiteral("PDF"),
         QStringLiteral("PDF|*.pdf"),
         {QStringLiteral("pdf")},
         false,
         pdf},
        {QStringLiteral("html"),
         QStringLiteral("HTML"),
         QStringLiteral("HTML|*.html;*.htm"),
         {QStringLiteral("html"), QStringLiteral("htm")},
         false,
         html},
        {QStringLiteral("jpg"),
         QStringLiteral("JPG"),
         QStringLiteral("JPG|*.jpg;*.jpeg"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg")},
         true,
         images(QStringLiteral("jpg"))},
        {QStringLiteral("gif"),
         QStringLiteral("GIF"),
         QStringLiteral("GIF|*.gif"),
         {QStringLiteral("gif")},
         true,
         images(QStringLiteral("gif"))},
        {QStringLiteral("bmp"),
         QStringLiteral("BMP"),
         QStringLiteral("BMP|*.bmp"),
         {QStringLiteral("bmp")},
         true,
         images(QStringLiteral("bmp"))},
        // The window's command for it is called DOC; word processors open it as a document.
        {QStringLiteral("rtf"),
         QStringLiteral("DOC"),
         QStringLiteral("RTF|*.rtf"),
         {QStringLiteral("rtf")},
         false,
         rtf},
    };
    return formats;
}

const ExportFormat *exportFormat(const QString &name)
{
    for (const ExportFormat &format : exportFormats()) {
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

QStringList exportFormatNames()
{
    QStringList names;
    for (const ExportFormat &format : exportFormats())
        names.append(format.name);
    return names;
}

} // namespace Report
