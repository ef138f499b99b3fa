#pragma once

#include <QImage>
#include <QList>
#include <QString>

// A banded report template as data: one page with its size and margins, bands in printing
// order, and the objects of each band. Lengths are millimetres from the top-left corner of
// the object's band.
namespace Report {

enum class ObjectKind { Memo, Rectangle, Line, Picture };
enum class HAlign { Left, Right, Center };

enum MemoFlag {
    NoFlags = 0,
    AutoWidth = 1,      // printed as wide as its text; keeps its right edge, centre or left edge
    CentredOnBand = 2,  // placed in the horizontal middle of its band
    NoWrap = 4,         // one line, however long
    WordBreak = 8,      // words longer than the width are broken inside
    StretchToBand = 16, // takes the band's height after the band has grown
    FrameLeft = 32,     // a line along the left edge over the whole height
    FrameRight = 64,    // a line along the right edge over the whole height
    KeepsToBox = 128,   // never wider than its box: printed smaller, down to 8 pt, then on more
                        // lines, moving what lies under it in its band down
};

struct Font
{
    QString family = QStringLiteral("Tahoma");
    double pointSize = 10;
    bool bold = false;
};

struct Object
{
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    QString text; // memos: fixed text with [Variable] parts
    Font font;
    HAlign align = HAlign::Right;
    int flags = NoFlags;
    QString fileLink; // pictures: the file shown instead of the stored picture when set
    QImage picture;   // pictures: the stored picture
};

// A brought-forward band opens every page but the first, under the page header; a
// carried-forward band closes every page but the last, under its column footer.
enum class BandKind { PageHeader, MasterData, ColumnFooter, ReportSummary, BroughtForward, CarriedForward };

struct Band
{
    BandKind kind;
    double height;
    bool stretch; // grows to its tallest text
    QList<Object> objects;
};

struct Template
{
    QString name;
    QString pageName = QStringLiteral("Page1");
    double pageWidth = 210;
    double pageHeight = 297;
    int paperCode = 9;
    double leftMargin = 5;
    double topMargin = 5;
    double rightMargin = 5;
    double bottomMargin = 5;
    bool persianDigits = false; // page numbers in Persian digits
    QList<Band> bands;

    Object *findObject(const QString &name);
    const Band *band(BandKind kind) const;
};

// The A4 invoice ("Report1") and the 145 x 210 mm invoice ("ReportA5").
Template a4Invoice();
Template a5Invoice();

struct PageMargins
{
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

// The invoice template as it is printed: A4 or A5, the logo file (empty for the built-in
// picture) and the margins in millimetres. The window and the batch export share it, so
// both print the same pages.
Template invoiceTemplate(bool a4, const QString &logoFile, const PageMargins &margins);

// Adds to an invoice template the totals carried from page to page, under its total column:
// «نقل از صفحه قبل» at the head of every page but the first, «جمع این صفحه» and
// «نقل به صفحه بعد» at the foot of every page but the last.
void addPageTotals(Template &invoice, bool a4);

} // namespace Report
