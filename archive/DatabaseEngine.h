#pragma once

#include "archive/Database.h"

#include <QString>

// What SQLite and PostgreSQL do differently, in one place: how a column of assigned ids is
// spelled, how a transaction starts, what keeps two migrating counters apart, and what the
// engine's codes say about a failure. Everything else in the schema and the statements is
// the same on both.
class DatabaseEngine
{
public:
    // The rules of an engine; a closed database's failures are read by SQLite's.
    static const DatabaseEngine &of(Database::Engine engine);

    virtual ~DatabaseEngine() = default;

    // The type of an "id" column whose values the database assigns.
    virtual QString idColumn() const = 0;
    // The statement that starts a transaction; empty when the driver's own start serves.
    virtual QString transactionStart() const = 0;
    // A statement, with :key, that holds off other counters migrating the same database until
    // the transaction ends; empty when the transaction's start already does.
    virtual QString migrationLock() const = 0;

    // What kind of failure the engine's code (QSqlError::nativeErrorCode) names.
    virtual Database::Failure failureOf(const QString &code) const = 0;
    // The Persian reason when the code says the engine refused a statement for the values it
    // held (a value it cannot take, a constraint); empty for any other failure.
    virtual QString contentRefusal(const QString &code) const = 0;
    // The outage a statement's code names; None for a failure of one statement.
    virtual Database::Outage outageOf(const QString &code) const = 0;
    // The Persian reason for an outage, in the engine's terms (a file or a server).
    virtual QString outageReason(Database::Outage outage) const = 0;

protected:
    DatabaseEngine() = default;
    static QString tooLongReason();
    static QString valueReason();
    static QString ruleReason();
};
