#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace SafeFile {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString kFolderMissing = QStringLiteral("پوشه آن وجود ندارد");
const QString kIsFolder = QStringLiteral("این نام، نام یک پوشه است، نه پرونده");
const QString kNotFolder = QStringLiteral("بخشی از مسیر آن پوشه نیست");
const QString kNoPermission = QStringLiteral("اجازه دسترسی به آن را ندارید");
const QString kReadOnlyDisk = QStringLiteral("دیسک آن فقط‌خواندنی است");

// Where QSaveFile cannot say why, the place itself usually can.
QString diagnose(const QString &path, int error, const QString &fallback)
{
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
        if (disk.f_bavail == 0 || disk.f_favail == 0)
            return reasonForError(ENOSPC, QString());
    }
#endif
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return kNoPermission;
    return fallback.isEmpty() ? QStringLiteral("خطای ناشناخته") : fallback;
}

// Writes the bytes past any buffer and syncs them, so that every failure shows here.
bool writeThrough(QSaveFile &file, const QByteArray &bytes, QString *reason)
{
#ifdef Q_OS_UNIX
    const int handle = file.handle();
    if (handle >= 0) {
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(handle, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                const int error = written < 0 ? errno : EIO;
                *reason = reasonForError(error, systemText(error));
                return false;
            }
            data += written;
            left -= written;
        }
        if (::fsync(handle) != 0 && errno != EINVAL) {
            const int error = errno;
            *reason = reasonForError(error, systemText(error));
            return false;
        }
        return true;
    }
#endif
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *reason = reasonForError(0, file.errorString());
        return false;
    }
    return true;
}

} // namespace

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
    return error ? systemText(error) : QStringLiteral("خطای ناشناخته");
}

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
    if (QFileInfo(path).isDir()) {
        m_reason = kIsFolder;
        return false;
    }
    auto pending = std::make_unique<Pending>(path);
    errno = 0;
    if (!pending->file.open(QIODevice::WriteOnly)) {
        m_reason = diagnose(path, errno, pending->file.errorString());
        return false;
    }
    if (!writeThrough(pending->file, bytes, &m_reason)) {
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
        errno = 0;
        if (!pending->file.commit()) {
            m_reason = diagnose(pending->path, errno, pending->file.errorString());
            return false;
        }
    }
    m_failedPath.clear();
    return true;
}

bool write(const QString &path, const QByteArray &bytes, QString *reason)
{
    WriteBatch batch;
    if (batch.add(path, bytes) && batch.commit())
        return true;
    *reason = batch.reason();
    return false;
}

QString placeProblem(const QString &path)
{
    return diagnose(path, 0, QString());
}

bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

ReadResult read(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *reason)
{
    bytes->clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("وجود ندارد");
        return ReadResult::Missing;
    }
    const QString notRegular =
        info.isDir() ? kIsFolder : QStringLiteral("پرونده معمولی نیست (دستگاه، لوله یا سوکت است)");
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
        const qint64 wanted = qMin(chunk, maxBytes + 1 - bytes->size());
        const QByteArray part = file.read(wanted);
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
