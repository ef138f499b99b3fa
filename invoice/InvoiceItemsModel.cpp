/*
 * Holds the invoice's item rows as a Qt table model, with a row-number column in front of the five
 * cell columns. When an undo stack is set, user changes go through undoable steps. setData,
 * insertRows, removeRows and moveRows check their arguments, then either push a step or call the
 * matching apply function directly. Each apply function changes m_items, notifies the views,
 * renumbers when rows change and emits cellsChanged unless m_holdNotices is set. ItemsStep records
 * the row totals before its first redo and puts them back on undo. setCell, setColumnTexts and
 * setFooter change texts without a step and without cellsChanged, and setItems replaces all rows
 * and clears the undo stack.
 */
#include "invoice/InvoiceItemsModel.h"

#include "core/GridRoles.h"
#include "invoice/InvoiceFields.h"

#include <QUndoStack>

// One change of the rows as a step of the undo stack. The first redo is the change itself,
// done as the stack takes the step; later undos and redos say where they happened.
//
// A row total is the user's text or a computed one, and the computation overwrites what was
// typed. Undone, a step puts back the totals as they were before it, so that a total typed
// before a quantity was changed comes back too; the totals are then computed on that.
class ItemsStep : public QUndoCommand
{
public:
    explicit ItemsStep(InvoiceItemsModel *model) : m_model(model) {}

    // Notices are held while the change is reverted and the totals restored, so cellsChanged is
    // emitted once at the end. Totals are restored after revert because revert brings back the row
    // count they were taken for. For example, inserting 2 rows into 3 records 3 totals, and undo
    // removes the 2 rows before writing those 3.
    void undo() override
    {
        m_model->m_holdNotices = true;
        revert();
        m_model->setColumnTexts(InvoiceItemsModel::ColTotal, m_totalsBefore);
        m_model->m_holdNotices = false;
        Q_EMIT m_model->cellsChanged();
        Q_EMIT m_model->stepRevisited(placeRow(), placeColumn());
    }
    void redo() override
    {
        if (!m_done) {
            for (const InvoiceItem &item : m_model->items())
                m_totalsBefore.emplace_back(item.cells[InvoiceItemsModel::ColTotal - 1]);
        }
        apply();
        if (m_done)
            Q_EMIT m_model->stepRevisited(placeRow(), placeColumn());
        m_done = true;
    }

protected:
    // Subclasses perform the change in apply and its inverse in revert. placeRow and placeColumn
    // tell where the step took place, with column 0 for steps on whole rows.
    virtual void apply() = 0;
    virtual void revert() = 0;
    virtual int placeRow() const = 0;
    virtual int placeColumn() const { return 0; }

    InvoiceItemsModel *model() const { return m_model; }
    void applyText(int row, int column, const QString &text) { m_model->applyText(row, column, text); }
    void applyInsert(int row, const QList<InvoiceItem> &items) { m_model->applyInsert(row, items); }
    void applyRemove(int row, int count) { m_model->applyRemove(row, count); }
    void applyMove(int sourceRow, int count, int destinationChild)
    {
        m_model->applyMove(sourceRow, count, destinationChild);
    }

private:
    InvoiceItemsModel *m_model;
    // One entry per row that existed before the first redo; setColumnTexts touches only as many
    // rows as both this list and the model have.
    std::vector<std::optional<QString>> m_totalsBefore;
    bool m_done = false;
};

