#include "Output.h"

#include "Renderer.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace Report {

namespace {

QPageSize pageSizeOf(const Prepared &report)
{
    if (report.paperCode == 9)
        return QPageSize(QPageSize::A4);
    return QPageSize(QSizeF(report.pageWidth, report.pageHeight), QPageSize::Millimeter,
                     QStringLiteral("%1 x %2 mm").arg(report.pageWidth).arg(report.pageHeight), QPageSize::ExactMatch);
}

// Draws every page on a device whose page is the whole paper.
bool paintPages(const Prepared &report, QPagedPaintDevice *device, QPainter &painter, const Progress &progress)
{
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !device->newPage())
            return false;
        const QRectF target(0, 0, device->width(), device->height());
        renderPage(painter, report.pages.at(i), target);
        if (progress && !progress(int(i + 1), int(report.pages.size())))
            return false;
    }
    return true;
}

} // namespace

QString cancelledReason()
{
    return QStringLiteral("به درخواست شما لغو شد");
}

bool writePdf(const Prepared &report, QIODevice *device, const QString &title, QString *error,
              const Progress &progress)
{
    QPdfWriter writer(device);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tolvex"));
    writer.setPageLayout(QPageLayout(pageSizeOf(report), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = device->errorString();
        return false;
    }
    const bool done = paintPages(report, &writer, painter, progress);
    painter.end();
    if (!done) {
        *error = cancelledReason();
        return false;
    }
    return true;
}

void setUpPrinter(const Prepared &report, QPrinter *printer)
{
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(pageSizeOf(report), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

bool print(const Prepared &report, QPrinter *printer, QString *error)
{
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("the printer could not be started");
        return false;
    }
    // The whole paper in the printer's own resolution; pages map onto it one to one.
    const bool done = paintPages(report, printer, painter, {});
    painter.end();
    return done;
}

} // namespace Report
