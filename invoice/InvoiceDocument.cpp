#include "invoice/InvoiceDocument.h"

#include "core/PersianText.h"
#include "core/WholeNumber.h"
#include "core/Windows1256.h"

#include <algorithm>
#include <utility>

namespace {

using InvoiceFields::Form;
using InvoiceFields::Printed;

// The date is kept as ten single-byte characters, in the invoice as in its file.
QString asKept(const InvoiceFields::HeaderField &field, const QString &text)
{
    return field.form == Form::Date ? Windows1256::roundTrip(text.left(10)) : text;
}

} // namespace

InvoiceDocument::InvoiceDocument(QObject *parent)
    : QObject(parent), m_fields(qsizetype(InvoiceFields::header().size()))
{
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.defaultText)
            m_fields[InvoiceFields::indexOf(field.field)] = QString::fromLatin1(field.defaultText);
    }
    m_items.setUndoStack(&m_undoStack);
    // Every change of the items is a change of their totals.
    connect(&m_items, &InvoiceItemsModel::cellsChanged, this, [this] {
        if (!m_holdTotals)
            recalculate();
    });
    followItems();
    m_totals = Totals::calculate(totalsInput());
}

void InvoiceDocument::followItems()
{
    const auto changed = [this] { m_totalsCurrent = false; };
    connect(&m_items, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // The edited-row mark is no text of the items.
                if (roles.isEmpty() || roles.contains(Qt::EditRole) || roles.contains(Qt::DisplayRole))
                    m_totalsCurrent = false;
            });
    connect(&m_items, &QAbstractItemModel::modelReset, this, changed);
    connect(&m_items, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&m_items, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&m_items, &QAbstractItemModel::rowsMoved, this, changed);
    connect(&m_items, &QAbstractItemModel::layoutChanged, this, changed);
}

QString InvoiceDocument::text(Field field) const
{
    return m_fields.at(InvoiceFields::indexOf(field));
}

QString InvoiceDocument::date() const
{
    return asKept(InvoiceFields::field(Field::Date), text(Field::Date));
}

bool InvoiceDocument::marksModified(Field field)
{
    return InvoiceFields::field(field).marksModified;
}

void InvoiceDocument::setText(Field field, const QString &text)
{
    QString &current = m_fields[InvoiceFields::indexOf(field)];
    if (current == text)
        return;
    current = text;
    if (marksModified(field)) {
        m_headerChanged = true;
        setModified(true);
    }
    Q_EMIT textChanged(field, text);
    if (field == Field::Discount || field == Field::Costs || field == Field::Currency)
        m_totalsCurrent = false;
    // The items and the amounts are the user's own: a change of them computes the totals. The
    // currency follows once they have been computed (at start-up the saved one comes in).
    if ((field == Field::Discount || field == Field::Costs) && !m_holdTotals)
        recalculate();
    else if (field == Field::Currency)
        followChange();
}

void InvoiceDocument::setCurrentFile(const QString &path)
{
    if (m_currentFile == path)
        return;
    m_currentFile = path;
    m_totalsCurrent = false;
    Q_EMIT currentFileChanged(path);
    // The ribbon caption names the file.
    followChange();
}

void InvoiceDocument::setModified(bool modified)
{
    if (!modified) {
        m_headerChanged = false;
        m_undoStack.setClean();
    }
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void InvoiceDocument::undo()
{
    m_undoStack.undo();
    followUndoStack();
}

void InvoiceDocument::redo()
{
    m_undoStack.redo();
    followUndoStack();
}

void InvoiceDocument::followUndoStack()
{
    // Away from the saved state the invoice differs from its file, whatever the step was.
    setModified(!m_undoStack.isClean() || m_headerChanged);
}

void InvoiceDocument::setAutoMultiply(bool on)
{
    // Takes effect at the next computation, as the switch promises.
    if (m_autoMultiply != on)
        m_totalsCurrent = false;
    m_autoMultiply = on;
}

void InvoiceDocument::setNumberLocale(const QLocale &locale)
{
    m_numberLocale = locale;
    m_totalsCurrent = false;
    followChange();
}

void InvoiceDocument::resetItems()
{
    m_items.setItems({InvoiceItem{}});
    for (int column = InvoiceItemsModel::ColDescription; column < InvoiceItemsModel::ColumnCount; ++column)
        m_items.setFooter(column, QString());
}

void InvoiceDocument::startNew()
{
    const TotalsBatch batch(*this);
    m_holdTotals = true;
    resetItems();
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.defaultText)
            setText(field.field, QString::fromLatin1(field.defaultText));
    }
    setCurrentFile(QString());
    m_undoStack.clear();
    setModified(false);
    m_holdTotals = false;
    followChange();
}

void InvoiceDocument::advanceNumber()
{
    if (const auto number = WholeNumber::read(PersianText::withAsciiDigits(text(Field::Number))))
        setText(Field::Number, QString::number(qint64(*number) + 1));
}

void InvoiceDocument::followChange()
{
    // A file being loaded or a new invoice is computed once, when it is complete.
    if (m_live && !m_holdTotals)
        recalculate();
}

