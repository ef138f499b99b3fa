#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace Report {

// Reads a picture file no larger than limit (aspect ratio kept; smaller pictures keep
// their size). A null image when the file is missing or no picture.
//
// Qt decodes a PNG whole before scaling it and refuses very large ones, so a logo of
// 20000 x 20000 pixels would simply vanish. Large PNG files are therefore read row by row
// and averaged down on the way: memory stays at one source row plus the result.
QImage readPictureWithin(const QString &path, QSize limit);

} // namespace Report
