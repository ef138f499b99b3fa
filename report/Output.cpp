#include "report/Output.h"

#include "report/PdfWriter.h"
#include "report/Renderer.h"

#include "core/SafeFile.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace Report {

namespace {

QPageSize pageSizeOf(const Prepared &report)
{
    if (report.paperCode == 9)
        return QPageSize(QPageSize::A4);
    return QPageSize(QSizeF(report.pageWidth, report.pageHeight), QPageSize::Millimeter,
                     QStringLiteral("%1 x %2 mm").arg(report.pageWidth).arg(report.pageHeight),
                     QPageSize::ExactMatch);
}

// Draws every page on a device whose page is the whole paper, at the page's true size in the
// middle of the paper, or smaller, in both directions alike, when the paper is smaller.
bool paintPages(const Prepared &report, QPagedPaintDevice *device, QPainter &painter,
                const Progress &progress)
{
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !device->newPage())
            return false;
        renderPage(painter, report.pages.at(i), placeOnPaper(report.pages.at(i), *device));
        if (progress && !progress(int(i + 1), int(report.pages.size())))
            return false;
    }
    return true;
}

bool printToPdfFile(const Prepared &report, const QPrinter &printer, QString *error)
{
    const QString path = printer.outputFileName();
    const QString problem = SafeFile::targetProblem(path);
    if (!problem.isEmpty()) {
        *error = path + QStringLiteral(": ") + problem;
        return false;
    }
    QByteArray pdf;
    QString reason;
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    if (!pdfDocument(report, paper, printer.docName(), &pdf, error))
        return false;
    if (!SafeFile::write(path, pdf, &reason)) {
        *error = path + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

} // namespace

QRectF placeOnPaper(const Page &page, const QPaintDevice &device)
{
    const QSizeF paper(device.width(), device.height());
    const QSizeF trueSize(page.width / 25.4 * device.physicalDpiX(),
                          page.height / 25.4 * device.physicalDpiY());
    const double scale =
        std::min({1.0, paper.width() / trueSize.width(), paper.height() / trueSize.height()});
    const QSizeF drawn = trueSize * scale;
    return QRectF(QPointF((paper.width() - drawn.width()) / 2, (paper.height() - drawn.height()) / 2), drawn);
}

QString cancelledReason()
{
    return QStringLiteral("به درخواست شما لغو شد");
}

bool writePdf(const Prepared &report, QIODevice *device, const QString &title, QString *error,
              const Progress &progress)
{
    // Written whole first, so that nothing of a failed or cancelled PDF goes out.
    QByteArray pdf;
    if (!pdfDocument(report, {}, title, &pdf, error, progress))
        return false;
    if ((!device->isOpen() && !device->open(QIODevice::WriteOnly)) || device->write(pdf) != pdf.size()) {
        *error = device->errorString();
        return false;
    }
    return true;
}

void setUpPrinter(const Prepared &report, QPrinter *printer)
{
    // Qt's print dialog lists only standard papers and puts its first one, Letter, in place of
    // any other size; the 145 x 210 mm page is offered on A5, where it prints at its true size.
    QPageSize paper = pageSizeOf(report);
    if (paper.id() == QPageSize::Custom) {
        for (const QPageSize::PageSizeId standard : {QPageSize::A5, QPageSize::A4}) {
            if (QPageSize(standard).rect(QPageSize::Millimeter).contains(paper.rect(QPageSize::Millimeter))) {
                paper = QPageSize(standard);
                break;
            }
        }
    }
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

bool print(const Prepared &report, QPrinter *printer, QString *error)
{
    // Printed to a file, the PDF is the export's, on the printer's paper, so that its text reads
    // back as words; a device or a pipe of that name is refused.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return printToPdfFile(report, *printer, error);
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("چاپگر آماده چاپ نشد");
        return false;
    }
    // The whole paper in the printer's own resolution; pages map onto it one to one.
    const bool done = paintPages(report, printer, painter, {});
    painter.end();
    if (!done) {
        *error = QStringLiteral("صفحه بعد به چاپگر فرستاده نشد");
        return false;
    }
    return true;
}

} // namespace Report
