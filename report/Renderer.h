#pragma once

#include "report/PreparedReport.h"

class QPainter;

namespace Report {

// Draws a prepared page onto any paint device: the preview, a printer, a PDF, an image.
// target is the page's full rectangle in the painter's device coordinates.
void renderPage(QPainter &painter, const Page &page, const QRectF &target);

// A text item's place on the page, for search highlights.
QRectF textRect(const TextItem &item);

} // namespace Report
