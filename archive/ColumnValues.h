#pragma once

#include "archive/SqlStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The columns a statement writes, each with its value, in one list: the statement's text is
// built from the list and every value is bound by its column's name (":number"), so a column
// cannot be named in one place and bound in another.
class ColumnValues
{
public:
    void append(const QString &column, const QVariant &value) { m_columns.append({column, value}); }
    void append(const char *column, const QVariant &value) { append(QString::fromLatin1(column), value); }

    QStringList columns() const
    {
        QStringList names;
        names.reserve(m_columns.size());
        for (const Column &column : m_columns)
            names.append(column.name);
        return names;
    }

    // INSERT INTO table (a, b) VALUES (:a, :b)
    QString insertInto(const QString &table) const
    {
        const QStringList names = columns();
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
            .arg(table, names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :")));
    }

    // The insert, or when a row with the same key is there, that row takes every other value.
    QString upsertInto(const QString &table, const QString &key) const
    {
        QStringList updates;
        for (const Column &column : m_columns) {
            if (column.name != key)
                updates.append(QStringLiteral("%1 = excluded.%1").arg(column.name));
        }
        return QStringLiteral("%1 ON CONFLICT (%2) DO UPDATE SET %3")
            .arg(insertInto(table), key, updates.join(QStringLiteral(", ")));
    }

    // Each value bound by its column's name (texts as SqlText keeps them).
    SqlStatement &bindTo(SqlStatement &statement) const
    {
        for (const Column &column : m_columns)
            statement.bind(column.name, column.value);
        return statement;
    }

private:
    struct Column
    {
        QString name;
        QVariant value;
    };
    QList<Column> m_columns;
};
