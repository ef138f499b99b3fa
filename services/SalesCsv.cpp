#include "services/SalesCsv.h"

#include "core/SafeFile.h"

namespace SalesCsv {

QByteArray encode(const QList<SalesLine> &lines)
{
    QByteArray csv("period,invoices,total\n");
    for (const SalesLine &line : lines) {
        csv += line.period.toUtf8() + ',' + QByteArray::number(line.invoices) + ',';
        // An unknown total stays empty rather than a wrong figure.
        if (line.total)
            csv += QByteArray::number(*line.total);
        csv += '\n';
    }
    return csv;
}

bool write(const QString &path, const QList<SalesLine> &lines, QString *reason)
{
    return SafeFile::write(path, encode(lines), reason);
}

} // namespace SalesCsv
