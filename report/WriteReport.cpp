#include "Exporters.h"

#include <QSaveFile>

namespace Report {

bool writeReport(const Prepared &report, const QString &format, const QString &path, int dotsPerInch,
                 const QString &title, QString *error, const Progress &progress)
{
    if (format == QLatin1String("html"))
        return writeHtml(report, path, error, progress);
    if (format == QLatin1String("rtf"))
        return writeRtf(report, path, error);
    if (format == QLatin1String("jpg") || format == QLatin1String("gif") || format == QLatin1String("bmp"))
        return writeImages(report, path, format, dotsPerInch, error, progress);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!writePdf(report, &file, title, error, progress)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Report
