#pragma once

#include "report/Output.h"
#include "report/PreparedReport.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace Report {

// The pages as a PDF whose text reads back as words in their order: each line's glyphs
// are written left to right as one run per font, with the letters each glyph stands for, so
// that PDF viewers find and copy phrases, not single letters. The glyphs, their font and the
// line breaks are those the painter renderer draws (Qt chooses the font, HarfBuzz shapes
// with it, Cairo writes the file).
// paper is the sheet in millimetres, each page in its middle at true size or scaled down
// alike in both directions when the sheet is smaller; empty, each sheet is its page.
bool pdfDocument(const Prepared &report, const QSizeF &paper, const QString &title, QByteArray *pdf,
                 QString *error, const Progress &progress = {});

} // namespace Report
