#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class QSqlError;

// The archive's database: an SQLite file (the default, nothing to set up) or a PostgreSQL
// server shared by several counters. Opening brings the schema up to date through numbered
// migrations, each applied whole or not at all, so both engines always hold the same tables.
//
// A URL names the database: "sqlite:PATH" or "postgresql://USER@HOST:PORT/DATABASE". A
// password never appears in it nor anywhere we write: libpq takes it from the user's
// ~/.pgpass or service file.
//
// Failures come back as short Persian reasons, the engine's own text only as a last resort.
class Database
{
public:
    enum class Engine { None, SQLite, PostgreSQL };

    Database();
    // Closes the connection and removes its name, so no Qt connection outlives the object.
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // $XDG_DATA_HOME/Quarnel/Tolvex2/tolvex.sqlite (the folder is made on first use).
    static QString defaultPath();
    static QString defaultUrl();
    // The schema this program writes; a database at a later version is refused.
    static int latestVersion();

    // Why url cannot name a database (a Persian line), judged from its text alone; empty
    // when it has the shape of one.
    static QString checkUrl(const QString &url);

    // Opens and migrates up to upToVersion (tests build older databases with it). On
    // failure the object stays closed and errorString says why.
    bool open(const QString &url, int upToVersion = latestVersion());
    bool openDefault() { return open(defaultUrl()); }
    void close();

    bool isOpen() const { return m_engine != Engine::None; }
    Engine engine() const { return m_engine; }
    QString errorString() const { return m_error; }
    // What the schema_version table says; 0 when closed.
    int schemaVersion() const { return m_version; }

    // A query on this connection, for the stores built on it.
    QSqlQuery query() const;
    // A transaction that holds off other writers from the start (SQLite takes its write
    // lock at once, so two counters never both read and then fail to write).
    bool begin();
    bool commit();
    void rollback();
    // Runs a prepared query, keeping the reason on failure.
    bool exec(QSqlQuery &query);
    bool exec(const QString &statement);

    // The Persian reason for an engine error; the engine's text when none fits.
    QString reason(const QSqlError &error) const;
    void setError(const QString &reason) { m_error = reason; }

private:
    QSqlDatabase connection() const;
    bool openSqlite(const QString &path);
    bool openPostgres(const QString &url);
    bool migrate(int upToVersion);
    bool readVersion(int *version);
    bool fail(const QSqlError &error);

    QString m_connectionName;
    QString m_path;
    Engine m_engine = Engine::None;
    QString m_error;
    int m_version = 0;
};
