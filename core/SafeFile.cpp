/*
 * Replaces files without losing the previous content, reads files with a size limit, and turns
 * errno values into short Persian reasons. On Unix, WriteBatch::add resolves links and refuses
 * non-regular or read-only targets. It then removes crash leftovers, creates a locked temporary
 * file beside the target, copies the target's permission bits onto it, and writes and syncs the
 * bytes. commit renames each temporary file over its target in the order added, then syncs each
 * folder it touched. Elsewhere QSaveFile does the temporary-file work. write is a batch of one
 * file. diagnose, reasonForError and targetProblem supply the reason that a batch keeps or a
 * caller receives.
 */
#include "core/SafeFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace SafeFile {

namespace {

QString systemText(int error)
{
    // The system's wording in the local encoding, used only where no Persian phrase fits.
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString kFolderMissing = QStringLiteral("پوشه آن وجود ندارد");
const QString kIsFolder = QStringLiteral("این نام، نام یک پوشه است، نه پرونده");
const QString kNotFolder = QStringLiteral("بخشی از مسیر آن پوشه نیست");
const QString kNoPermission = QStringLiteral("اجازه دسترسی به آن را ندارید");
const QString kReadOnlyDisk = QStringLiteral("دیسک آن فقط‌خواندنی است");

// Where the error alone does not say why, the place itself usually can.
QString diagnose(const QString &path, int error, const QString &fallback)
{
    // Checks run from the target outward: a folder under the target's name, a missing parent, a
    // parent that is not a folder. Only after these does an errno value decide. With errno 0 the
    // disk flags, free space and permissions are examined.
    const QFileInfo target(path);
    if (target.isDir())
        return kIsFolder;
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return kFolderMissing;
    if (!folder.isDir())
        return kNotFolder;
    if (error != 0)
        return reasonForError(error, fallback);
#ifdef Q_OS_UNIX
    struct statvfs disk
    {
    };
    if (::statvfs(QFile::encodeName(folder.absoluteFilePath()).constData(), &disk) == 0) {
        if (disk.f_flag & ST_RDONLY)
            return kReadOnlyDisk;
        // Running out of free blocks or of free file entries both read as a full disk.
        if (disk.f_bavail == 0 || disk.f_favail == 0)
            return reasonForError(ENOSPC, QString());
    }
#endif
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return kNoPermission;
    return fallback.isEmpty() ? QStringLiteral("خطای ناشناخته") : fallback;
}

const QString kNotRegular = QStringLiteral("پرونده معمولی نیست (دستگاه، لوله یا سوکت است)");
// createTemporary and isTemporaryOf both build names from these two constants, so they always
// agree on what a temporary file of ours looks like.
const QString kTemporaryMark = QStringLiteral(".tolvex-");
constexpr int kTemporaryLetters = 6;

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

QString temporaryPrefix(const QString &target)
{
    // For target "a.txt" the prefix is ".a.txt.tolvex-", and the six random letters follow it.
    return QLatin1Char('.') + target + kTemporaryMark;
}

QString reasonFor(int error)
{
    return reasonForError(error, systemText(error));
}

// Where the bytes go: path itself, or the file its links lead to, so that a link to the
// settings file stays a link. Empty when the links go round in a circle.
QString resolvedTarget(const QString &path)
{
    QFileInfo target(path);
    // A chain of more than 40 links counts as a circle. Returning empty lets add report ELOOP
    // instead of looping forever.
    for (int depth = 0; depth < 40; ++depth) {
        if (!target.isSymLink())
            return target.absoluteFilePath();
        target.setFile(target.symLinkTarget());
    }
    return QString();
}

#ifdef Q_OS_UNIX

// Removes what a write of target that crashed left beside it. A temporary file whose writer
// still lives is locked and stays; so does anything not a regular file of ours.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    QDirIterator entries(info.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // Only names of the exact temporary pattern for this target are considered; any other file
        // beside the target is skipped.
        if (!isTemporaryOf(entries.fileName(), name))
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        // O_NOFOLLOW keeps a link with a matching name from being opened through, and O_NONBLOCK
        // keeps a pipe with such a name from hanging the open.
        const int handle = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat opened
        {
        };
        struct stat named
        {
        };
        // The file is removed only when it is regular, owned by this user and unlocked. A live
        // writer's lock makes the non-blocking flock fail. The name must also still refer to the
        // very file opened, so a file swapped in after the open is never unlinked.
        if (::fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::lstat(encoded.constData(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlink(encoded.constData());
        ::close(handle);
    }
}

// Makes the temporary file beside target, locked so that another writer's clean-up leaves it.
int createTemporary(const QString &target, QString *temporary)
{
    const QFileInfo info(target);
    const QString prefix = info.absolutePath() + QLatin1Char('/') + temporaryPrefix(info.fileName());
    // Until it takes the target's permissions, nobody else may read it.
    const mode_t mode = info.exists() ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < kTemporaryLetters; ++i) {
            // The 62 values map to a to z, then A to Z, then 0 to 9: n = 30 gives 'A' + 4, which
            // is 'E'.
            const int n = int(QRandomGenerator::global()->bounded(62));
            name += QLatin1Char(char(n < 26 ? 'a' + n : n < 52 ? 'A' + n - 26 : '0' + n - 52));
        }
        const int handle =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // O_EXCL fails with EEXIST on a name collision, so a new name is tried. Any other failure
        // returns -1 with errno left for diagnose.
        if (handle < 0 && errno == EEXIST)
            continue;
        if (handle >= 0) {
            *temporary = name;
            ::flock(handle, LOCK_EX | LOCK_NB);
        }
        return handle;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int handle, const QByteArray &bytes, QString *reason)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Short writes advance through the buffer, and an interrupted call is retried. A write of
        // zero bytes is reported as EIO, so the loop cannot spin forever.
        const ssize_t written = ::write(handle, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *reason = reasonFor(written < 0 ? errno : EIO);
            return false;
        }
        data += written;
        left -= written;
    }
    // EINVAL means the file cannot be synced at all; that alone is not treated as a failed save.
    if (::fsync(handle) != 0 && errno != EINVAL) {
        *reason = reasonFor(errno);
        return false;
    }
    return true;
}

