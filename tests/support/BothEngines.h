#pragma once

#include "support/PostgresServer.h"

#include <QTemporaryDir>
#include <QTest>

namespace TestSupport {

// Every database test runs on SQLite and, in the same suite, on a real PostgreSQL server the
// test starts itself. A test's rows name the engine in an "engine" column (addEngines); each
// row asks for a new, empty database of its engine with freshUrl.
class BothEngines
{
public:
    // prefix: the start of the PostgreSQL database names, to tell suites apart in the logs.
    explicit BothEngines(QString prefix) : m_prefix(std::move(prefix)) {}

    // The server's failure is told by each PostgreSQL row, so the SQLite rows still run.
    void start()
    {
        if (!m_server.start())
            m_serverError = m_server.errorString();
    }
    void stop() { m_server.stop(); }

    static void addEngines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QString("sqlite");
        QTest::newRow("postgresql") << QString("postgresql");
    }

    // A URL for a new, empty database of the engine the current row names; empty with the
    // reason in error when there is none.
    QString freshUrl(QString *error)
    {
        QFETCH(QString, engine);
        if (engine == "sqlite")
            return "sqlite:" + m_folder.filePath(QString("db-%1/tolvex.sqlite").arg(next()));
        if (!m_server.isRunning()) {
            *error = "PostgreSQL test server not running: " + m_serverError;
            return {};
        }
        const QString name = QString("%1_%2").arg(m_prefix).arg(next());
        if (!m_server.createDatabase(name)) {
            *error = m_server.errorString();
            return {};
        }
        return m_server.url(name);
    }

    // A number not given before, for names of the test's own.
    int next() { return ++m_count; }
    // The number freshUrl gave last.
    int count() const { return m_count; }

    PostgresServer &server() { return m_server; }
    QString serverError() const { return m_serverError; }

private:
    QString m_prefix;
    QTemporaryDir m_folder;
    PostgresServer m_server;
    QString m_serverError;
    int m_count = 0;
};

} // namespace TestSupport