namespace {

class CellTextStep : public ItemsStep
{
public:
    // Both texts are kept, so undo and redo write fixed values instead of reading the cell.
    CellTextStep(InvoiceItemsModel *model, int row, int column, const QString &before, const QString &after)
        : ItemsStep(model), m_row(row), m_column(column), m_before(before), m_after(after)
    {
    }

protected:
    void apply() override { applyText(m_row, m_column, m_after); }
    void revert() override { applyText(m_row, m_column, m_before); }
    int placeRow() const override { return m_row; }
    int placeColumn() const override { return m_column; }

private:
    int m_row;
    int m_column;
    QString m_before;
    QString m_after;
};

class InsertRowsStep : public ItemsStep
{
public:
    InsertRowsStep(InvoiceItemsModel *model, int row, int count)
        : ItemsStep(model), m_row(row), m_count(count)
    {
    }

protected:
    // Inserts count default items; applyInsert's renumbering then gives them their numbers.
    void apply() override { applyInsert(m_row, QList<InvoiceItem>(m_count)); }
    void revert() override { applyRemove(m_row, m_count); }
    // Undone, the row before the inserted ones (or after them) is where the user was.
    int placeRow() const override { return qMin(m_row, model()->rowCount() - 1); }

private:
    int m_row;
    int m_count;
};

class RemoveRowsStep : public ItemsStep
{
public:
    // The removed items, with their numbers, edited flags and cells, are copied here, before the
    // stack's first redo removes them, so undo reinserts them as they were.
    RemoveRowsStep(InvoiceItemsModel *model, int row, int count)
        : ItemsStep(model), m_row(row), m_removed(model->items().mid(row, count))
    {
    }

protected:
    void apply() override { applyRemove(m_row, int(m_removed.size())); }
    void revert() override { applyInsert(m_row, m_removed); }
    // After a redo, m_row may be past the end. Capping at the last row keeps the place inside the
    // model: removing rows 3 and 4 of five gives min(3, 2) = 2.
    int placeRow() const override { return qMin(m_row, model()->rowCount() - 1); }

private:
    int m_row;
    QList<InvoiceItem> m_removed;
};

class MoveRowsStep : public ItemsStep
{
public:
    // destinationChild counts places before the rows are taken out, and m_target is where the
    // first moved row ends up. Moving rows 1 and 2 to destinationChild 5 puts them at 3 and 4, so
    // m_target is 3, while moving them to 0 gives 0.
    MoveRowsStep(InvoiceItemsModel *model, int sourceRow, int count, int destinationChild)
        : ItemsStep(model), m_source(sourceRow), m_count(count), m_destination(destinationChild),
          m_target(destinationChild > sourceRow ? destinationChild - count : destinationChild)
    {
    }

protected:
    void apply() override { applyMove(m_source, m_count, m_destination); }
    // The rows sit at m_target now: moved up, they go back below the rows they passed.
    void revert() override
    {
        // For example, rows moved from 1 down to 3 (count 2) go back with destination 1. Rows
        // moved from 4 up to 0 go back with destination 6, which after taking them out lands at 6
        // - 2 = 4.
        applyMove(m_target, m_count, m_source > m_target ? m_source + m_count : m_source);
    }
    // m_moved tells which side of the step the model is on, so the place reported after a redo or
    // an undo is where the rows now start.
    int placeRow() const override { return m_moved ? m_target : m_source; }
    void redo() override
    {
        // Set before ItemsStep::redo, so the stepRevisited emitted inside it already reports the
        // moved position.
        m_moved = true;
        ItemsStep::redo();
    }
    void undo() override
    {
        m_moved = false;
        ItemsStep::undo();
    }

private:
    int m_source;
    int m_count;
    int m_destination;
    int m_target;
    bool m_moved = false;
};

} // namespace

// A new model is never empty. Its one blank row is numbered here by hand, since renumber does not
// run in the constructor.
InvoiceItemsModel::InvoiceItemsModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_items.append(InvoiceItem{});
    m_items[0].number = QStringLiteral("1");
}

// Row numbers are stored with their rows, so they travel with a row while it moves, and are
// brought in line with the rows' places once the change is done.
void InvoiceItemsModel::renumber()
{
    // Only rows whose stored number differs are rewritten, and one dataChanged covers the first to
    // last of them. For example, removing the second of five rows renumbers the last three from 3,
    // 4, 5 to 2, 3, 4.
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_items.size(); ++row) {
        const QString number = QString::number(row + 1);
        if (m_items.at(row).number == number)
            continue;
        m_items[row].number = number;
        if (first < 0)
            first = row;
        last = row;
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, ColNumber), index(last, ColNumber), {Qt::DisplayRole, Qt::EditRole});
}

int InvoiceItemsModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table: any valid parent has no rows or columns.
    return parent.isValid() ? 0 : int(m_items.size());
}

int InvoiceItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool InvoiceItemsModel::isItemCell(const QModelIndex &index) const
{
    // Item cells are columns 1 to ColumnCount - 1. The row-number column is not one, so setData
    // and setCell refuse it.
    return index.isValid() && index.row() < m_items.size() && index.column() > ColNumber &&
           index.column() < ColumnCount;
}

QVariant InvoiceItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == ColNumber)
            return m_items.at(index.row()).number;
        // Columns after the number column read cells[column - 1], matching the cell indexes of
        // InvoiceFields::rows().
        return m_items.at(index.row()).cells.at(index.column() - 1);
    case Qt::TextAlignmentRole:
        return index.column() == ColNumber ? int(Qt::AlignHCenter | Qt::AlignBottom)
                                           : int(Qt::AlignLeading | Qt::AlignBottom);
    // The edited flag belongs to the item, so it travels with the row through moves, removals and
    // their undo.
    case GridRoles::RowEditedRole:
        return m_items.at(index.row()).edited;
    default:
        return {};
    }
}

bool InvoiceItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isItemCell(index))
        return false;
    // A reference into the row, read before the push; CellTextStep copies it as the before text
    // when it is constructed.
    const QString &text = m_items.at(index.row()).cells.at(index.column() - 1);
    const QString newText = value.toString();
    // Setting the same text returns true without a step, so it leaves nothing to undo and emits no
    // cellsChanged.
    if (text == newText)
        return true;
    // With a stack, the push runs the step's first redo, which calls applyText; without one, the
    // text is applied directly. Either way the change goes through applyText.
    if (m_undoStack)
        m_undoStack->push(new CellTextStep(this, index.row(), index.column(), text, newText));
    else
        applyText(index.row(), index.column(), newText);
    return true;
}

void InvoiceItemsModel::applyText(int row, int column, const QString &text)
{
    m_items[row].cells[column - 1] = text;
    const QModelIndex at = index(row, column);
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    // Held back while an ItemsStep undoes, which emits cellsChanged once itself afterwards.
    if (!m_holdNotices)
        Q_EMIT cellsChanged();
}

QVariant InvoiceItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        // Section 1 takes the heading of rows()[0], and so on; section 0 has its own fixed
        // heading.
        return section == ColNumber ? QStringLiteral("رديف")
                                    : QString::fromUtf8(InvoiceFields::rows()[size_t(section - 1)].heading);
    case GridRoles::FooterRole:
        // The footer texts are set through setFooter, and each column has one.
        return m_footer.at(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags InvoiceItemsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The number column can be selected but not edited.
    if (index.column() == ColNumber)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool InvoiceItemsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal the row count, which appends at the end.
    if (parent.isValid() || row < 0 || row > m_items.size() || count <= 0)
        return false;
    if (m_undoStack)
        m_undoStack->push(new InsertRowsStep(this, row, count));
    else
        applyInsert(row, QList<InvoiceItem>(count));
    return true;
}

void InvoiceItemsModel::applyInsert(int row, const QList<InvoiceItem> &items)
{
    // Items are inserted one by one at consecutive places, keeping their order. renumber then
    // replaces whatever numbers they carried, as reinserted rows from an undo do.
    beginInsertRows(QModelIndex(), row, row + int(items.size()) - 1);
    for (qsizetype i = 0; i < items.size(); ++i)
        m_items.insert(row + i, items.at(i));
    endInsertRows();
    renumber();
    if (!m_holdNotices)
        Q_EMIT cellsChanged();
}

bool InvoiceItemsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The whole block must lie inside the current rows; a partial removal is refused.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_items.size())
        return false;
    if (m_undoStack)
        m_undoStack->push(new RemoveRowsStep(this, row, count));
    else
        applyRemove(row, count);
    return true;
}

void InvoiceItemsModel::applyRemove(int row, int count)
{
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_items.remove(row, count);
    endRemoveRows();
    renumber();
    if (!m_holdNotices)
        Q_EMIT cellsChanged();
}

