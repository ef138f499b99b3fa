#pragma once

#include <optional>
#include <QList>
#include <QString>

class Database;

// One customer as the customers window edits them. National ID, economic code and postal code
// are kept for the official tax invoice.
struct Customer
{
    qint64 id = 0; // 0: not stored yet
    QString name;
    QString company;
    QString address;
    QString phone;
    QString nationalId;
    QString economicCode;
    QString postalCode;

    bool operator==(const Customer &) const = default;
};

// The customers met on filed invoices, over an open Database: found with letter forms folded
// (Archive::searchKey), edited and removed. A name names one customer, compared with letter
// forms folded (nameKey): «علي» typed on one keyboard and «علی» on another are one person.
class Customers
{
public:
    explicit Customers(Database &database) : m_db(database) {}

    // Customers whose name or company holds text anywhere (all of them for an empty text):
    // names that begin with it first, then in Persian order of the name (as a Persian reader
    // sorts: پ after ب, «شعبه 2» before «شعبه 10»); at most limit (0: all). Every match is
    // read to be sorted, the limit taken after (bench_archive times it).
    std::optional<QList<Customer>> find(const QString &text, int limit = 0);
    // Empty when the customer is gone or the database failed; errorString says which.
    std::optional<Customer> customer(qint64 id);
    // Adds a customer (id 0; the new id is set) or changes one. Refused with a Persian reason
    // when a field is not valid, or another customer has the same name.
    bool save(Customer &customer);
    bool remove(qint64 id);

    QString errorString() const { return m_error; }

    // Why the fields cannot be stored, or empty when they can: the name is required; a
    // national ID and a postal code are ten digits, an economic code only digits (Persian or
    // ASCII), when given.
    static QString problem(const Customer &customer);
    // The form a name is stored under as one person: without the blanks around it, letter
    // forms, digits and Latin case folded.
    static QString nameKey(const QString &name);

private:
    bool fail();

    Database &m_db;
    QString m_error;
};
