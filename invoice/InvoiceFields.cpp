/*
 * Holds the tables of header fields and item-row columns that the file, the printed view, the
 * archive and the queue are built from, and looks fields up in them. header() and rows() hand the
 * tables out as spans, while indexOf and field() find a field's entry by its InvoiceField. toFile
 * and fromFile convert a header field's text between the invoice's form and the file's: a date is
 * cut to ten characters, and note lines switch between LF and CR LF. Every other field passes
 * through unchanged in both directions.
 */
#include "invoice/InvoiceFields.h"

#include <iterator>

namespace InvoiceFields {

namespace {

using F = InvoiceField;

// In the order of the file's records and slots: a notice of characters the file cannot keep
// lists them so.
const HeaderField kHeader[] = {
    {.field = F::CustomerName,
     .title = "نام مشتری",
     .member = &InvoiceContent::customerName,
     .record = 1,
     .slot = &TInvoiceRec::Long1,
     .printed = Printed::Field,
     .printedName = "edtCustName",
     .column = "customer",
     .keyColumn = "customer_key",
     .queueKey = "customer",
     .persianLetters = true,
     .marksModified = true},
    {.field = F::Address,
     .title = "آدرس",
     .member = &InvoiceContent::address,
     .record = 1,
     .slot = &TInvoiceRec::Long2,
     .printed = Printed::Field,
     .printedName = "edtAdr",
     .column = "address",
     .queueKey = "address",
     .persianLetters = true,
     .marksModified = true},
    {.field = F::Number,
     .title = "شماره فاکتور",
     .member = &InvoiceContent::number,
     .record = 1,
     .slot = &TInvoiceRec::Short1,
     .printed = Printed::Field,
     .printedName = "edtNumber",
     .column = "number",
     .keyColumn = "number_key",
     .queueKey = "number",
     .marksModified = true},
    // The archive files its date also as a date it can sort and count by (invoice_date).
    {.field = F::Date,
     .title = "تاریخ",
     .member = &InvoiceContent::date,
     .form = Form::Date,
     .record = 1,
     .slot = &TInvoiceRec::Short2,
     .printed = Printed::Date,
     .printedName = "edtDate",
     .column = "date_text",
     .queueKey = "date"},
    {.field = F::Company,
     .title = "نام شرکت",
     .member = &InvoiceContent::company,
     .record = 1,
     .slot = &TInvoiceRec::Short3,
     .printed = Printed::Field,
     .printedName = "edtCompany",
     .column = "company",
     .keyColumn = "company_key",
     .queueKey = "company",
     .persianLetters = true,
     .marksModified = true},
    {.field = F::Discount,
     .title = "تخفیف",
     .member = &InvoiceContent::discount,
     .record = 2,
     .slot = &TInvoiceRec::Long1,
     .printed = Printed::AmountField,
     .printedName = "R1",
     .column = "discount",
     .queueKey = "discount",
     .defaultText = "0"},
    {.field = F::Costs,
     .title = "هزینه‌ها",
     .member = &InvoiceContent::costs,
     .record = 2,
     .slot = &TInvoiceRec::Short1,
     .printed = Printed::AmountField,
     .printedName = "R2",
     .column = "costs",
     .queueKey = "costs",
     .defaultText = "0"},
    {.field = F::Status,
     .title = "وضعیت",
     .member = &InvoiceContent::status,
     .record = 2,
     .slot = &TInvoiceRec::Short2,
     .printed = Printed::AmountField,
     .printedName = "R3",
     .column = "status",
     .queueKey = "status",
     .persianLetters = true,
     .defaultText = "-"},
    {.field = F::Notes,
     .title = "یادداشت",
     .member = &InvoiceContent::notes,
     .form = Form::Lines,
     .record = 2,
     .slot = &TInvoiceRec::Short3,
     .printed = Printed::Memo,
     .printedName = "memNote",
     .column = "notes",
     .queueKey = "notes",
     .persianLetters = true},
    // Settings of the program that the invoice follows; nothing keeps them with the invoice.
    {.field = F::LogoPath, .title = "لوگو", .absentFrom = Everywhere},
    {.field = F::Currency, .title = "واحد پول", .absentFrom = Everywhere},
};

// In the grid's column order.
const RowField kRows[] = {
    {.cell = 0,
     .title = "شرح",
     .heading = "شرح",
     .slot = &TInvoiceRec::Long1,
     .column = "description",
     .keyColumn = "description_key",
     .persianLetters = true},
    {.cell = 1, .title = "تعداد", .heading = "تعداد", .slot = &TInvoiceRec::Short1, .column = "quantity"},
    {.cell = 2, .title = "فی", .heading = "في", .slot = &TInvoiceRec::Short2, .column = "unit_price"},
    {.cell = 3,
     .title = "قیمت کل",
     .heading = "قيمت كل",
     .slot = &TInvoiceRec::Short3,
     .column = "row_total"},
    {.cell = 4,
     .title = "ملاحظات",
     .heading = "ملاحظات",
     .slot = &TInvoiceRec::Long2,
     .column = "remarks",
     .keyColumn = "remarks_key",
     .persianLetters = true},
};

} // namespace

// Both tables are namespace-scope const arrays with static storage, so the spans returned here
// stay valid for the whole run of the program.
std::span<const HeaderField> header()
{
    return kHeader;
}

std::span<const RowField> rows()
{
    return kRows;
}

int indexOf(InvoiceField field)
{
    // A linear scan over the eleven entries of kHeader. The position it returns is also where a
    // document keeps the field's text, so reordering kHeader changes that layout as well.
    for (size_t i = 0; i < std::size(kHeader); ++i) {
        if (kHeader[i].field == field)
            return int(i);
    }
    // Every value of InvoiceField has an entry in kHeader, so the loop returns before reaching
    // this point. The return below only gives the function a value on every path.
    Q_UNREACHABLE();
    return 0;
}

// Returns a reference into kHeader, which stays valid for the program's lifetime.
const HeaderField &field(InvoiceField field)
{
    return kHeader[indexOf(field)];
}

// Titles are stored as UTF-8 byte literals, so each call converts them to a new QString.
QString title(const HeaderField &field)
{
    return QString::fromUtf8(field.title);
}

QString title(const RowField &field)
{
    return QString::fromUtf8(field.title);
}

QString toFile(const HeaderField &field, const QString &text)
{
    // Only the Date and Lines forms are converted; a Text field falls through and is returned as
    // given.
    switch (field.form) {
    case Form::Date:
        // Only the first ten characters are kept. For example, a 12-character text keeps its first
        // 10, and a shorter text is returned whole.
        return text.left(10);
    case Form::Lines: {
        QString lines = text;
        // CR LF pairs are first collapsed to LF, so the next replace cannot turn them into CR CR
        // LF. For example, "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    case Form::Text:
        break;
    }
    return text;
}

QString fromFile(const HeaderField &field, const QString &text)
{
    // Only Lines fields differ on reading: a date is taken as stored, with no padding back to ten
    // characters.
    if (field.form != Form::Lines)
        return text;
    QString lines = text;
    // Each CR LF becomes LF, and a lone LF or CR in the file is kept as it is. This makes the
    // result the inverse of toFile for texts that toFile produced.
    return lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace InvoiceFields
