#include "Exporters.h"

#include "SafeFile.h"

#include <QBuffer>

namespace Report {

bool writeReport(const Prepared &report, const QString &format, const QString &path, int dotsPerInch,
                 const QString &title, QString *error, const Progress &progress)
{
    if (format == QLatin1String("html"))
        return writeHtml(report, path, title, error, progress);
    if (format == QLatin1String("rtf"))
        return writeRtf(report, path, error);
    if (format == QLatin1String("jpg") || format == QLatin1String("gif") || format == QLatin1String("bmp"))
        return writeImages(report, path, format, dotsPerInch, error, progress);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    return writePdf(report, &pdf, title, error, progress) && SafeFile::write(path, pdf.data(), error);
}

} // namespace Report
