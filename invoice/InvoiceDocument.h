#pragma once

#include "invoice/InvoiceFields.h"
#include "invoice/InvoiceFile.h"
#include "invoice/InvoiceItemsModel.h"
#include "invoice/InvoiceVariables.h"
#include "invoice/Totals.h"

#include <array>
#include <QLocale>
#include <QObject>
#include <QUndoStack>

// The invoice: its header fields, amounts and notes, its line items, the file it belongs to,
// whether it has unsaved changes, and the totals derived from all of that. It recomputes the
// totals whenever something they depend on changes and says so; windows show what it holds
// and forward the user's edits to it. It gives the file its content and the printed page its
// view, so the window and the command line save and print the same invoice.
class InvoiceDocument : public QObject
{
    Q_OBJECT
public:
    // What each field is and where it goes: InvoiceFields::header().
    using Field = InvoiceField;

    explicit InvoiceDocument(QObject *parent = nullptr);

    QString text(Field field) const;
    // Changing a field that marks the invoice modified (the invoice number, customer, company
    // or address) does so, whoever changes it; the other fields are not part of that rule.
    void setText(Field field, const QString &text);
    static bool marksModified(Field field);

    InvoiceItemsModel *items() { return &m_items; }
    const InvoiceItemsModel *items() const { return &m_items; }

    // The date as the file keeps it: ten single-byte characters.
    QString date() const;

    QString currentFile() const { return m_currentFile; }
    void setCurrentFile(const QString &path);
    bool isModified() const { return m_modified; }
    // Unmodified is the saved state: the undo stack is marked clean there.
    void setModified(bool modified);

    // The changes of the items as steps that can be undone (cell texts, rows inserted,
    // removed, moved). Emptied when an invoice is opened or a new one started. Undoing or
    // redoing back to the saved state leaves the invoice unmodified, unless a header field
    // that marks it modified changed since.
    QUndoStack *undoStack() { return &m_undoStack; }
    void undo();
    void redo();

    // The line items of a new invoice: one empty row, no footer texts.
    void resetItems();
    // A new invoice: one empty row, no discount, costs or status, no file, nothing to save.
    // The header fields stay for the caller to fill.
    void startNew();
    // The invoice number counted on by one; a number written with Persian digits as well.
    void advanceNumber();

    // Quantity times unit price fills the row totals when on; a change takes effect at the
    // next computation.
    bool autoMultiply() const { return m_autoMultiply; }
    void setAutoMultiply(bool on);
    // Thousands and decimal separators of figures.
    QLocale numberLocale() const { return m_numberLocale; }
    void setNumberLocale(const QLocale &locale);

    // The totals as last computed: row totals and the footer are also written into the items.
    // A change of the items, the discount or the costs computes them; until then (or a
    // recalculate) the items keep what they hold, so a new window shows no figures before
    // the first edit. From then on the currency, the file and the locale are followed too.
    const Totals::Result &totals() const { return m_totals; }
    void recalculate();

    // As recalculate, unless nothing the totals depend on changed since they were computed.
    void recalculateIfChanged();

    // The changes made while a batch lives are computed once, when the outermost batch ends
    // (or is ended early): opening an invoice, which starts a new one, loads the file's
    // content and takes its name, is one computation and one totalsChanged. Within a batch,
    // totals() are those from before it.
    class TotalsBatch
    {
    public:
        explicit TotalsBatch(InvoiceDocument &document);
        ~TotalsBatch();
        TotalsBatch(const TotalsBatch &) = delete;
        TotalsBatch &operator=(const TotalsBatch &) = delete;
        // What follows sees the totals computed.
        void end();

    private:
        InvoiceDocument *m_document;
    };

    // What the invoice file keeps.
    InvoiceContent content() const;
    // Shows what a file held; records tells how many records were read (a file cut short
    // gives its header, or nothing). With persianLetters, the invoice's own texts show
    // Persian yeh and kaf.
    void load(const InvoiceContent &content, int records, bool persianLetters);
    // What the printed invoice shows.
    InvoiceView printedView(bool persianLetters, bool persianDigits) const;
    // Goods rows at the end of the invoice: the last row takes the first of them when it is
    // empty. The invoice then has something to save.
    void appendRows(const QList<std::array<QString, 5>> &rows);

Q_SIGNALS:
    void textChanged(InvoiceDocument::Field field, const QString &text);
    void modifiedChanged(bool modified);
    void currentFileChanged(const QString &path);
    void totalsChanged();

private:
    QList<QString> m_fields; // in the order of InvoiceFields::header()
    InvoiceItemsModel m_items;
    QUndoStack m_undoStack;
    // A header field that marks the invoice modified changed since it was saved: undoing the
    // items back to the saved state does not make the invoice as saved.
    bool m_headerChanged = false;
    QString m_currentFile;
    bool m_modified = false;
    bool m_autoMultiply = true;
    QLocale m_numberLocale = QLocale::system();
    Totals::Result m_totals;
    bool m_holdTotals = false;
    bool m_live = false;
    int m_batches = 0;            // TotalsBatch objects alive
    bool m_totalsCurrent = false; // nothing the totals depend on changed since they were computed
    bool m_totalsAsked = false;   // a computation was asked for within them

    Totals::Input totalsInput() const;
    void followItems();
    void followChange();
    void followUndoStack();
};
