#pragma once

#include "report/ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

// A laid-out report: pages of positioned items in millimetres from the page's top-left
// corner. Text is already broken into lines, so every output shows the same line breaks.
namespace Report {

struct TextItem
{
    QRectF rect;       // the memo's box; text is clipped to it
    QStringList lines; // the lines in logical order, top to bottom
    double lineHeight = 0;
    double ascent = 0; // from a line's top to its baseline
    double gapX = 0;   // inner margin left and right
    double gapY = 0;   // inner margin at the top
    Font font;
    HAlign align = HAlign::Right;
    bool rightToLeft = true;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct LineItem
{
    QPointF from;
    QPointF to;
};

struct PictureItem
{
    QRectF frame;
    QRectF drawn; // the picture's place inside the frame, aspect ratio kept
    QImage image;
};

struct Page
{
    double width = 0;
    double height = 0;
    QList<PictureItem> pictures;
    QList<QRectF> rectangles;
    QList<LineItem> lines;
    QList<TextItem> texts;
};

struct Prepared
{
    QString templateName;
    int paperCode = 0;
    double pageWidth = 0;
    double pageHeight = 0;
    QList<Page> pages;

    bool isEmpty() const { return pages.isEmpty(); }
};

} // namespace Report
