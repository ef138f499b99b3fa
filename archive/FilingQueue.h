#pragma once

#include "archive/Archive.h"

#include <functional>
#include <optional>
#include <QByteArray>

class Database;

// Archive entries waiting for an archive that could not be reached, kept in a database of
// their own (the embedded one), so that a save made while the server is away is filed when
// it comes back: nothing lost, and nothing filed twice, since filing a path again replaces
// its entry. An entry the archive refuses for what it holds is set aside, kept with the
// reason, so that it does not hold up the entries after it.
class FilingQueue
{
public:
    explicit FilingQueue(Database &local) : m_db(local) {}

    // A later entry of the same file replaces the one waiting, or the one set aside, which
    // then waits again.
    bool add(const ArchiveEntry &entry);
    // How many entries wait, those set aside not counted; empty on a database error.
    std::optional<qint64> count();

    struct SetAside
    {
        QString path;
        QString reason;
    };
    // The entries set aside, in the order they came; empty on a database error.
    std::optional<QList<SetAside>> setAside();

    struct Flushed
    {
        int filed = 0;
        QList<SetAside> setAside; // by this flush
        bool complete = false;    // nothing waits any more
        QString error;            // why it stopped, when it did
    };
    // Files the waiting entries in the order they came, each removed once the archive holds
    // it. One the archive refuses for what it holds (Archive::refusedForContent), or that
    // cannot be read back, is set aside and the others go on; any other refusal stops there:
    // the archive is likely gone again. stopped, asked between entries, stops early too.
    Flushed flushInto(Archive &archive, const std::function<bool()> &stopped = {});

    QString errorString() const { return m_error; }

    static QByteArray toJson(const ArchiveEntry &entry);
    static std::optional<ArchiveEntry> fromJson(const QByteArray &json);

private:
    bool markSetAside(const QVariant &id, const QString &json, const QString &reason);

    Database &m_db;
    QString m_error;
};
