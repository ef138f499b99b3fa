#pragma once

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class Database;

// One statement on a Database, the way every store runs its SQL: values bound by name
// (":number" in the text, bind("number", ...)), columns read by name (value("number")), rows
// read forward. Texts are bound as SqlText stores them, on every statement alike. A failure
// is told by the Database (errorString, lastFailure, outage, refusedForContent) in its words.
//
// The names are turned into positions here rather than by the driver, so that a name may
// appear more than once and both engines see the same statement; a colon inside quotes or in
// PostgreSQL's "::" cast is left alone. The statement is prepared on the first exec and kept:
// a loop binds and runs it again without preparing it anew.
class SqlStatement
{
public:
    SqlStatement(Database &database, const QString &sql);
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Kept until bound again, across runs.
    SqlStatement &bind(const QString &name, const QVariant &value);
    // Sums that the engine widens beyond 64 bits (PostgreSQL's NUMERIC) come back as text
    // rather than as a double that rounds. Before exec.
    void readExact();
    bool exec();
    bool next();
    // The column of the current row by its name (an alias for an expression), in any case.
    QVariant value(const QString &column) const;
    // The rows an UPDATE or DELETE changed.
    int rowsAffected() const;
    // Done reading: the engine may let go of the rows (and a transaction of its locks).
    void finish();
    // The underlying query, for readers that take a whole row from it.
    const QSqlQuery &query() const { return m_query; }

private:
    void parse(const QString &sql);
    void readColumns();

    Database &m_db;
    QSqlQuery m_query;
    QString m_sql;         // with "?" where the names were
    QStringList m_holders; // the name of each "?", in order
    QHash<QString, QVariant> m_values;
    QHash<QString, int> m_columns;
    bool m_prepared = false;
};
