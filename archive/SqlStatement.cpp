/*
 * Wraps a QSqlQuery so statements can be written with :name placeholders. The constructor rewrites
 * the text into positional '?' marks and records each name in order, and bind keeps values by
 * name. exec prepares the query once, binds every position from those values, runs it through the
 * Database and indexes the result's column names for value.
 */
#include "archive/SqlStatement.h"

#include "archive/Database.h"
#include "archive/SqlText.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

bool startsName(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool inName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

SqlStatement::SqlStatement(Database &database, const QString &sql) : m_db(database), m_query(database.query())
{
    // Forward-only is set before the query ever runs, since it takes effect only when set before
    // execution.
    m_query.setForwardOnly(true);
    parse(sql);
}

void SqlStatement::parse(const QString &sql)
{
    m_sql.reserve(sql.size());
    QChar quote; // the quote we are inside, or null
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // Inside quotes nothing is a placeholder. A doubled quote such as 'it''s' closes and
            // reopens the string, so the tracking still ends in the right state.
            if (c == quote)
                quote = QChar();
            m_sql += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            m_sql += c;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && sql.at(i + 1) == u':') {
            m_sql += QStringLiteral("::");
            ++i;
            continue;
        }
        // A name must start with a letter or '_', so ':1' or a lone ':' is copied as written. For
        // example, 'a = :n OR b = :n' becomes 'a = ? OR b = ?' with holders n, n.
        if (c == u':' && i + 1 < sql.size() && startsName(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && inName(sql.at(end)))
                ++end;
            m_holders.append(sql.mid(i + 1, end - i - 1));
            m_sql += u'?';
            // The loop's own ++i then lands on the first character after the name.
            i = end - 1;
            continue;
        }
        m_sql += c;
    }
}

SqlStatement &SqlStatement::bind(const QString &name, const QVariant &value)
{
    Q_ASSERT_X(m_holders.contains(name), "SqlStatement::bind", qPrintable(name));
    m_values.insert(name, SqlText::bindable(value));
    return *this;
}

void SqlStatement::readExact()
{
    m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

bool SqlStatement::exec()
{
    m_columns.clear();
    if (!m_prepared) {
        if (!m_query.prepare(m_sql))
            return m_db.fail(m_query.lastError());
        m_prepared = true;
    }
    // A name used twice fills both of its positions from its one bound value.
    for (qsizetype position = 0; position < m_holders.size(); ++position) {
        const QString &name = m_holders.at(position);
        Q_ASSERT_X(m_values.contains(name), "SqlStatement::exec", qPrintable(name));
        m_query.bindValue(int(position), m_values.value(name));
    }
    if (!m_db.exec(m_query))
        return false;
    readColumns();
    return true;
}

void SqlStatement::readColumns()
{
    const QSqlRecord record = m_query.record();
    // Names are stored in lower case; of two columns that differ only in case, the later index is
    // kept.
    for (int column = 0; column < record.count(); ++column)
        m_columns.insert(record.fieldName(column).toLower(), column);
}

bool SqlStatement::next()
{
    return m_query.next();
}

QVariant SqlStatement::value(const QString &column) const
{
    // The names asked for are mostly written as the engine gives them back: no lowering then.
    auto found = m_columns.constFind(column);
    if (found == m_columns.cend())
        found = m_columns.constFind(column.toLower());
    Q_ASSERT_X(found != m_columns.cend(), "SqlStatement::value", qPrintable(column));
    return found == m_columns.cend() ? QVariant() : m_query.value(*found);
}

int SqlStatement::rowsAffected() const
{
    return m_query.numRowsAffected();
}

void SqlStatement::finish()
{
    m_query.finish();
}
