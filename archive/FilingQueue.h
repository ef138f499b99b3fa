#pragma once

#include "archive/Archive.h"

#include <optional>
#include <QByteArray>

class Database;

// Archive entries waiting for an archive that could not be reached, kept in a database of
// their own (the embedded one), so that a save made while the server is away is filed when
// it comes back: nothing lost, and nothing filed twice, since filing a path again replaces
// its entry.
class FilingQueue
{
public:
    explicit FilingQueue(Database &local) : m_db(local) {}

    // A later entry of the same file replaces the one waiting.
    bool add(const ArchiveEntry &entry);
    // How many entries wait; empty on a database error.
    std::optional<qint64> count();

    struct Flushed
    {
        int filed = 0;
        bool complete = false; // every waiting entry was filed
        QString error;         // why it stopped, when it did
    };
    // Files the waiting entries in the order they came, each removed once the archive holds
    // it. Stops at the first the archive refuses: the archive is likely gone again.
    Flushed flushInto(Archive &archive);

    QString errorString() const { return m_error; }

    static QByteArray toJson(const ArchiveEntry &entry);
    static std::optional<ArchiveEntry> fromJson(const QByteArray &json);

private:
    Database &m_db;
    QString m_error;
};
