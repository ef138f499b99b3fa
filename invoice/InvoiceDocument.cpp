#include "invoice/InvoiceDocument.h"

#include "core/PersianText.h"
#include "core/WholeNumber.h"
#include "core/Windows1256.h"

#include <algorithm>
#include <utility>

InvoiceDocument::InvoiceDocument(QObject *parent) : QObject(parent)
{
    m_fields[int(Field::Discount)] = QStringLiteral("0");
    m_fields[int(Field::Costs)] = QStringLiteral("0");
    m_fields[int(Field::Status)] = QStringLiteral("-");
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
    return m_fields.at(int(field));
}

QString InvoiceDocument::date() const
{
    return Windows1256::roundTrip(text(Field::Date).left(10));
}

bool InvoiceDocument::marksModified(Field field)
{
    return field == Field::Number || field == Field::CustomerName || field == Field::Company ||
           field == Field::Address;
}

void InvoiceDocument::setText(Field field, const QString &text)
{
    QString &current = m_fields[int(field)];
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
    setText(Field::Discount, QStringLiteral("0"));
    setText(Field::Costs, QStringLiteral("0"));
    setText(Field::Status, QStringLiteral("-"));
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

namespace {

// Where each field of the invoice goes: its text in the file (in the header record, 1, or the
// amounts record, 2), its name in the printed templates, and whether it is the invoice's own
// text, shown with Persian yeh and kaf when asked. A new field is one row here. The date is
// kept as ten single-byte characters and has a place of its own.
struct FieldPlace
{
    enum class Printed { No, Field, Memo };

    InvoiceDocument::Field field;
    QString InvoiceContent::*stored;
    int record;
    Printed printed;
    const char *printedName;
    bool ownText;
};

using Field = InvoiceDocument::Field;
using Printed = FieldPlace::Printed;

const FieldPlace kFieldPlaces[] = {
    {Field::Number, &InvoiceContent::number, 1, Printed::Field, "edtNumber", false},
    {Field::Company, &InvoiceContent::company, 1, Printed::Field, "edtCompany", true},
    {Field::CustomerName, &InvoiceContent::customerName, 1, Printed::Field, "edtCustName", true},
    {Field::Address, &InvoiceContent::address, 1, Printed::Field, "edtAdr", true},
    {Field::Discount, &InvoiceContent::discount, 2, Printed::No, nullptr, false},
    {Field::Costs, &InvoiceContent::costs, 2, Printed::No, nullptr, false},
    {Field::Status, &InvoiceContent::status, 2, Printed::No, nullptr, true},
    {Field::Notes, &InvoiceContent::notes, 2, Printed::Memo, "memNote", true},
};

} // namespace

InvoiceContent InvoiceDocument::content() const
{
    InvoiceContent content;
    for (const FieldPlace &place : kFieldPlaces)
        content.*place.stored = text(place.field);
    content.date = date();
    for (const InvoiceItem &item : m_items.items())
        content.items.append({item.cells[0], item.cells[1], item.cells[2], item.cells[3], item.cells[4]});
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
    for (const FieldPlace &place : kFieldPlaces) {
        if (records >= place.record)
            setText(place.field, shown(content.*place.stored, place.ownText));
    }
    if (records >= 1)
        setText(Field::Date, Windows1256::roundTrip(content.date.left(10)));
    if (records >= 2) {
        QList<InvoiceItem> items;
        items.reserve(content.items.size());
        for (const auto &cells : content.items) {
            InvoiceItem item;
            item.cells = {shown(cells[0], true), cells[1], cells[2], cells[3], shown(cells[4], true)};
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
    view.amountFields = {QString(), text(Field::Discount), text(Field::Costs), text(Field::Status)};
    view.finalFigures = m_totals.figures;
    view.finalWords = m_totals.words;
    view.date = date();
    for (const FieldPlace &place : kFieldPlaces) {
        if (place.printed == Printed::Field)
            view.fields.insert(QString::fromLatin1(place.printedName), text(place.field));
        else if (place.printed == Printed::Memo)
            view.memos.insert(QString::fromLatin1(place.printedName), text(place.field));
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