// The rename is in the folder's own record; without this a power cut may keep the old file
// after the save was reported done.
bool syncFolder(const QString &folder, QString *reason)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we may write but not read cannot be opened for syncing: nothing more to do.
    if (handle < 0)
        return true;
    // A folder that does not support syncing (EINVAL) or lies on a read-only disk (EROFS) counts
    // as synced.
    const bool synced = ::fsync(handle) == 0 || errno == EINVAL || errno == EROFS;
    if (!synced)
        *reason = reasonFor(errno);
    ::close(handle);
    return synced;
}

#endif

} // namespace

QString targetProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (info.isDir())
        return kIsFolder;
    // QFileInfo follows links here, so a link to a regular file passes, and a link to a device is
    // refused.
    return info.isFile() ? QString() : kNotRegular;
}

bool isTemporaryOf(const QString &name, const QString &target)
{
    const QString prefix = temporaryPrefix(target);
    // The length must match exactly before the suffix is checked: for "a.txt",
    // ".a.txt.tolvex-Ab3xY9" matches, but ".a.txt.tolvex-Ab3xY9z" does not.
    if (name.size() != prefix.size() + kTemporaryLetters || !name.startsWith(prefix))
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(), isAsciiLetterOrDigit);
}

QString reasonForError(int error, const QString &text)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("دیسک پر است");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("سهمیه شما از فضای دیسک پر شده است");
#endif
    case EFBIG:
        return QStringLiteral(
            "پرونده از بیشترین اندازه‌ای که دیسک یا سیستم می‌پذیرد بزرگ‌تر می‌شود");
    case EACCES:
    case EPERM:
        return kNoPermission;
    case EROFS:
        return kReadOnlyDisk;
    case EISDIR:
        return kIsFolder;
    case ENOENT:
        return QStringLiteral("پرونده یا پوشه آن وجود ندارد");
    case ENOTDIR:
        return kNotFolder;
    case ENAMETOOLONG:
        return QStringLiteral("نام یا مسیر آن بیش از اندازه بلند است");
    case EIO:
        return QStringLiteral("دیسک در خواندن یا نوشتن خطا داد");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("در دست برنامه دیگری است");
    case ELOOP:
        return QStringLiteral(
            "پیوندهای نمادین مسیر آن به خودشان برمی‌گردند");
    case EMFILE:
    case ENFILE:
        return QStringLiteral(
            "پرونده‌های باز بیش از اندازه‌اند؛ برنامه‌ای را ببندید و دوباره امتحان کنید");
    case ENOMEM:
        return QStringLiteral("حافظه کافی نیست");
    default:
        break;
    }
    // The system's own words only as a last resort, and never its "unknown error".
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    // With error 0 and no usable text, the generic Persian phrase is given.
    return error ? systemText(error) : QStringLiteral("خطای ناشناخته");
}

