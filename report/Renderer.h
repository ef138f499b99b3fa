#pragma once

#include "report/PreparedReport.h"

class QPainter;

namespace Report {

// Draws a prepared page onto any paint device: the preview, a printer, a PDF, an image.
// target is the page's full rectangle in the painter's device coordinates.
void renderPage(QPainter &painter, const Page &page, const QRectF &target);

// A text item's place on the page, for search highlights.
QRectF textRect(const TextItem &item);

// The text a search looks through: the item's lines joined by spaces, so that the words on
// either side of a line break are found as they were typed.
QString searchText(const TextItem &item);
// Where the characters [from, from + length) of searchText(item) are drawn, in millimetres on
// the page: the lines they are on and, across each, the run they take. Two hits in one item
// are told apart this way.
QRectF textSpan(const TextItem &item, qsizetype from, qsizetype length);

} // namespace Report
