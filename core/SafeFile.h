#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Every file the program writes or reads goes through here, so that a full disk, a second
// copy of the program or a path that is not a file never costs the user what they had.
//
// Writing: the new content goes to a temporary file in the target's folder, is written
// whole and synced with every step checked, and only then replaces the target; the folder
// is synced after the rename, so a power cut cannot undo a save that was reported done. On
// any failure the previous file is untouched and no temporary file is left. A target that
// exists and is not a regular file (a device, a pipe, a socket, or a link to one) is refused:
// renaming over it would put a file where the system expects its device. A link to a
// regular file is followed: the file it names is replaced and the link stays a link.
//
// The temporary file of target NAME is ".NAME.tolvex-XXXXXX" (six letters or digits), held
// under a lock while it is written. Those a crash left (unlocked, ours) are removed at the
// next save of NAME; nothing else beside the target is touched.
//
// Reasons are short Persian phrases for the common cases (disk full, no permission,
// read-only disk, the path is a folder, the folder is missing), the system's own text only
// as a last resort; callers put them after the file's name.
namespace SafeFile {

bool write(const QString &path, const QByteArray &bytes, QString *reason);

// Several files written as one: each add() writes a temporary file whole, and commit()
// replaces the targets only when every one was written (pages of an image export, an HTML
// page and its pictures). Destroyed without a commit, it leaves every target as it was and
// no temporary file behind.
class WriteBatch
{
public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    bool add(const QString &path, const QByteArray &bytes);
    bool commit();
    // Drops what was added and not committed, temporary files included.
    void discard();
    // The file that failed and why.
    QString failedPath() const { return m_failedPath; }
    QString reason() const { return m_reason; }

private:
    struct Pending;
    QList<Pending *> m_pending;
    QString m_failedPath;
    QString m_reason;
};

enum class ReadResult { Read, Missing, NotRegular, TooLarge, Failed };
// Reads a regular file whole, refusing devices, pipes and folders (which would block or
// never end) and anything longer than maxBytes, counted as actually read.
ReadResult read(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *reason);
bool isRegularFile(const QString &path);

// Why nothing may be written at path although it exists: it is not a regular file (nor a link
// to one). Empty when path is missing or a regular file.
QString targetProblem(const QString &path);

// Whether name is the name of a temporary file that a write of target (a file name, no
// folder) makes.
bool isTemporaryOf(const QString &name, const QString &target);

// Why a file could not be made at path, judged from the place itself (the folder missing, a
// folder in the way, a read-only disk, no permission).
QString placeProblem(const QString &path);

// The Persian reason for an errno value; systemText when there is none.
QString reasonForError(int error, const QString &systemText);

} // namespace SafeFile
