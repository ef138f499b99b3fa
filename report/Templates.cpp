#include "report/ReportTemplate.h"

// The two invoice templates, object by object, in millimetres from the top-left corner of
// each object's band, in the order the objects are drawn.

namespace Report {

namespace {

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
    Object object = shape(ObjectKind::Picture, left, top, width, height);
    object.name = name;
    object.picture = QImage(QStringLiteral(":/pictures/default-logo.png"));
    return object;
}

} // namespace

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

const Band *Template::band(BandKind kind) const
{
    for (const Band &candidate : bands) {
        if (candidate.kind == kind)
            return &candidate;
    }
    return nullptr;
}

Template a4Invoice()
{
    Template t;
    t.name = QStringLiteral("Report1");
    t.pageWidth = 210.0;
    t.pageHeight = 297.0;
    t.paperCode = 9;

    // Page header, 35.0 mm high.
    t.bands.append({BandKind::PageHeader,
                    35.0,
                    false,
                    {
                        memo(u"شماره :", 182.0, 0.5, 14.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        memo(u"[edtNumber]", 148.0, 0.5, 33.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, AutoWidth | NoWrap),
                        memo(u"تولوکس فروش", 89.5, 0.5, 21.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, CentredOnBand | AutoWidth),
                        picture(QStringLiteral("imgArm"), 3.0, 1.0, 34.2, 26.2),
                        memo(u"تاریخ : [edtDate]", 153.0, 6.0, 39.0, 5.0,
                             {QStringLiteral("Tahoma"), 10, false}, HAlign::Right, AutoWidth),
                        memo(u"[edtCompany]", 38.5, 6.0, 123.0, 7.0, {QStringLiteral("Arial"), 14, true},
                             HAlign::Center, CentredOnBand | AutoWidth),
                        memo(u"صورتحساب : [edtCustName]", 39.0, 13.0, 157.0, 5.0,
                             {QStringLiteral("Tahoma"), 10, false}, HAlign::Right, AutoWidth | KeepsToBox),
                        memo(u"صفحه [Page] از [TotalPages#]", 84.5, 22.5, 31.0, 4.0,
                             {QStringLiteral("Tahoma"), 8, false}, HAlign::Center, CentredOnBand | AutoWidth),
                        rectangle(2.0, 28.0, 196.0, 6.0),
                        memo(u"ردیف", 188.0, 28.0, 10.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(187.0, 29.0, 0, 5.0),
                        memo(u"شرح", 121.0, 28.0, 65.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(120.0, 29.0, 0, 5.0),
                        memo(u"تعداد", 106.0, 28.0, 13.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(105.0, 29.0, 0, 5.0),
                        memo(u"فی", 84.0, 28.0, 20.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(83.0, 29.0, 0, 5.0),
                        memo(u"قیمت كل", 55.0, 28.0, 27.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(54.0, 29.0, 0, 5.0),
                        memo(u"ملاحظات", 2.0, 28.0, 51.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                    }});

    // Master data: one item row, 6.0 mm high.
    t.bands.append({BandKind::MasterData,
                    6.0,
                    true,
                    {
                        memo(u"[C0]", 188.0, 0.0, 10.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, WordBreak | StretchToBand | FrameLeft | FrameRight),
                        memo(u"[C1]", 120.0, 0.0, 66.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak | StretchToBand | FrameLeft),
                        memo(u"[C2]", 105.0, 0.0, 14.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, WordBreak | StretchToBand | FrameLeft),
                        memo(u"[C3]", 83.0, 0.0, 21.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak | StretchToBand | FrameLeft),
                        memo(u"[C4]", 54.0, 0.0, 28.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak | StretchToBand | FrameLeft),
                        line(2.0, 0.0, 196.0, 0),
                        memo(u"[C5]", 2.0, 0.0, 51.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak | StretchToBand | FrameLeft),
                    }});

    // Column footer, 0 mm high: the line under the last row of each page.
    t.bands.append({BandKind::ColumnFooter,
                    0.0,
                    false,
                    {
                        line(2.0, 0.0, 196.0, 0),
                    }});

    // Report summary, 43.0 mm high.
    t.bands.append({BandKind::ReportSummary,
                    43.0,
                    false,
                    {
                        line(2.0, 0.0, 196.0, 0),
                        rectangle(120.0, 1.0, 78.0, 35.0),
                        rectangle(105.0, 1.0, 15.0, 7.0),
                        rectangle(54.0, 1.0, 29.0, 7.0),
                        line(54.0, 1.0, 144.0, 0),
                        memo(u"توضبحات : [memNote]", 121.0, 2.0, 75.0, 33.0,
                             {QStringLiteral("Tahoma"), 10, false}, HAlign::Right, WordBreak),
                        memo(u"[S2]", 106.0, 2.0, 13.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"جمع تولوکس :", 85.0, 2.0, 19.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, AutoWidth),
                        memo(u"[S4]", 55.0, 2.0, 27.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"امضاء فروشنده", 32.0, 2.0, 21.0, 5.0, {QStringLiteral("Tahoma"), 8, false},
                             HAlign::Center, AutoWidth),
                        rectangle(83.0, 8.0, 37.0, 28.0),
                        rectangle(54.0, 8.0, 29.0, 7.0),
                        memo(u"تخفیف :", 85.0, 9.0, 34.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        memo(u"[R1]", 55.0, 9.0, 27.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        rectangle(54.0, 15.0, 29.0, 7.0),
                        memo(u"هزینه :", 85.0, 16.0, 34.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        memo(u"[R2]", 55.0, 16.0, 27.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"امضاء خریدار", 36.0, 21.0, 17.0, 5.0, {QStringLiteral("Tahoma"), 8, false},
                             HAlign::Center, AutoWidth),
                        rectangle(54.0, 22.0, 29.0, 7.0),
                        memo(u"مبلغ نهایی :", 85.0, 23.0, 34.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        memo(u"[MN]", 55.0, 23.0, 27.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        rectangle(54.0, 29.0, 29.0, 7.0),
                        memo(u"وضعیت :", 85.0, 30.0, 34.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        memo(u"[R3]", 55.0, 30.0, 27.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"Quarnel", 176.0, 37.0, 22.0, 4.0, {QStringLiteral("Tahoma"), 8, false},
                             HAlign::Center, AutoWidth),
                        memo(u"[edtAdr]", 2.0, 37.0, 175.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, WordBreak | StretchToBand),
                    }});
    return t;
}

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
                        memo(u"شماره :", 120.0, 0.5, 14.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        memo(u"[edtNumber]", 87.0, 0.5, 33.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, AutoWidth | NoWrap),
                        memo(u"تولوکس فروش", 57.0, 0.5, 21.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"تاریخ : [edtDate]", 2.0, 1.0, 39.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        memo(u"[edtCompany]", 1.0, 6.0, 133.0, 7.0, {QStringLiteral("Arial"), 12, true},
                             HAlign::Center, AutoWidth),
                        memo(u"صورتحساب : [edtCustName]", 78.0, 12.0, 56.0, 5.0,
                             {QStringLiteral("Tahoma"), 10, false}, HAlign::Right, AutoWidth | KeepsToBox),
                        memo(u"صفحه [Page] از [TotalPages#]", 52.0, 13.5, 31.0, 4.0,
                             {QStringLiteral("Tahoma"), 8, false}, HAlign::Center, AutoWidth),
                        memo(u"Quarnel", 1.0, 14.0, 22.0, 4.0, {QStringLiteral("Tahoma"), 8, false},
                             HAlign::Center, AutoWidth),
                        memo(u"ردیف", 125.0, 18.0, 10.0, 5.0, {QStringLiteral("Tahoma"), 8, true},
                             HAlign::Center, AutoWidth),
                        line(125.0, 18.0, 0, 6.0),
                        memo(u"شرح", 61.0, 18.0, 64.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(61.0, 18.0, 0, 6.0),
                        memo(u"تعداد", 48.0, 18.0, 13.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(48.0, 18.0, 0, 6.0),
                        memo(u"فی", 30.0, 18.0, 18.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                        line(30.0, 18.0, 0, 6.0),
                        rectangle(0.0, 18.0, 135.0, 6.0),
                        memo(u"قیمت كل", 0.0, 18.0, 30.0, 5.0, {QStringLiteral("Tahoma"), 10, true},
                             HAlign::Center, AutoWidth),
                    }});

    // Master data: one item row, 6.0 mm high.
    t.bands.append({BandKind::MasterData,
                    6.0,
                    true,
                    {
                        memo(u"[C0]", 125.0, 0.0, 10.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, WordBreak | StretchToBand | FrameLeft | FrameRight),
                        memo(u"[C1]", 61.0, 0.0, 62.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak | StretchToBand | FrameLeft),
                        line(61.0, 0.0, 0, 6.0),
                        memo(u"[C2]", 48.0, 0.0, 13.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, WordBreak | StretchToBand | FrameLeft),
                        memo(u"[C3]", 30.0, 0.0, 18.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak | StretchToBand | FrameLeft),
                        line(0.0, 0.0, 135.0, 0),
                        memo(u"[C4]", 0.0, 0.0, 30.0, 6.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak | StretchToBand | FrameLeft),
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
    t.bands.append({BandKind::ReportSummary,
                    37.0,
                    true,
                    {
                        line(0.0, 0.0, 135.0, 0),
                        memo(u"توضیحات :", 113.0, 1.0, 21.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, AutoWidth),
                        memo(u"جمع تولوکس", 63.0, 1.0, 21.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, AutoWidth),
                        rectangle(61.0, 1.0, 24.0, 6.0),
                        memo(u"[S2]", 48.0, 1.0, 13.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        rectangle(30.0, 1.0, 31.0, 6.0),
                        rectangle(0.0, 1.0, 30.0, 6.0),
                        memo(u"[S4]", 0.0, 1.0, 29.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"[memNote]", 52.0, 7.0, 82.0, 24.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Right, WordBreak),
                        memo(u"تخفیف :", 31.0, 7.0, 20.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        rectangle(30.0, 7.0, 21.0, 24.0),
                        rectangle(0.0, 7.0, 30.0, 6.0),
                        memo(u"[R1]", 0.0, 7.0, 29.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"هزینه :", 31.0, 13.0, 20.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        rectangle(0.0, 13.0, 30.0, 6.0),
                        memo(u"[R2]", 0.0, 13.0, 29.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"مبلغ نهایی :", 31.0, 19.0, 20.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        rectangle(0.0, 19.0, 30.0, 6.0),
                        memo(u"[MN]", 0.0, 19.0, 29.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"وضعیت :", 31.0, 25.0, 20.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Left, AutoWidth),
                        rectangle(0.0, 25.0, 30.0, 6.0),
                        memo(u"[R3]", 0.0, 25.0, 29.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, AutoWidth),
                        memo(u"[edtAdr]", 0.0, 31.0, 134.0, 5.0, {QStringLiteral("Tahoma"), 10, false},
                             HAlign::Center, WordBreak | StretchToBand),
                    }});
    return t;
}

Template invoiceTemplate(bool a4, const QString &logoFile, const PageMargins &margins)
{
    Template chosen = a4 ? a4Invoice() : a5Invoice();
    if (Object *logo = chosen.findObject(QStringLiteral("imgArm")))
        logo->fileLink = logoFile;
    chosen.topMargin = margins.top;
    chosen.bottomMargin = margins.bottom;
    chosen.leftMargin = margins.left;
    chosen.rightMargin = margins.right;
    return chosen;
}

} // namespace Report