#ifdef Q_OS_UNIX

struct WriteBatch::Pending
{
    QString path;      // as the caller named it
    QString target;    // the file replaced: path, or where its links lead
    QString temporary; // beside target; empty once it took target's place
    int handle = -1;
    // A temporary file not yet renamed is unlinked here, so dropping a Pending for any reason
    // leaves no file behind.
    ~Pending()
    {
        if (!temporary.isEmpty())
            ::unlink(QFile::encodeName(temporary).constData());
        if (handle >= 0)
            ::close(handle);
    }
};

WriteBatch::WriteBatch() = default;

WriteBatch::~WriteBatch()
{
    discard();
}

void WriteBatch::discard()
{
    // Each delete runs Pending's destructor, which removes the uncommitted temporary file.
    qDeleteAll(m_pending);
    m_pending.clear();
}

bool WriteBatch::add(const QString &path, const QByteArray &bytes)
{
    // m_failedPath is set first so that every early return names this path; it is cleared only on
    // success. On failure the unique_ptr drops the new Pending and its temporary file, while files
    // added before stay in the batch.
    m_failedPath = path;
    auto pending = std::make_unique<Pending>();
    pending->path = path;
    pending->target = resolvedTarget(path);
    if (pending->target.isEmpty()) {
        m_reason = reasonFor(ELOOP);
        return false;
    }
    m_reason = targetProblem(pending->target);
    if (!m_reason.isEmpty())
        return false;
    const QByteArray encodedTarget = QFile::encodeName(pending->target);
    struct stat existing
    {
    };
    const bool exists = ::stat(encodedTarget.constData(), &existing) == 0;
    // A file the user made read-only stays as it is.
    if (exists && ::access(encodedTarget.constData(), W_OK) != 0) {
        m_reason = diagnose(pending->target, errno, QString());
        return false;
    }
    // Leftovers are cleared before this write's own temporary file exists, so it can never be
    // taken for one.
    removeLeftovers(pending->target);
    pending->handle = createTemporary(pending->target, &pending->temporary);
    if (pending->handle < 0) {
        m_reason = diagnose(pending->target, errno, QString());
        return false;
    }
    // The mask copies the permission bits, setuid, setgid and sticky included, so the replacement
    // keeps the old file's mode. A new file keeps the mode given at creation.
    if (exists && ::fchmod(pending->handle, existing.st_mode & 07777) != 0) {
        m_reason = reasonFor(errno);
        return false;
    }
    if (!writeAll(pending->handle, bytes, &m_reason))
        return false;
    m_pending.append(pending.release());
    m_failedPath.clear();
    return true;
}

bool WriteBatch::commit()
{
    QStringList folders;
    while (!m_pending.isEmpty()) {
        // Ownership moves to the unique_ptr. On an early return only this entry is dropped:
        // targets renamed earlier stay replaced, and later entries wait for discard or the
        // destructor.
        std::unique_ptr<Pending> pending(m_pending.takeFirst());
        m_failedPath = pending->path;
        // Looked at again: a pipe or a device may have taken the name since the writing began.
        struct stat now
        {
        };
        const QByteArray target = QFile::encodeName(pending->target);
        // lstat does not follow links. A missing target passes, since the rename creates it.
        if (::lstat(target.constData(), &now) == 0 && !S_ISREG(now.st_mode)) {
            m_reason = S_ISDIR(now.st_mode) ? kIsFolder : kNotRegular;
            return false;
        }
        if (::rename(QFile::encodeName(pending->temporary).constData(), target.constData()) != 0) {
            m_reason = diagnose(pending->target, errno, QString());
            return false;
        }
        // The temporary name now is the target, so clearing it stops the destructor from unlinking
        // the saved file.
        pending->temporary.clear();
        const QString folder = QFileInfo(pending->target).absolutePath();
        // A folder shared by several files is synced once.
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!syncFolder(folder, &m_reason)) {
            m_failedPath = folder;
            return false;
        }
    }
    m_failedPath.clear();
    return true;
}

