#pragma once

#include "report/Output.h"
#include "report/PreparedReport.h"

#include <QString>
#include <QStringList>

// Writers of a prepared report in other formats. Each writes to a temporary file that
// replaces the target only when complete, so a failure leaves no half-written file.
namespace Report {

// One UTF-8 page with the given title: each report page a block of its size in the middle of
// the window, printed on a sheet of that size with no margin; every text absolutely placed with
// its lines, in the bundled print fonts, which the page carries as data; lines and rectangles
// as borders; pictures as PNG files in NAME_files/ beside it, each distinct picture once.
bool writeHtml(const Prepared &report, const QString &path, const QString &title, QString *error,
               const Progress &progress = {});

// The files an image export writes: the named file for one page, NAME.1.ext, NAME.2.ext...
// for more.
QStringList imageFileNames(const QString &path, int pages);
// One image per page on white at the given resolution: jpg (quality 90), bmp, or gif (at
// most 256 colours).
bool writeImages(const Prepared &report, const QString &path, const QString &format, int dotsPerInch,
                 QString *error, const Progress &progress = {});
QImage renderPageImage(const Page &page, int dotsPerInch);
// A GIF of one image: its own colours when it has 256 or fewer, otherwise quantised to 256.
bool writeGif(const QImage &image, QIODevice *device, QString *error);

// A word-processor document that keeps the page layout: each page one table with a cell for
// every text (right-to-left paragraphs, the report's line breaks) and picture (PNG), lines and
// rectangles as cell borders, a page break before each page.
QByteArray rtfDocument(const Prepared &report);
bool writeRtf(const Prepared &report, const QString &path, QString *error);

// Writes the report in one of the formats of exportFormats(), by its name.
bool writeReport(const Prepared &report, const QString &format, const QString &path, int dotsPerInch,
                 const QString &title, QString *error, const Progress &progress = {});

} // namespace Report