Totals::Input InvoiceDocument::totalsInput() const
{
    Totals::Input input;
    input.rows.reserve(size_t(m_items.rowCount()));
    for (const InvoiceItem &item : m_items.items()) {
        input.rows.push_back({item.cells[InvoiceItemsModel::ColQuantity - 1],
                              item.cells[InvoiceItemsModel::ColUnitPrice - 1],
                              item.cells[InvoiceItemsModel::ColTotal - 1]});
    }
    input.discount = text(Field::Discount);
    input.costs = text(Field::Costs);
    input.currency = text(Field::Currency);
    input.currentFile = m_currentFile;
    input.autoMultiply = m_autoMultiply;
    input.locale = m_numberLocale;
    return input;
}

void InvoiceDocument::recalculate()
{
    m_live = true;
    if (m_batches > 0) {
        m_totalsAsked = true;
        return;
    }
    m_totals = Totals::calculate(totalsInput());
    // Derived texts: written without a change notice of their own.
    m_items.setColumnTexts(InvoiceItemsModel::ColTotal, m_totals.rowTotals);
    m_items.setFooter(InvoiceItemsModel::ColNumber, m_totals.footerCount);
    m_items.setFooter(InvoiceItemsModel::ColDescription, Totals::footerLabel());
    m_items.setFooter(InvoiceItemsModel::ColQuantity, m_totals.footerQuantity);
    m_items.setFooter(InvoiceItemsModel::ColTotal, m_totals.footerTotal);
    m_totalsCurrent = true;
    Q_EMIT totalsChanged();
}

void InvoiceDocument::recalculateIfChanged()
{
    if (!m_totalsCurrent)
        recalculate();
}

InvoiceDocument::TotalsBatch::TotalsBatch(InvoiceDocument &document) : m_document(&document)
{
    ++document.m_batches;
}

InvoiceDocument::TotalsBatch::~TotalsBatch()
{
    end();
}

void InvoiceDocument::TotalsBatch::end()
{
    InvoiceDocument *document = std::exchange(m_document, nullptr);
    if (!document || --document->m_batches > 0 || !std::exchange(document->m_totalsAsked, false))
        return;
    document->recalculate();
}

InvoiceContent InvoiceDocument::content() const
{
    InvoiceContent content;
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.member)
            content.*field.member = asKept(field, text(field.field));
    }
    for (const InvoiceItem &item : m_items.items())
        content.items.append(item.cells);
    return content;
}

void InvoiceDocument::load(const InvoiceContent &content, int records, bool persianLetters)
{
    // Files keep the code page's yeh and kaf; the invoice shows the Persian forms when asked.
    const auto shown = [persianLetters](const QString &text, bool ownText) {
        return persianLetters && ownText ? PersianText::withPersianLetters(text) : text;
    };
    const TotalsBatch batch(*this);
    m_holdTotals = true;
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        // A field the file has no place for comes with the header.
        if (field.member && records >= std::max(field.record, 1))
            setText(field.field, shown(asKept(field, content.*field.member), field.persianLetters));
    }
    if (records >= 2) {
        QList<InvoiceItem> items;
        items.reserve(content.items.size());
        for (const auto &cells : content.items) {
            InvoiceItem item;
            for (const InvoiceFields::RowField &field : InvoiceFields::rows())
                item.cells[size_t(field.cell)] = shown(cells[size_t(field.cell)], field.persianLetters);
            items.append(item);
        }
        m_items.setItems(items);
    }
    // What was undone or done before speaks of another invoice.
    m_undoStack.clear();
    m_holdTotals = false;
    recalculate();
}

InvoiceView InvoiceDocument::printedView(bool persianLetters, bool persianDigits) const
{
    InvoiceView view;
    view.items = m_items.items();
    for (int column = 0; column < InvoiceItemsModel::ColumnCount; ++column)
        view.footer[column] = m_items.footer(column);
    view.finalFigures = m_totals.figures;
    view.finalWords = m_totals.words;
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        const QString name = QString::fromLatin1(field.printedName);
        const QString value = asKept(field, text(field.field));
        switch (field.printed) {
        case Printed::Field:
            view.fields.insert(name, value);
            break;
        case Printed::Memo:
            view.memos.insert(name, value);
            break;
        case Printed::AmountField:
            // R<d>, as the templates ask for it.
            view.amountFields[size_t(name.back().digitValue())] = value;
            break;
        case Printed::Date:
            view.date = value;
            break;
        case Printed::None:
            break;
        }
    }
    view.locale = m_numberLocale;
    view.persianLetters = persianLetters;
    view.persianDigits = persianDigits;
    return view;
}

void InvoiceDocument::appendRows(const QList<std::array<QString, 5>> &rows)
{
    if (rows.isEmpty())
        return;
    // The last item row takes the first goods when it is empty; a filled one stays, and the
    // goods follow it. No empty row is left after the last of them.
    int row = m_items.rowCount();
    if (row > 0) {
        const InvoiceItem &last = m_items.items().last();
        if (std::all_of(last.cells.begin(), last.cells.end(),
                        [](const QString &cell) { return cell.isEmpty(); }))
            --row;
    }
    // The goods come in as one step, undone as one.
    m_undoStack.beginMacro(QStringLiteral("افزودن کالاها"));
    for (const auto &cells : rows) {
        if (row >= m_items.rowCount())
            m_items.insertRows(m_items.rowCount(), 1);
        for (int column = InvoiceItemsModel::ColDescription; column < InvoiceItemsModel::ColumnCount;
             ++column) {
            if (!cells[size_t(column - 1)].isEmpty())
                m_items.setData(m_items.index(row, column), cells[size_t(column - 1)]);
        }
        ++row;
    }
    m_undoStack.endMacro();
    setModified(true);
}
