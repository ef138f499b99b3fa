#pragma once

#include "PreparedReport.h"

#include <functional>

class QIODevice;
class QPrinter;

namespace Report {

// Called after each page; false stops the output (a cancelled progress dialog).
using Progress = std::function<bool(int done, int total)>;

// The reason given when a progress callback stopped the output.
QString cancelledReason();

// The pages as a PDF at the template's exact page size, no device margins, fonts embedded
// and text selectable.
bool writePdf(const Prepared &report, QIODevice *device, const QString &title, QString *error,
              const Progress &progress = {});

// The pages on a printer at its own resolution, in the template's page size.
bool print(const Prepared &report, QPrinter *printer, QString *error);
void setUpPrinter(const Prepared &report, QPrinter *printer);

} // namespace Report
