/*
 * Holds the customers one Customers::find returned, at most a limit of them, for a table of name
 * and company; each find replaces the whole list inside a model reset, with a flag for whether
 * more matched.
 */
#include "archive/CustomersModel.h"

CustomersModel::CustomersModel(Customers &customers, QObject *parent)
    : QAbstractTableModel(parent), m_customers(customers)
{
}

bool CustomersModel::find(const QString &text, int limit)
{
    // One more than shown tells whether there are more.
    const std::optional<QList<Customer>> found = m_customers.find(text, limit + 1);
    beginResetModel();
    // A failed search leaves an empty list, and the error is taken from Customers before the reset
    // ends.
    m_list = found ? *found : QList<Customer>();
    m_hasMore = m_list.size() > limit;
    if (m_hasMore)
        m_list.resize(limit);
    m_error = found ? QString() : m_customers.errorString();
    endResetModel();
    return found.has_value();
}

int CustomersModel::rowOf(qint64 id) const
{
    // A linear scan over the rows listed.
    for (int row = 0; row < m_list.size(); ++row) {
        if (m_list.at(row).id == id)
            return row;
    }
    return -1;
}

int CustomersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.size());
}

int CustomersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomersModel::data(const QModelIndex &index, int role) const
{
    // Only display and edit roles carry text; any other role, or a row past the list, gives no
    // value.
    if (!index.isValid() || index.row() >= m_list.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Customer &customer = m_list.at(index.row());
    switch (index.column()) {
    case Name:
        return customer.name;
    case Company:
        return customer.company;
    default:
        return {};
    }
}

QVariant CustomersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titles{QStringLiteral("نام"), QStringLiteral("شرکت")};
    // A section beyond the two titles gets an empty text.
    return titles.value(section);
}
