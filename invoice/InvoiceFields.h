#pragma once

#include "invoice/InvoiceFile.h"

#include <QFlags>
#include <QString>
#include <span>

// The invoice's header fields, as the windows bind their widgets to them.
enum class InvoiceField {
    Number,
    Date,
    CustomerName,
    Company,
    Address,
    LogoPath,
    Discount,
    Costs,
    Status,
    Notes,
    Currency,
};

// Everything about one field is one row of a table: where the .KVT file keeps it, how the
// printed invoice names it, the archive's column, the filing queue's key. The document, the
// file, the archive and the queue are built from these rows, so a new field is a new row
// (and a member of InvoiceContent when the invoice keeps it).
namespace InvoiceFields {

// Where a field lives. A field that by design is not in one of them says so with absentFrom;
// the tests hold every other field to having its place there.
enum class Place {
    File = 0x1,    // a slot of a .KVT record
    Print = 0x2,   // a variable of the printed templates
    Archive = 0x4, // a column of the archive
    Queue = 0x8,   // a key of the filing queue's entries
};
Q_DECLARE_FLAGS(Places, Place)
Q_DECLARE_OPERATORS_FOR_FLAGS(Places)
constexpr Places Everywhere = Places(0xF);

// How the printed templates ask for a header field.
enum class Printed {
    None,
    Field,       // edt<Name>, the text as it is
    Memo,        // mem<Name>, the amount in words and then the lines
    AmountField, // R<d>, grouped by thousands when a whole number
    Date,        // edtDate, the date as the file keeps it
};

// How a text differs between the invoice and the file.
enum class Form {
    Text,
    Date,  // ten single-byte characters
    Lines, // line breaks as "\n" in the invoice, CR LF in the file
};

struct HeaderField
{
    InvoiceField field;
    const char *title = nullptr; // the user's name for it, as notices of characters the file lost give it
    QString InvoiceContent::*member = nullptr; // nullptr: a setting, not what the invoice keeps
    Places absentFrom = {};
    Form form = Form::Text;
    int record = 0; // the .KVT record: 1 the header, 2 the amounts; 0 none
    QString TInvoiceRec::*slot = nullptr;
    Printed printed = Printed::None;
    const char *printedName = nullptr;
    const char *column = nullptr;      // in the archive's invoices
    const char *keyColumn = nullptr;   // its search key (Archive::searchKey), when it is searched
    const char *queueKey = nullptr;    // in the JSON of a waiting filing
    bool persianLetters = false;       // the invoice's own words: shown with Persian yeh and kaf when asked
    bool marksModified = false;        // changing it leaves the invoice with something to save
    const char *defaultText = nullptr; // what a new invoice starts with; nullptr: left as it was
};

// A column of the item rows. Each row of the invoice keeps its texts in this order, in the
// items model (from column 1), the file's row records, the archive's rows and the queue.
struct RowField
{
    int cell = 0; // index into an item's cells; the grid's column is one more
    const char *title = nullptr;
    const char *heading = nullptr; // the grid's header, in the letter forms it has always shown
    QString TInvoiceRec::*slot = nullptr;
    const char *column = nullptr;
    const char *keyColumn = nullptr;
    bool persianLetters = false;
};

std::span<const HeaderField> header();
std::span<const RowField> rows();

// The row of a field; every InvoiceField has one.
const HeaderField &field(InvoiceField field);
// Its position in header(): where a document keeps its text.
int indexOf(InvoiceField field);

QString title(const HeaderField &field);
QString title(const RowField &field);

// The text as the file keeps it and back.
QString toFile(const HeaderField &field, const QString &text);
QString fromFile(const HeaderField &field, const QString &text);

} // namespace InvoiceFields
