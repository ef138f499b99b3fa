#pragma once

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A PostgreSQL server as the archive's URL names it:
//
//     postgresql://USER@HOST:PORT/DATABASE?sslmode=verify-full&sslrootcert=/etc/tolvex/ca.crt
//
// After "?" come the connection options a shop may need, each at most once, values
// percent-encoded:
//   sslmode           disable, allow, prefer (libpq's own default), require, verify-ca, verify-full
//   sslrootcert       the file of the authority that signed the server's certificate
//   connect_timeout   whole seconds, 2 to 600 (5 when not given)
//   application_name  what the server lists for the connection, printable Latin text
// Nothing else is taken, a password least of all: libpq reads it from the user's ~/.pgpass
// or service file, so it never sits in the settings or a command line.
class ServerAddress
{
public:
    static constexpr int kDefaultPort = 5432;
    // A server that does not answer is reported after a few seconds, not after minutes.
    static constexpr int kDefaultConnectTimeout = 5;
    // libpq waits at least two seconds whatever it is told; longer than ten minutes is a hang.
    static constexpr int kMinConnectTimeout = 2;
    static constexpr int kMaxConnectTimeout = 600;

    // libpq's own names and order, from no encryption to a verified server name.
    static const QStringList &sslModes();
    static QString defaultSslMode() { return QStringLiteral("prefer"); }
    // The options a URL may carry, in the order the settings dialog shows them.
    static const QStringList &optionNames();

    // What a URL that names no database in a form we read is told with (sqlite: URLs too).
    static QString malformedReason();
    // A password in the URL is refused with this, wherever it stands.
    static QString passwordReason();

    // Reads a postgresql:// (or postgres://) URL; nullopt with a Persian reason that names
    // the faulty option. Only the text is checked: files are looked at by fileProblem.
    static std::optional<ServerAddress> parse(const QString &url, QString *error);

    // The URL that parse reads back as this address; empty parts are left out.
    QString url() const;
    // What libpq gets beside host, port, database and user (QSqlDatabase::setConnectOptions):
    // each option quoted, so a value never reads as another option.
    QString connectOptions() const;
    // A Persian reason when a file the options name cannot be read; empty when all is well.
    QString fileProblem() const;

    // The options as a settings dialog sets them; an empty text leaves the option out.
    void setSslMode(const QString &mode);
    void setRootCertificate(const QString &path);
    void setConnectTimeout(int seconds);
    void setApplicationName(const QString &name);

    QString host;
    int port = kDefaultPort;
    QString database;
    QString user;

private:
    QString option(const QString &name) const;
    void setOption(const QString &name, const QString &value);

    QList<std::pair<QString, QString>> m_options; // name, value; in the URL's order
};
