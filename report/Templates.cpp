/*
 * Builds the two invoice page layouts as Template values. Each layout is an ordered list of bands:
 * page header, item row, column footer and summary. Each band holds objects placed in millimetres.
 * The small helpers each fill one Object and leave the fields they are not given at the Object
 * defaults. Table columns and the amounts below the table come from shared constant tables indexed
 * by enums, so both paper sizes print the same headings and variables and differ only in position.
 * invoiceTemplate builds one layout fresh on each call, then sets the logo's file link and the
 * page margins on it.
 */
#include "report/ReportTemplate.h"

// The two invoice templates, object by object, in millimetres from the top-left corner of
// each object's band, in the order the objects are drawn.

namespace Report {

namespace {

// Converts the UTF-16 literal to a QString and copies the box, font, alignment and flags exactly
// as given; name and picture are not set here.
Object memo(const char16_t *text, double left, double top, double width, double height, const Font &font,
            HAlign align, int flags)
{
    Object object;
    object.kind = ObjectKind::Memo;
    object.text = QString::fromUtf16(text);
    object.left = left;
    object.top = top;
    object.width = width;
    object.height = height;
    object.font = font;
    object.align = align;
    object.flags = flags;
    return object;
}

// The common part of every non-text object: kind and box only, with text, font, alignment and
// flags left at the Object defaults.
Object shape(ObjectKind kind, double left, double top, double width, double height)
{
    Object object;
    object.kind = kind;
    object.left = left;
    object.top = top;
    object.width = width;
    object.height = height;
    return object;
}

Object rectangle(double left, double top, double width, double height)
{
    return shape(ObjectKind::Rectangle, left, top, width, height);
}

// A vertical line has width 0, a horizontal one height 0.
Object line(double left, double top, double width, double height)
{
    return shape(ObjectKind::Line, left, top, width, height);
}

// The seller's logo, stretched into its frame with its aspect ratio kept; the stored picture
// prints when no logo file is set.
Object picture(const QString &name, double left, double top, double width, double height)
{
    // Built on shape so its box follows the same rules. It is then given a name, which
    // invoiceTemplate looks up to attach the logo file, and the fallback image, read from the
    // application's Qt resources on each call.
    Object object = shape(ObjectKind::Picture, left, top, width, height);
    object.name = name;
    object.picture = QImage(QStringLiteral(":/pictures/default-logo.png"));
    return object;
}

// The invoice's table, shared by both paper sizes: each column's heading and the variable its
// cells print, as the grid's columns are numbered. Only where a column sits differs by paper.
struct TableColumn
{
    // Heading text printed once per page in the page header.
    const char16_t *heading;
    // Bracketed variable printed in this column's cell of each item row; its digit matches the
    // column's index in kTableColumns.
    const char16_t *cell;
    // Alignment of the cells only; columnHeading centres every heading.
    HAlign cellAlign;
};

// Indexes kTableColumns, so its order must stay the order of that table's entries: RowNumber is 0
// and reads entry 0, whose cell prints [C0].
enum Column { RowNumber, Description, Quantity, UnitPrice, RowTotal, Remarks };

// Six entries, one per Column value; the A5 layout places five of them and leaves Remarks out.
constexpr TableColumn kTableColumns[] = {
    {u"ردیف", u"[C0]", HAlign::Center},   {u"شرح", u"[C1]", HAlign::Right},
    {u"تعداد", u"[C2]", HAlign::Center},  {u"فی", u"[C3]", HAlign::Right},
    {u"قیمت كل", u"[C4]", HAlign::Right}, {u"ملاحظات", u"[C5]", HAlign::Right},
};

// Plain fonts shared by both layouts; columnHeading builds the bold heading font on each call.
const Font kText{QStringLiteral("Tahoma"), 10, false};
const Font kSmallText{QStringLiteral("Tahoma"), 8, false};

// A column's heading in the page header, bold, centred in its cell.
Object columnHeading(Column column, double left, double top, double width, double pointSize = 10)
{
    // Every heading is 5 mm high whatever its width. The A5 row-number heading passes 8 points for
    // its narrow 10 mm box; all other headings keep the default of 10.
    return memo(kTableColumns[column].heading, left, top, width, 5.0,
                {QStringLiteral("Tahoma"), pointSize, true}, HAlign::Center, AutoWidth);
}

// A column's cell of an item row: as high as its text needs, framed on its left (the first
// column on its right too).
Object columnCell(Column column, double left, double width)
{
    // The row-number column is the rightmost one of this right-to-left table. On A4 its cell spans
    // 188 to 198 mm, which is the table frame's right edge (2 + 196), so only this cell also draws
    // a right frame. Each other cell's left frame separates it from the column printed to its
    // left.
    const int frames = column == RowNumber ? FrameLeft | FrameRight : FrameLeft;
    // Top 0 and height 6 match the 6 mm item-row band of both layouts, the height a row starts
    // from before its text wraps.
    return memo(kTableColumns[column].cell, left, 0.0, width, 6.0, kText, kTableColumns[column].cellAlign,
                WordBreak | StretchToBand | frames);
}

// The amounts below the table: each one's label and the variable that prints its figure.
struct AmountLine
{
    // Fixed label text of the amount line.
    const char16_t *label;
    // Bracketed variable printed in the figure box beside the label.
    const char16_t *figure;
};

// Indexes kAmountLines, so its order must match that table. Both layouts place the four lines top
// to bottom in this order: at 9, 16, 23 and 30 mm on A4 (7 mm apart) and at 7, 13, 19 and 25 mm on
// A5 (6 mm apart).
enum Amount { Discount, Costs, FinalAmount, Status };

constexpr AmountLine kAmountLines[] = {
    {u"تخفیف :", u"[R1]"},
    {u"هزینه :", u"[R2]"},
    {u"مبلغ نهایی :", u"[MN]"},
    {u"وضعیت :", u"[R3]"},
};

Object amountLabel(Amount amount, double left, double top, double width)
{
    // Left-aligned in its 5 mm box, toward the figure box placed to its left.
    return memo(kAmountLines[amount].label, left, top, width, 5.0, kText, HAlign::Left, AutoWidth);
}

Object amountFigure(Amount amount, double left, double top, double width)
{
    // Centred in its 5 mm box, which sits inside the framed rectangle drawn for the figure.
    return memo(kAmountLines[amount].figure, left, top, width, 5.0, kText, HAlign::Center, AutoWidth);
}

} // namespace

// Walks the bands in order, and each band's objects in order, and returns the first object whose
// name equals name, or nullptr when none does. The pointer points into this template, so it is
// only good while the template lives and its bands are unchanged.
Object *Template::findObject(const QString &name)
{
    for (Band &band : bands) {
        for (Object &object : band.objects) {
            if (object.name == name)
                return &object;
        }
    }
    return nullptr;
}

// Returns the first band of the given kind, or nullptr; each layout here appends exactly one band
// of each of its four kinds.
const Band *Template::band(BandKind kind) const
{
    for (const Band &candidate : bands) {
        if (candidate.kind == kind)
            return &candidate;
    }
    return nullptr;
}

// A4 portrait, 210 by 297 mm, with the table frame running from 2 to 198 mm. Each heading starts 1
// mm right of the vertical line on its left, and each item cell starts on that line. For example,
// Description's heading spans 121 to 186, its line is at 120, and its cell starts at 120 and is 66
// wide.
Template a4Invoice()
{
    Template t;
    t.name = QStringLiteral("Report1");
    t.pageWidth = 210.0;
    t.pageHeight = 297.0;
    t.paperCode = 9;

    // Page header, 35.0 mm high.
    t.bands.append(
        {BandKind::PageHeader,
         35.0,
         false,
         {
             memo(u"شماره :", 182.0, 0.5, 14.0, 5.0, kText, HAlign::Left, AutoWidth),
             memo(u"[edtNumber]", 148.0, 0.5, 33.0, 5.0, kText, HAlign::Right, AutoWidth | NoWrap),
             memo(u"تولوکس فروش", 89.5, 0.5, 21.0, 5.0, kText, HAlign::Center, CentredOnBand | AutoWidth),
             picture(QStringLiteral("imgArm"), 3.0, 1.0, 34.2, 26.2),
             memo(u"تاریخ : [edtDate]", 153.0, 6.0, 39.0, 5.0, kText, HAlign::Right, AutoWidth),
             memo(u"[edtCompany]", 38.5, 6.0, 123.0, 7.0, {QStringLiteral("Arial"), 14, true}, HAlign::Center,
                  CentredOnBand | AutoWidth),
             memo(u"صورتحساب : [edtCustName]", 39.0, 13.0, 157.0, 5.0, kText, HAlign::Right,
                  AutoWidth | KeepsToBox),
             memo(u"صفحه [Page] از [TotalPages#]", 84.5, 22.5, 31.0, 4.0, kSmallText, HAlign::Center,
                  CentredOnBand | AutoWidth),
             rectangle(2.0, 28.0, 196.0, 6.0),
             columnHeading(RowNumber, 188.0, 28.0, 10.0),
             line(187.0, 29.0, 0, 5.0),
             columnHeading(Description, 121.0, 28.0, 65.0),
             line(120.0, 29.0, 0, 5.0),
             columnHeading(Quantity, 106.0, 28.0, 13.0),
             line(105.0, 29.0, 0, 5.0),
             columnHeading(UnitPrice, 84.0, 28.0, 20.0),
             line(83.0, 29.0, 0, 5.0),
             columnHeading(RowTotal, 55.0, 28.0, 27.0),
             line(54.0, 29.0, 0, 5.0),
             columnHeading(Remarks, 2.0, 28.0, 51.0),
         }});

    // Master data: one item row, 6.0 mm high.
    t.bands.append({BandKind::MasterData,
                    6.0,
                    true,
                    {
                        columnCell(RowNumber, 188.0, 10.0),
                        columnCell(Description, 120.0, 66.0),
                        columnCell(Quantity, 105.0, 14.0),
                        columnCell(UnitPrice, 83.0, 21.0),
                        columnCell(RowTotal, 54.0, 28.0),
                        line(2.0, 0.0, 196.0, 0),
                        columnCell(Remarks, 2.0, 51.0),
                    }});

    // Column footer, 0 mm high: the line under the last row of each page.
    t.bands.append({BandKind::ColumnFooter,
                    0.0,
                    false,
                    {
                        line(2.0, 0.0, 196.0, 0),
                    }});

    // Report summary, 43.0 mm high.
    t.bands.append(
        {BandKind::ReportSummary,
         43.0,
         false,
         {
             line(2.0, 0.0, 196.0, 0),
             rectangle(120.0, 1.0, 78.0, 35.0),
             rectangle(105.0, 1.0, 15.0, 7.0),
             rectangle(54.0, 1.0, 29.0, 7.0),
             line(54.0, 1.0, 144.0, 0),
             memo(u"توضبحات : [memNote]", 121.0, 2.0, 75.0, 33.0, kText, HAlign::Right, WordBreak),
             memo(u"[S2]", 106.0, 2.0, 13.0, 5.0, kText, HAlign::Center, AutoWidth),
             memo(u"جمع تولوکس :", 85.0, 2.0, 19.0, 5.0, kText, HAlign::Right, AutoWidth),
             memo(u"[S4]", 55.0, 2.0, 27.0, 5.0, kText, HAlign::Center, AutoWidth),
             memo(u"امضاء فروشنده", 32.0, 2.0, 21.0, 5.0, kSmallText, HAlign::Center, AutoWidth),
             rectangle(83.0, 8.0, 37.0, 28.0),
             rectangle(54.0, 8.0, 29.0, 7.0),
             amountLabel(Discount, 85.0, 9.0, 34.0),
             amountFigure(Discount, 55.0, 9.0, 27.0),
             rectangle(54.0, 15.0, 29.0, 7.0),
             amountLabel(Costs, 85.0, 16.0, 34.0),
             amountFigure(Costs, 55.0, 16.0, 27.0),
             memo(u"امضاء خریدار", 36.0, 21.0, 17.0, 5.0, kSmallText, HAlign::Center, AutoWidth),
             rectangle(54.0, 22.0, 29.0, 7.0),
             amountLabel(FinalAmount, 85.0, 23.0, 34.0),
             amountFigure(FinalAmount, 55.0, 23.0, 27.0),
             rectangle(54.0, 29.0, 29.0, 7.0),
             amountLabel(Status, 85.0, 30.0, 34.0),
             amountFigure(Status, 55.0, 30.0, 27.0),
             memo(u"Quarnel", 176.0, 37.0, 22.0, 4.0, kSmallText, HAlign::Center, AutoWidth),
             memo(u"[edtAdr]", 2.0, 37.0, 175.0, 5.0, kText, HAlign::Center, WordBreak | StretchToBand),
         }});
    // Returned by value, so each call gives a separate template that invoiceTemplate may change.
    return t;
}

// A5 portrait, 145 by 210 mm, with the table from 0 to 135 mm and no Remarks column. It holds no
// picture object, so invoiceTemplate finds no logo to link here.
Template a5Invoice()
{
    Template t;
    t.name = QStringLiteral("ReportA5");
    t.pageWidth = 145.0;
    t.pageHeight = 210.0;
    t.paperCode = 256;

    // Page header, 24.0 mm high; the column heads' frame is 6 mm high, room for the tail of
    // «شرح».
    t.bands.append({BandKind::PageHeader,
                    24.0,
                    false,
                    {
                        memo(u"شماره :", 120.0, 0.5, 14.0, 5.0, kText, HAlign::Left, AutoWidth),
                        memo(u"[edtNumber]", 87.0, 0.5, 33.0, 5.0, kText, HAlign::Right, AutoWidth | NoWrap),
                        memo(u"تولوکس فروش", 57.0, 0.5, 21.0, 5.0, kText, HAlign::Center, AutoWidth),
                        memo(u"تاریخ : [edtDate]", 2.0, 1.0, 39.0, 5.0, kText, HAlign::Left, AutoWidth),
                        memo(u"[edtCompany]", 1.0, 6.0, 133.0, 7.0, {QStringLiteral("Arial"), 12, true},
                             HAlign::Center, AutoWidth),
                        memo(u"صورتحساب : [edtCustName]", 78.0, 12.0, 56.0, 5.0, kText, HAlign::Right,
                             AutoWidth | KeepsToBox),
                        memo(u"صفحه [Page] از [TotalPages#]", 52.0, 13.5, 31.0, 4.0, kSmallText,
                             HAlign::Center, AutoWidth),
                        memo(u"Quarnel", 1.0, 14.0, 22.0, 4.0, kSmallText, HAlign::Center, AutoWidth),
                        columnHeading(RowNumber, 125.0, 18.0, 10.0, 8),
                        line(125.0, 18.0, 0, 6.0),
                        columnHeading(Description, 61.0, 18.0, 64.0),
                        line(61.0, 18.0, 0, 6.0),
                        columnHeading(Quantity, 48.0, 18.0, 13.0),
                        line(48.0, 18.0, 0, 6.0),
                        columnHeading(UnitPrice, 30.0, 18.0, 18.0),
                        line(30.0, 18.0, 0, 6.0),
                        rectangle(0.0, 18.0, 135.0, 6.0),
                        columnHeading(RowTotal, 0.0, 18.0, 30.0),
                    }});

    // Master data: one item row, 6.0 mm high.
    t.bands.append({BandKind::MasterData,
                    6.0,
                    true,
                    {
                        columnCell(RowNumber, 125.0, 10.0),
                        columnCell(Description, 61.0, 62.0),
                        line(61.0, 0.0, 0, 6.0),
                        columnCell(Quantity, 48.0, 13.0),
                        columnCell(UnitPrice, 30.0, 18.0),
                        line(0.0, 0.0, 135.0, 0),
                        columnCell(RowTotal, 0.0, 30.0),
                    }});

    // Column footer, 0 mm high: the line under the last row of each page.
    t.bands.append({BandKind::ColumnFooter,
                    0.0,
                    false,
                    {
                        line(0.0, 0.0, 135.0, 0),
                    }});

    // Report summary, 37.0 mm high: rows of 6 mm, as high as an item row, so that the tails
    // of ع and ی stay above the frame under them.
    t.bands.append(
        {BandKind::ReportSummary,
         37.0,
         true,
         {
             line(0.0, 0.0, 135.0, 0),
             memo(u"توضیحات :", 113.0, 1.0, 21.0, 5.0, kText, HAlign::Right, AutoWidth),
             memo(u"جمع تولوکس", 63.0, 1.0, 21.0, 5.0, kText, HAlign::Right, AutoWidth),
             rectangle(61.0, 1.0, 24.0, 6.0),
             memo(u"[S2]", 48.0, 1.0, 13.0, 5.0, kText, HAlign::Center, AutoWidth),
             rectangle(30.0, 1.0, 31.0, 6.0),
             rectangle(0.0, 1.0, 30.0, 6.0),
             memo(u"[S4]", 0.0, 1.0, 29.0, 5.0, kText, HAlign::Center, AutoWidth),
             memo(u"[memNote]", 52.0, 7.0, 82.0, 24.0, kText, HAlign::Right, WordBreak),
             amountLabel(Discount, 31.0, 7.0, 20.0),
             rectangle(30.0, 7.0, 21.0, 24.0),
             rectangle(0.0, 7.0, 30.0, 6.0),
             amountFigure(Discount, 0.0, 7.0, 29.0),
             amountLabel(Costs, 31.0, 13.0, 20.0),
             rectangle(0.0, 13.0, 30.0, 6.0),
             amountFigure(Costs, 0.0, 13.0, 29.0),
             amountLabel(FinalAmount, 31.0, 19.0, 20.0),
             rectangle(0.0, 19.0, 30.0, 6.0),
             amountFigure(FinalAmount, 0.0, 19.0, 29.0),
             amountLabel(Status, 31.0, 25.0, 20.0),
             rectangle(0.0, 25.0, 30.0, 6.0),
             amountFigure(Status, 0.0, 25.0, 29.0),
             memo(u"[edtAdr]", 0.0, 31.0, 134.0, 5.0, kText, HAlign::Center, WordBreak | StretchToBand),
         }});
    return t;
}

Template invoiceTemplate(bool a4, const QString &logoFile, const PageMargins &margins)
{
    Template chosen = a4 ? a4Invoice() : a5Invoice();
    // Only the A4 layout has the object named imgArm; for A5 the lookup gives nullptr and logoFile
    // is ignored.
    if (Object *logo = chosen.findObject(QStringLiteral("imgArm")))
        logo->fileLink = logoFile;
    // Neither layout builder sets margins, so these four assignments from the caller decide them.
    chosen.topMargin = margins.top;
    chosen.bottomMargin = margins.bottom;
    chosen.leftMargin = margins.left;
    chosen.rightMargin = margins.right;
    return chosen;
}

} // namespace Report
