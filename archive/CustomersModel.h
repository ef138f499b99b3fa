#pragma once

#include "archive/Customers.h"

#include <QAbstractTableModel>

// The customers one search found, as the customers window lists them: name and company, in
// the order Customers::find gives. Rows are told apart by the customer they hold, never by a
// value hidden in a cell.
class CustomersModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Company, ColumnCount };

    explicit CustomersModel(Customers &customers, QObject *parent = nullptr);

    // Lists the customers whose name or company holds text, at most limit of them; false, with
    // the list emptied and the reason in errorString, when the database failed.
    bool find(const QString &text, int limit);
    // Whether more customers matched than the limit let in.
    bool hasMore() const { return m_hasMore; }
    QString errorString() const { return m_error; }

    const QList<Customer> &customers() const { return m_list; }
    // The row that lists the customer, or -1.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Customers &m_customers;
    QList<Customer> m_list;
    bool m_hasMore = false;
    QString m_error;
};
