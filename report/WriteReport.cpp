/*
 * Looks the format name up among the known export formats and hands the prepared report to that
 * format's writer; an unknown name writes nothing and returns false.
 */
#include "report/Exporters.h"

#include "report/ExportFormats.h"

namespace Report {

bool writeReport(const Prepared &report, const QString &format, const QString &path, int dotsPerInch,
                 const QString &title, QString *error, const Progress &progress)
{
    const ExportFormat *known = exportFormat(format);
    if (!known) {
        if (error)
            *error = QStringLiteral("قالب «%1» شناخته نیست").arg(format);
        return false;
    }
    return known->write(report, path, dotsPerInch, title, error, progress);
}

} // namespace Report
