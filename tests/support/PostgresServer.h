#pragma once

// A real PostgreSQL server for database tests, in a temporary folder of its own: initdb,
// a free TCP port on 127.0.0.1, its unix socket in the folder, trust authentication for the
// user "tolvex". PostgreSQL refuses to run as root, so under root the server programs run as
// "nobody", with the folder handed to that user. The server is stopped (pg_ctl stop -m fast)
// when the object goes, a failed test included, and told to stop if the test program dies.
//
// Started with Encryption::On, it also takes TLS connections, with a certificate for
// 127.0.0.1 and localhost signed by a certificate authority made for the test (the openssl
// command line, in the folder), and listens on a second loopback address that the
// certificate does not name.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
inline int freeLocalPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

class PostgresServer
{
public:
    PostgresServer() = default;
    ~PostgresServer() { stop(); }
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    enum class Encryption { Off, On };

    static QString user() { return QStringLiteral("tolvex"); }
    // Where an encrypted server listens besides 127.0.0.1, under a name its certificate lacks.
    static QString unnamedAddress() { return QStringLiteral("127.0.0.2"); }

    // Where initdb and pg_ctl are: pg_config's answer, else the newest Debian version folder.
    static QString binDir()
    {
        QStringList candidates;
        QProcess config;
        config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
        if (config.waitForFinished(10000) && config.exitStatus() == QProcess::NormalExit &&
            config.exitCode() == 0)
            candidates.append(QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed());
        QDir versions(QStringLiteral("/usr/lib/postgresql"));
        for (const QString &version :
             versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
            candidates.append(versions.filePath(version + QStringLiteral("/bin")));
        for (const QString &dir : candidates) {
            if (QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
                QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable())
                return dir;
        }
        return {};
    }

    // Initialises and starts the server; false with the reason in errorString.
    bool start(Encryption encryption = Encryption::Off)
    {
        m_encryption = encryption;
        m_bin = binDir();
        if (m_bin.isEmpty())
            return fail(
                QStringLiteral("PostgreSQL server programs (initdb, pg_ctl) not found; scripts/setup.sh "
                               "installs the Debian package postgresql"));
        if (!m_folder.isValid())
            return fail(QStringLiteral("no temporary folder: ") + m_folder.errorString());
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody)
                return fail(
                    QStringLiteral("running as root and there is no user 'nobody' to run PostgreSQL as"));
            m_uid = nobody->pw_uid;
            m_gid = nobody->pw_gid;
            if (::chown(QFile::encodeName(m_folder.path()).constData(), m_uid, m_gid) != 0)
                return fail(QStringLiteral("could not hand the temporary folder to 'nobody'"));
        }
        if (!runServerProgram(QStringLiteral("initdb"),
                              {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), user(),
                               QStringLiteral("--auth=trust"), QStringLiteral("--no-locale"),
                               QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
            return false;
        if (m_encryption == Encryption::On && !makeCertificates())
            return false;
        // Another program may take the port between asking and starting; then try another.
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freeLocalPort();
            if (startServer())
                return true;
        }
        return false;
    }

    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        runServerProgram(QStringLiteral("pg_ctl"),
                         {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"),
                          QStringLiteral("-w"), QStringLiteral("stop")});
        m_server.waitForFinished(60000);
    }

    // Starts a stopped server again on the same port and data, as a server that was away
    // comes back.
    bool restart()
    {
        if (m_running)
            return true;
        return startServer();
    }

    // A new, empty database on the server; false with the reason in errorString.
    bool createDatabase(const QString &name)
    {
        QProcess createdb;
        createdb.start(m_bin + QStringLiteral("/createdb"),
                       {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                        QString::number(m_port), QStringLiteral("-U"), user(), name});
        if (!createdb.waitForFinished(60000) || createdb.exitStatus() != QProcess::NormalExit ||
            createdb.exitCode() != 0)
            return fail(QStringLiteral("createdb %1 failed: %2")
                            .arg(name, QString::fromLocal8Bit(createdb.readAllStandardError())));
        return true;
    }

    // Runs one statement on the database "postgres" as the trusted user; false with the
    // reason in errorString.
    bool runSql(const QString &statement)
    {
        QProcess psql;
        psql.start(m_bin + QStringLiteral("/psql"),
                   {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                    QString::number(m_port), QStringLiteral("-U"), user(), QStringLiteral("-d"),
                    QStringLiteral("postgres"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-c"), statement});
        if (!psql.waitForFinished(60000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
            return fail(QStringLiteral("psql failed: ") +
                        QString::fromLocal8Bit(psql.readAllStandardError()));
        return true;
    }

    // Puts an access rule before every other (pg_hba.conf is read from the top) and has the
    // server read the file again. Written in place: the server's user must still own it.
    bool addAccessRule(const QString &rule)
    {
        QFile hba(dataDir() + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("pg_hba.conf not readable"));
        const QByteArray rules = rule.toUtf8() + '\n' + hba.readAll();
        hba.close();
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(rules) != rules.size() ||
            !hba.flush())
            return fail(QStringLiteral("pg_hba.conf not written"));
        hba.close();
        return runSql(QStringLiteral("SELECT pg_reload_conf()"));
    }

    QString url(const QString &database) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user()).arg(m_port).arg(database);
    }

    // With Encryption::On: the authority that signed the server's certificate, and another
    // that did not.
    QString caCertificate() const { return tlsPath(QStringLiteral("ca.crt")); }
    QString otherCaCertificate() const { return tlsPath(QStringLiteral("other-ca.crt")); }

    // Sends a signal to the server and every process it started, the server first: SIGSTOP
    // makes a server that hangs while the kernel still takes its connections' data, SIGCONT
    // wakes it. False when there is no server process.
    bool signalAll(int signal)
    {
        const qint64 server = m_server.processId();
        if (!m_running || server <= 0 || ::kill(pid_t(server), signal) != 0)
            return false;
        for (const qint64 child : childrenOf(server))
            ::kill(pid_t(child), signal);
        return true;
    }

    // Kills the server and its processes at once (SIGKILL), as a crash would; restart brings
    // it back through its recovery.
    void killAll()
    {
        if (!m_running)
            return;
        const QList<qint64> children = childrenOf(m_server.processId());
        m_server.kill();
        for (const qint64 child : children)
            ::kill(pid_t(child), SIGKILL);
        m_server.waitForFinished(30000);
        // The backends are gone too (dead, if not yet reaped) before a new server may take
        // the data folder.
        QDeadlineTimer deadline(30000);
        while (std::any_of(children.begin(), children.end(), isAlive) && !deadline.hasExpired())
            QThread::msleep(10);
        m_running = false;
    }

    bool isRunning() const { return m_running; }
    int port() const { return m_port; }
    QString errorString() const { return m_error; }

private:
    static QList<QByteArray> statFields(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return {};
        // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2).split(' ');
    }

    static bool isAlive(qint64 pid)
    {
        const QList<QByteArray> fields = statFields(pid);
        return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
    }

    // The processes whose parent is pid, from /proc.
    static QList<qint64> childrenOf(qint64 pid)
    {
        QList<qint64> children;
        const QStringList entries =
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            const QList<QByteArray> fields = statFields(entry.toLongLong());
            if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
                children.append(entry.toLongLong());
        }
        return children;
    }

    QString dataDir() const { return m_folder.filePath(QStringLiteral("data")); }
    QString logPath() const { return m_folder.filePath(QStringLiteral("server.log")); }

    QString tlsPath(const QString &name) const { return m_folder.filePath(QStringLiteral("tls/") + name); }

    bool fail(const QString &error)
    {
        m_error = error;
        return false;
    }

    bool runOpenssl(const QStringList &arguments)
    {
        QProcess openssl;
        openssl.setWorkingDirectory(tlsPath({}));
        openssl.start(QStringLiteral("openssl"), arguments);
        if (openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
            openssl.exitCode() == 0)
            return true;
        return fail(QStringLiteral("openssl %1 failed (scripts/setup.sh installs the Debian package "
                                   "openssl): %2 %3")
                        .arg(arguments.join(QLatin1Char(' ')), openssl.errorString(),
                             QString::fromLocal8Bit(openssl.readAllStandardError())));
    }

    // Two authorities and a server certificate signed by the first; the server's key readable
    // by the server's user alone, as PostgreSQL demands.
    bool makeCertificates()
    {
        if (!QDir().mkpath(tlsPath({})))
            return fail(QStringLiteral("could not make the folder for the certificates"));
        const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const auto authority = [&](const QString &name, const QString &subject) {
            return runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                              QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                          QStringLiteral("-out"), name + QStringLiteral(".crt"),
                                          QStringLiteral("-days"), QStringLiteral("2"),
                                          QStringLiteral("-subj"), subject});
        };
        QFile extensions(tlsPath(QStringLiteral("server.ext")));
        if (!extensions.open(QIODevice::WriteOnly) ||
            extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") < 0 || !extensions.flush())
            return fail(QStringLiteral("could not write the certificate's names"));
        extensions.close();
        if (!authority(QStringLiteral("ca"), QStringLiteral("/CN=Tolvex test CA")) ||
            !authority(QStringLiteral("other-ca"), QStringLiteral("/CN=Tolvex other CA")) ||
            !runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                    QStringLiteral("-out"), QStringLiteral("server.csr"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=localhost")}) ||
            !runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                         QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                         QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                         QStringLiteral("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
            return false;
        for (const QString &name : {QStringLiteral("server.key"), QStringLiteral("server.crt")}) {
            const QByteArray path = QFile::encodeName(tlsPath(name));
            if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 ||
                (::geteuid() == 0 && ::chown(path.constData(), m_uid, m_gid) != 0))
                return fail(QStringLiteral("could not hand %1 to the server's user").arg(name));
        }
        return true;
    }

    QStringList serverSettings() const
    {
        if (m_encryption == Encryption::Off)
            return {QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1")};
        return {
            QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1,") + unnamedAddress(),
            QStringLiteral("-c"), QStringLiteral("ssl=on"),
            QStringLiteral("-c"), QStringLiteral("ssl_cert_file=") + tlsPath(QStringLiteral("server.crt")),
            QStringLiteral("-c"), QStringLiteral("ssl_key_file=") + tlsPath(QStringLiteral("server.key"))};
    }

    // The server is our own child rather than pg_ctl's, so that it can be told to stop when the
    // test program dies without running destructors (an abort, a crash).
    bool startServer()
    {
        m_server.setWorkingDirectory(m_folder.path());
        m_server.setStandardOutputFile(logPath(), QIODevice::Append);
        m_server.setStandardErrorFile(logPath(), QIODevice::Append);
        asServerUser(m_server, true);
        m_server.start(m_bin + QStringLiteral("/postgres"),
                       QStringList{QStringLiteral("-D"), dataDir(), QStringLiteral("-p"),
                                   QString::number(m_port), QStringLiteral("-k"), m_folder.path(),
                                   QStringLiteral("-c"), QStringLiteral("fsync=off")} +
                           serverSettings());
        if (!m_server.waitForStarted(30000))
            return fail(QStringLiteral("postgres did not start: ") + m_server.errorString());
        for (int waited = 0; waited < 600; ++waited) {
            QProcess ready;
            ready.start(m_bin + QStringLiteral("/pg_isready"),
                        {QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("-p"), QString::number(m_port)});
            if (ready.waitForFinished(10000) && ready.exitStatus() == QProcess::NormalExit &&
                ready.exitCode() == 0) {
                m_running = true;
                return true;
            }
            if (m_server.waitForFinished(100))
                break;
        }
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
        QFile log(logPath());
        return fail(
            QStringLiteral("postgres did not become ready on port %1: %2")
                .arg(m_port)
                .arg(log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString()));
    }

    // Under root, the child becomes 'nobody' before it runs; with stopWithParent it gets a fast
    // shutdown (SIGINT) when this process ends. The death signal is set after the change of
    // user, which would clear it.
    void asServerUser(QProcess &process, bool stopWithParent)
    {
        const bool root = ::geteuid() == 0;
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        process.setChildProcessModifier([root, uid, gid, stopWithParent] {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(127);
            if (stopWithParent)
                ::prctl(PR_SET_PDEATHSIG, SIGINT);
        });
    }

    bool runServerProgram(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_folder.path());
        asServerUser(process, false);
        process.start(m_bin + QLatin1Char('/') + program, arguments);
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
        QFile log(logPath());
        const QString logText =
            log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
        return fail(QStringLiteral("%1 failed (exit %2): %3 %4 %5")
                        .arg(program)
                        .arg(process.exitCode())
                        .arg(QString::fromLocal8Bit(process.readAllStandardOutput()),
                             QString::fromLocal8Bit(process.readAllStandardError()), logText));
    }

    QTemporaryDir m_folder;
    QProcess m_server;
    QString m_bin;
    QString m_error;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    int m_port = 0;
    bool m_running = false;
    Encryption m_encryption = Encryption::Off;
};

} // namespace TestSupport
