#pragma once

#include <mutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class QSqlError;

// The archive's database: an SQLite file (the default, nothing to set up) or a PostgreSQL
// server shared by several counters. Opening brings the schema up to date through numbered
// migrations, each applied whole or not at all, so both engines always hold the same tables.
//
// A URL names the database: "sqlite:PATH" or "postgresql://USER@HOST:PORT/DATABASE", the
// latter with the connection options ServerAddress lists ("?sslmode=verify-full&..."). A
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
    // The version at which customers became one entry per person, with the seller's company
    // and address taken out of them (tests build the database just before it).
    static int customerPerPersonVersion();
    // The version that voids entries filed twice and keeps one live entry per file content
    // (tests build the schema just before it).
    static int oneLiveEntryVersion();

    // The reason entries voided as copies of an earlier entry are given.
    static QString duplicateReason();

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

    // A query on this connection. The stores run their statements through SqlStatement,
    // which takes its query from here.
    QSqlQuery query() const;
    // A transaction that holds off other writers from the start (SQLite takes its write
    // lock at once, so two counters never both read and then fail to write).
    bool begin();
    bool commit();
    void rollback();
    // A point inside the transaction to go back to. Going back leaves the failure that made
    // it necessary as the last one, and the savepoint released.
    bool savepoint(const QString &name);
    bool releaseSavepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    // Runs a prepared query, keeping the reason on failure.
    bool exec(QSqlQuery &query);
    bool exec(const QString &statement);

    // What the last failure was, told by the engine's code rather than its text.
    enum class Failure { Other, UniqueViolation, Conflict };
    Failure lastFailure() const { return m_failure; }

    // Why the database cannot be used at all now, when that is what the last failure means:
    // told by the engine's codes (SQLSTATE, SQLite's result codes, libpq's connection state),
    // whatever language the server speaks. None for a failure of one statement.
    enum class Outage { None, Unreachable, Authentication, MissingDatabase, Other };
    Outage outage() const { return m_outage; }
    // The engine's own words for the last failure, for whoever looks after the server; empty
    // when the engine said nothing.
    QString engineText() const { return m_engineText; }

    // The Persian reason for an engine error; the engine's text when none fits.
    QString reason(const QSqlError &error) const;
    void setError(const QString &reason)
    {
        m_error = reason;
        m_errorCode.clear();
        m_engineText.clear();
        m_failure = Failure::Other;
        m_outage = Outage::None;
    }
    // Whether the last failure was the engine refusing the statement for the values it held
    // (a value it cannot take, a constraint): the same values would be refused again, unlike
    // a server that is away or busy, which may take them later.
    bool refusedForContent() const;

    // From any thread: shuts the socket of the connection to the server, so that a statement
    // waiting on a server that stopped answering fails now instead of never. The server's own
    // timeouts cannot help there: the kernel still acknowledges what a stopped server is sent.
    void interrupt();

private:
    // Statements report their failures here, as exec does.
    friend class SqlStatement;

    // The version a migration brings the schema to; 0 when it is not in the list.
    static int versionOf(bool (*migration)(Database &));
    QSqlDatabase connection() const;
    bool openSqlite(const QString &path);
    bool openPostgres(const QString &url);
    bool migrate(int upToVersion);
    bool readVersion(int *version);
    bool fail(const QSqlError &error);
    void rememberSocket(const QSqlDatabase &db);
    // A failure of the connection itself, from the code the engine gave and, on PostgreSQL,
    // the state of the connection.
    Outage outageOf(const QSqlError &error) const;
    // Qt's driver gives no SQLSTATE for a connection that failed: libpq is asked once more,
    // in its verbose form, which names the server's code.
    Outage probeServer(const QString &conninfo) const;
    void failConnection(const QSqlError &error, Outage outage, Engine engine);

    QString m_connectionName;
    QString m_path;
    Engine m_engine = Engine::None;
    QString m_error;
    QString m_errorCode; // the engine's code of the last failure (SQLSTATE on PostgreSQL)
    Failure m_failure = Failure::Other;
    Outage m_outage = Outage::None;
    QString m_engineText;
    int m_version = 0;
    // The server connection's socket, for interrupt from another thread; -1 when none.
    std::mutex m_socketLock;
    int m_socket = -1;
};
