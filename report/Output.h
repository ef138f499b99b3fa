#pragma once

#include "report/PreparedReport.h"

#include <functional>

class QIODevice;
class QPaintDevice;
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

// The pages on a printer at its own resolution: each at its true size in the middle of the
// paper the printer has, or scaled down alike in both directions when the paper is smaller.
bool print(const Prepared &report, QPrinter *printer, QString *error);
// Gives the printer the paper for the report's pages, portrait, before its dialog opens:
// A4 for the A4 invoice, A5 for the 145 x 210 mm one.
void setUpPrinter(const Prepared &report, QPrinter *printer);
// Where a page goes on a device whose page is the whole paper, in device pixels.
QRectF placeOnPaper(const Page &page, const QPaintDevice &device);

} // namespace Report
