#include "archive/Database.h"
#include "archive/DatabaseEngine.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <libpq-fe.h>
#include <poll.h>

// Why the database cannot be used at all, told by the engine's codes rather than its words.

namespace {

// libpq is asked again after a quick refusal; a server that answered a moment ago answers
// again within this.
constexpr int kProbeMs = 3000;

Database::Outage outageOfCode(const QString &code)
{
    return DatabaseEngine::of(Database::Engine::PostgreSQL).outageOf(code);
}

} // namespace

Database::Outage Database::outageOf(const QSqlError &error) const
{
    if (m_engine != Engine::PostgreSQL)
        return Outage::None;
    const Outage byCode = outageOfCode(error.nativeErrorCode());
    if (byCode != Outage::None)
        return byCode;
    // Gone without a word from the server: libpq knows the connection is broken.
    const QVariant handle = connection().driver() ? connection().driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0) {
        auto *conn = *static_cast<PGconn *const *>(handle.data());
        if (conn && PQstatus(conn) == CONNECTION_BAD)
            return Outage::Unreachable;
    }
    return Outage::None;
}

Database::Outage Database::probeServer(const QString &conninfo) const
{
    PGconn *conn = PQconnectStart(conninfo.toUtf8().constData());
    if (!conn)
        return Outage::Other;
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    const QDeadlineTimer deadline(kProbeMs);
    PostgresPollingStatusType state =
        PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state == PGRES_POLLING_READING || state == PGRES_POLLING_WRITING) {
        pollfd wait{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (deadline.hasExpired() || ::poll(&wait, 1, int(deadline.remainingTime())) <= 0) {
            PQfinish(conn);
            return Outage::Unreachable;
        }
        state = PQconnectPoll(conn);
    }
    Outage outage = Outage::Other; // it answered this time: the first failure stays unexplained
    if (state == PGRES_POLLING_FAILED) {
        if (PQconnectionNeedsPassword(conn)) {
            outage = Outage::Authentication;
        } else {
            // "FATAL:  28P01: password authentication failed ...": the server's code after its
            // severity, in whatever language the server speaks. No code: it never answered.
            static const QRegularExpression sqlState(QStringLiteral(R"(:\s+([0-9][0-9A-Z]{4}):\s)"));
            const QRegularExpressionMatch found = sqlState.match(QString::fromUtf8(PQerrorMessage(conn)));
            outage = found.hasMatch() ? outageOfCode(found.captured(1)) : Outage::Unreachable;
            if (outage == Outage::None)
                outage = Outage::Other;
        }
    }
    PQfinish(conn);
    return outage;
}
