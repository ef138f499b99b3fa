#pragma once

#include "archive/Archive.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The sales table as CSV, for the sales window and "tolvex --sales" alike.
namespace SalesCsv {

// The period,invoices,total lines, header first.
QByteArray encode(const QList<SalesLine> &lines);
// Writes the table to path through SafeFile; false with the reason when it could not.
bool write(const QString &path, const QList<SalesLine> &lines, QString *reason);

} // namespace SalesCsv