#else

struct WriteBatch::Pending
{
    QString path;
    QSaveFile file;
    explicit Pending(const QString &target) : path(target), file(target) {}
};

WriteBatch::WriteBatch() = default;

WriteBatch::~WriteBatch()
{
    discard();
}

void WriteBatch::discard()
{
    // An uncommitted QSaveFile removes its temporary file when destroyed.
    qDeleteAll(m_pending);
    m_pending.clear();
}

bool WriteBatch::add(const QString &path, const QByteArray &bytes)
{
    m_failedPath = path;
    m_reason = targetProblem(path);
    if (!m_reason.isEmpty())
        return false;
    auto pending = std::make_unique<Pending>(path);
    if (!pending->file.open(QIODevice::WriteOnly)) {
        m_reason = diagnose(path, 0, pending->file.errorString());
        return false;
    }
    if (pending->file.write(bytes) != bytes.size() || !pending->file.flush()) {
        m_reason = reasonForError(0, pending->file.errorString());
        pending->file.cancelWriting();
        return false;
    }
    m_pending.append(pending.release());
    m_failedPath.clear();
    return true;
}

bool WriteBatch::commit()
{
    while (!m_pending.isEmpty()) {
        std::unique_ptr<Pending> pending(m_pending.takeFirst());
        m_failedPath = pending->path;
        if (!pending->file.commit()) {
            m_reason = diagnose(pending->path, 0, pending->file.errorString());
            return false;
        }
    }
    m_failedPath.clear();
    return true;
}

#endif

bool write(const QString &path, const QByteArray &bytes, QString *reason)
{
    WriteBatch batch;
    // When add fails, commit is not reached; the batch's destructor then removes whatever add had
    // made.
    if (batch.add(path, bytes) && batch.commit())
        return true;
    *reason = batch.reason();
    return false;
}

QString placeProblem(const QString &path)
{
    // Error 0 makes diagnose judge from the folder, the disk and the permissions alone.
    return diagnose(path, 0, QString());
}

bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

ReadResult read(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *reason)
{
    // Cleared first, so the caller holds no bytes after any failure.
    bytes->clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("وجود ندارد");
        return ReadResult::Missing;
    }
    // Chosen before opening so that both the early check and the check on the handle give the same
    // reason.
    const QString notRegular = info.isDir() ? kIsFolder : kNotRegular;
    if (!info.isFile()) {
        *reason = notRegular;
        return ReadResult::NotRegular;
    }
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without blocking and checked again on the handle: a pipe put in its place
    // since the look above must not hang the program.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        *reason = reasonForError(error, systemText(error));
        return ReadResult::Failed;
    }
    struct stat status
    {
    };
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        *reason = notRegular;
        return ReadResult::NotRegular;
    }
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds. The descriptor is
    // closed here by hand only when open fails.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        *reason = reasonForError(0, file.errorString());
        return ReadResult::Failed;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = reasonForError(0, file.errorString());
        return ReadResult::Failed;
    }
#endif
    // The size a file reports is not trusted: only what was read counts.
    constexpr qint64 chunk = 64 * 1024;
    while (true) {
        // Reading stops one byte past the limit: with maxBytes 10 and 10 bytes read, one more byte
        // is asked for, and getting it proves the file too large.
        const qint64 wanted = qMin(chunk, maxBytes + 1 - bytes->size());
        const QByteArray part = file.read(wanted);
        // An empty part means end of file or an error, and the file's error state tells which.
        if (part.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                *reason = reasonForError(0, file.errorString());
                return ReadResult::Failed;
            }
            return ReadResult::Read;
        }
        bytes->append(part);
        if (bytes->size() > maxBytes) {
            bytes->clear();
            *reason =
                QStringLiteral("بزرگ‌تر از %1 مگابایت است").arg(maxBytes / (1024 * 1024));
            return ReadResult::TooLarge;
        }
    }
}

} // namespace SafeFile
