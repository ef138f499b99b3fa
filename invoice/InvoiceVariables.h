#pragma once

#include "invoice/InvoiceItemsModel.h"

#include <array>
#include <optional>
#include <QHash>
#include <QLocale>
#include <QString>

// What the printed invoice shows, as the report's variables ask for it: the item rows, the
// footer totals, the amount fields, the final amount and the named fields of the invoice.
struct InvoiceView
{
    QList<InvoiceItem> items;
    std::array<QString, InvoiceItemsModel::ColumnCount> footer;
    std::array<QString, 4> amountFields; // [1] discount, [2] costs, [3] status
    QString finalFigures;
    QString finalWords;
    QString date;
    QHash<QString, QString> fields; // edtNumber, edtCustName, edtCompany, edtAdr
    QHash<QString, QString> memos;  // memNote, lines separated by "\n"
    QLocale locale;
    bool persianLetters = false; // every printed text with Persian yeh and kaf
    bool persianDigits = false;  // figures, the date and digits among Persian words in Persian digits
};

// Answers a report variable for the item row recNo (from 0):
//   C<d>  column d of the item row, S<d> column d of the footer, R<d> amount field d,
//   all grouped by thousands when they hold a whole number;
//   edtDate the date, MN the final amount as shown, edt... a named field,
//   mem... the amount in words, CR LF, then the memo's lines each ended by CR LF.
// Anything else has no answer, so the engine's own variables keep their values.
// The view's switches turn every text it answers (the amount in words too) to Persian yeh and
// kaf, and its figures, its date and the digits among Persian words to Persian digits.
std::optional<QString> resolveInvoiceVariable(const InvoiceView &view, const QString &name, int recNo);

// The row totals of the items [first, end) summed as the footer sums its column, in the form
// and digits the footer's total prints: what the totals carried from page to page show.
QString rowTotalsSum(const InvoiceView &view, int first, int end);