bool InvoiceItemsModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                 const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > m_items.size() || destinationChild < 0 || destinationChild > m_items.size())
        return false;
    // A destination inside the moved block, or just after it, would leave the rows where they are,
    // so it is refused before any step is pushed. For example, moving rows 2 and 3 to 2, 3 or 4 is
    // refused.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    if (m_undoStack)
        m_undoStack->push(new MoveRowsStep(this, sourceRow, count, destinationChild));
    else
        applyMove(sourceRow, count, destinationChild);
    return true;
}

void InvoiceItemsModel::applyMove(int sourceRow, int count, int destinationChild)
{
    beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(), destinationChild);
    const QList<InvoiceItem> moving = m_items.mid(sourceRow, count);
    m_items.remove(sourceRow, count);
    // beginMoveRows takes the destination as a place before removal, while the list needs the
    // place after the rows were taken out. This is the same conversion MoveRowsStep uses for
    // m_target.
    const int target = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        m_items.insert(target + i, moving.at(i));
    endMoveRows();
    renumber();
    if (!m_holdNotices)
        Q_EMIT cellsChanged();
}

QString InvoiceItemsModel::cell(int row, int column) const
{
    // Goes through data, so column 0 gives the row number and an index outside the model gives an
    // empty text.
    return data(index(row, column), Qt::EditRole).toString();
}

// Writes a cell with neither a step nor cellsChanged: views are updated, but nothing goes onto the
// undo stack.
void InvoiceItemsModel::setCell(int row, int column, const QString &text)
{
    const QModelIndex at = index(row, column);
    if (!isItemCell(at))
        return;
    QString &current = m_items[row].cells[column - 1];
    if (current == text)
        return;
    current = text;
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void InvoiceItemsModel::setColumnTexts(int column, const std::vector<std::optional<QString>> &texts)
{
    // The number column and columns out of range are ignored. A nullopt entry or an equal text
    // leaves its cell as it is, and only the shorter of texts and the model is walked, so 3 texts
    // on 5 rows touch at most rows 0 to 2.
    if (column <= ColNumber || column >= ColumnCount)
        return;
    int first = -1;
    int last = -1;
    const int rows = int(qMin(qsizetype(texts.size()), m_items.size()));
    for (int row = 0; row < rows; ++row) {
        const std::optional<QString> &text = texts[size_t(row)];
        QString &current = m_items[row].cells[column - 1];
        if (!text || current == *text)
            continue;
        current = *text;
        if (first < 0)
            first = row;
        last = row;
    }
    // One signal spans the first to the last changed row, unchanged rows in between included.
    if (first >= 0)
        Q_EMIT dataChanged(index(first, column), index(last, column), {Qt::DisplayRole, Qt::EditRole});
}

QString InvoiceItemsModel::footer(int column) const
{
    // An out-of-range column gives a null text instead of failing.
    return column >= 0 && column < ColumnCount ? m_footer.at(column) : QString();
}

void InvoiceItemsModel::setFooter(int column, const QString &text)
{
    // An equal text returns without emitting headerDataChanged.
    if (column < 0 || column >= ColumnCount || m_footer.at(column) == text)
        return;
    m_footer[column] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void InvoiceItemsModel::markRowEdited(int row)
{
    // Marking is one-way: a row already marked returns without a signal.
    if (row < 0 || row >= m_items.size() || m_items.at(row).edited)
        return;
    m_items[row].edited = true;
    // The change is reported on the number column alone, with only RowEditedRole listed.
    Q_EMIT dataChanged(index(row, ColNumber), index(row, ColNumber), {GridRoles::RowEditedRole});
}

void InvoiceItemsModel::setItems(const QList<InvoiceItem> &items)
{
    // Only a change of the row count is reported: filling the same rows anew (a new invoice
    // at start-up) is not an edit, and whoever loads rows computes their totals.
    const bool countChanged = items.size() != m_items.size();
    // A reset instead of row signals, since any row may change. Numbers are rewritten from the
    // rows' places whatever the given items carried.
    beginResetModel();
    m_items = items;
    for (int row = 0; row < m_items.size(); ++row)
        m_items[row].number = QString::number(row + 1);
    endResetModel();
    // The stack's steps hold row positions and texts of the replaced rows, so they are dropped.
    if (m_undoStack)
        m_undoStack->clear();
    if (countChanged)
        Q_EMIT cellsChanged();
}
