#pragma once

#include "archive/Archive.h"
#include "archive/Database.h"

#include <atomic>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <utility>

// What is needed to tell whether another archived invoice already has a saved invoice's number.
struct NumberCheck
{
    QString number;
    QString date;
    QString path;
    QString checksum;
    QString archivedFrom; // the entry an invoice opened from the archive's copy came from
};

// Files the entries waiting in the filing queue into an archive on a server, in a thread of
// its own: a server that stops answering holds this thread, never the window. It opens its
// own connections there (a Qt SQL connection belongs to the thread that opened it) and
// reports back by signals, which reach the window's thread queued.
//
// An entry leaves the queue only once the archive holds it, and filing a file again replaces
// its entry: an entry whose filing was cut off is filed again later, never twice.
class FilingWorker : public QObject
{
    Q_OBJECT

public:
    FilingWorker(const QString &archiveUrl, const QString &queueUrl);
    ~FilingWorker() override;

    // From any thread: files what waits, soon, in the worker's thread. Requests made while one
    // waits to run are one.
    void request();
    // From any thread: gives up the statement the worker waits on (Database::interrupt).
    void interrupt();

    // In the worker's thread.
    void fileWaiting();
    // An entry the queue could not take: kept in memory and filed after the queue.
    void hold(const ArchiveEntry &entry);
    // Tells numberTaken when another live invoice of the same year has the number; quietly
    // nothing when the archive cannot be reached.
    void checkNumber(const NumberCheck &check);
    // The notice for the user, empty when no other invoice has the number (or on an error).
    static QString numberTakenNotice(Archive &archive, const NumberCheck &check);
    // Before the thread ends: the connections close in the thread that opened them.
    void closeConnections();
    // Once the thread has ended: what waits in memory, for the next worker.
    QList<ArchiveEntry> takeHeld() { return std::exchange(m_held, {}); }

Q_SIGNALS:
    // The archive could not be reached, for this reason; heldInMemory entries wait in memory
    // only, the rest in the queue.
    // detail: the server's own words, for whoever looks after it.
    void unreachable(const QString &reason, const QString &detail, int heldInMemory);
    // Nothing waits any more (entries set aside aside).
    void caughtUp();
    // The archive refused the entry of this file for what it holds; it is kept aside.
    void setAside(const QString &path, const QString &reason);
    void numberTaken(const QString &notice);

private:
    bool stopped() const;
    // Whether the queue holds entries waiting (or cannot tell); false when it cannot be opened.
    bool anythingQueued();
    void giveUp(const QString &reason);
    // Files the queue's waiting entries; false when the archive could not take them.
    bool fileQueue(Archive &archive, bool *queueEmpty);
    bool fileHeld(Archive &archive);

    QString m_archiveUrl;
    QString m_queueUrl;
    Database m_archiveDb;
    Database m_queueDb;
    QList<ArchiveEntry> m_held;
    QTimer m_retry;
    std::atomic<bool> m_requested{false};
};
