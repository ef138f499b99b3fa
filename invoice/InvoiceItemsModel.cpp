#include "invoice/InvoiceItemsModel.h"

InvoiceItemsModel::InvoiceItemsModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_items.append(InvoiceItem{});
    m_items[0].number = QStringLiteral("1");
}

// Row numbers are stored with their rows, so they travel with a row while it moves, and are
// brought in line with the rows' places once the change is done.
void InvoiceItemsModel::renumber()
{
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
    return parent.isValid() ? 0 : int(m_items.size());
}

int InvoiceItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool InvoiceItemsModel::isItemCell(const QModelIndex &index) const
{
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
        return m_items.at(index.row()).cells.at(index.column() - 1);
    case Qt::TextAlignmentRole:
        return index.column() == ColNumber ? int(Qt::AlignHCenter | Qt::AlignBottom)
                                           : int(Qt::AlignLeading | Qt::AlignBottom);
    case RowEditedRole:
        return m_items.at(index.row()).edited;
    default:
        return {};
    }
}

bool InvoiceItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isItemCell(index))
        return false;
    QString &text = m_items[index.row()].cells[index.column() - 1];
    const QString newText = value.toString();
    if (text == newText)
        return true;
    text = newText;
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    Q_EMIT cellsChanged();
    return true;
}

QVariant InvoiceItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const std::array<QString, ColumnCount> headers{
        QStringLiteral("رديف"), QStringLiteral("شرح"),     QStringLiteral("تعداد"),
        QStringLiteral("في"),   QStringLiteral("قيمت كل"), QStringLiteral("ملاحظات")};
    switch (role) {
    case Qt::DisplayRole:
        return headers.at(section);
    case FooterRole:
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
    if (index.column() == ColNumber)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool InvoiceItemsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_items.size() || count <= 0)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_items.insert(row, count, InvoiceItem{});
    endInsertRows();
    renumber();
    Q_EMIT cellsChanged();
    return true;
}

bool InvoiceItemsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_items.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_items.remove(row, count);
    endRemoveRows();
    renumber();
    Q_EMIT cellsChanged();
    return true;
}

bool InvoiceItemsModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                 const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > m_items.size() || destinationChild < 0 || destinationChild > m_items.size())
        return false;
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(), destinationChild))
        return false;
    const QList<InvoiceItem> moving = m_items.mid(sourceRow, count);
    m_items.remove(sourceRow, count);
    const int target = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        m_items.insert(target + i, moving.at(i));
    endMoveRows();
    renumber();
    Q_EMIT cellsChanged();
    return true;
}

QString InvoiceItemsModel::cell(int row, int column) const
{
    return data(index(row, column), Qt::EditRole).toString();
}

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
    if (first >= 0)
        Q_EMIT dataChanged(index(first, column), index(last, column), {Qt::DisplayRole, Qt::EditRole});
}

QString InvoiceItemsModel::footer(int column) const
{
    return column >= 0 && column < ColumnCount ? m_footer.at(column) : QString();
}

void InvoiceItemsModel::setFooter(int column, const QString &text)
{
    if (column < 0 || column >= ColumnCount || m_footer.at(column) == text)
        return;
    m_footer[column] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void InvoiceItemsModel::markRowEdited(int row)
{
    if (row < 0 || row >= m_items.size() || m_items.at(row).edited)
        return;
    m_items[row].edited = true;
    Q_EMIT dataChanged(index(row, ColNumber), index(row, ColNumber), {RowEditedRole});
}

void InvoiceItemsModel::setItems(const QList<InvoiceItem> &items)
{
    // Only a change of the row count is reported: filling the same rows anew (a new invoice
    // at start-up) is not an edit, and whoever loads rows computes their totals.
    const bool countChanged = items.size() != m_items.size();
    beginResetModel();
    m_items = items;
    for (int row = 0; row < m_items.size(); ++row)
        m_items[row].number = QString::number(row + 1);
    endResetModel();
    if (countChanged)
        Q_EMIT cellsChanged();
}
