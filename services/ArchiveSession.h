#pragma once

#include "archive/Archive.h"
#include "archive/Database.h"
#include "services/FilingWorker.h"

#include <memory>
#include <optional>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>

class FilingWorker;
class InvoiceDocument;
class QThread;
class UserMessages;

// The archive as one window uses it: the database chosen in the settings or with --database,
// opened when first needed, and the filing of every save, print and export.
//
// When the archive cannot be reached (a server that is away), filing does not stand in the
// user's way: the entry waits in a queue in the embedded database and is filed at the next
// successful connection, and the user is told once until then. A file filed again replaces
// its entry, so an entry filed from the queue twice is still one entry.
//
// Filing to a server never waits on it in the window's thread: each entry goes into the
// queue, and a FilingWorker in a thread of its own files it, telling back what happened.
// The archive's windows read through this object's own connection, in the window's thread,
// bounded by the server timeouts Database sets. An embedded archive is filed at once.
class ArchiveSession : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveSession(UserMessages *messages);
    // Waits a moment for an entry being filed; a worker stuck on a server that does not
    // answer is cut off, its entry left in the queue for the next start.
    ~ArchiveSession() override;

    // Empty: the embedded database (Database::defaultUrl). A change takes effect at once.
    void setUrl(const QString &url);
    QString url() const { return m_url; }
    QString effectiveUrl() const { return m_url.isEmpty() ? Database::defaultUrl() : m_url; }

    // Where the filing queue is kept; empty: the embedded database.
    void setQueueUrl(const QString &url);
    QString queueUrl() const { return m_queueUrl.isEmpty() ? Database::defaultUrl() : m_queueUrl; }

    // For the archive's windows: open, or null after telling the user why.
    Database *database();
    Archive *archive();
    // Quietly: whether the archive is open now (opened if need be). What waited is filed.
    bool connect();
    QString errorString() const { return m_error; }
    // The server's own words for the last failure to reach it; empty when it said nothing.
    QString errorDetail() const { return m_errorDetail; }
    // What the user reads when the archive cannot be opened: the reason, then the server's words.
    QString openFailureMessage() const;

    // Files one save, print or export of an invoice; false when it only waits in the queue
    // (or, with even the embedded database out of reach, in memory until the next filing).
    // To a server: true once the entry is in the queue, filed afterwards.
    bool file(const ArchiveEntry &entry);
    // The entry for the document as saved at path; checksum of the bytes the file holds.
    static ArchiveEntry entryFor(const InvoiceDocument &document, const QString &path,
                                 const QString &checksum);
    // At start: entries left waiting by an earlier run are filed now when the archive can be
    // reached, not only at the next save.
    void fileLeftovers();
    // Entries waiting for the archive; empty when the queue cannot be read.
    std::optional<qint64> waiting();
    // Entries the archive refused for what they hold, kept aside in the queue until their
    // file is saved again; empty when the queue cannot be read.
    std::optional<qint64> setAside();

    // Tells numberTaken when another live archived invoice of the same year has the saved
    // invoice's number: at once for an embedded archive, from the filing thread for a server,
    // so that a server that does not answer never holds the window after a save.
    void checkNumber(const NumberCheck &check);

    // What the user reads when an entry is set aside.
    static QString setAsideMessage(const QString &path, const QString &reason);

Q_SIGNALS:
    void numberTaken(const QString &notice);
    // The number of entries waiting for the archive may have changed (waiting()).
    void waitingChanged();

private:
    bool isServer() const;
    FilingWorker *worker();
    // Asks the worker to file what waits, when something may.
    void requestFiling();
    void stopWorker();
    void workerUnreachable(const QString &reason, const QString &detail, int heldInMemory);
    // The embedded archive: filed here and now, as before the server was a choice.
    bool fileHere(const ArchiveEntry &entry);
    // The embedded database that holds the queue: the archive itself when that is the
    // embedded database.
    Database *queueDatabase();
    // Files what waited; false (the connection dropped) when the archive refused.
    bool fileWaiting();
    void dropConnection(const QString &reason, const QString &detail);
    void tellOutage(const QString &reason, const QString &detail);

    UserMessages *m_messages;
    QString m_url;
    QString m_queueUrl;
    Database m_db;
    std::unique_ptr<Archive> m_archive;
    Database m_queueDb;
    QList<ArchiveEntry> m_held; // when even the embedded database failed
    QThread *m_thread = nullptr;
    FilingWorker *m_worker = nullptr;
    int m_heldByWorker = 0; // entries the worker keeps in memory only
    QString m_error;
    QString m_errorDetail;
    bool m_outageTold = false;
    // After a failed connection, saves go straight to the queue for a while: each attempt
    // at a server that does not answer would hold the window for seconds.
    QDeadlineTimer m_retryAfter{0};
};
