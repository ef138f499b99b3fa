#pragma once

// Real full disks for tests: a child process whose files may not grow past a byte count
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails with EFBIG there), and, for the
// superuser, a small tmpfs filled to its last byte (writes fail with ENOSPC).

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TestSupport {

struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// fileSizeLimit < 0: no limit.
inline ChildRun
runWithFileSizeLimit(const QString &program, const QStringList &arguments, qint64 fileSizeLimit,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(environment);
    if (fileSizeLimit >= 0) {
        child.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        });
    }
    child.start(program, arguments);
    ChildRun run;
    run.finished = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.out = QString::fromUtf8(child.readAllStandardOutput());
    run.err = QString::fromUtf8(child.readAllStandardError());
    return run;
}

// A tmpfs of the given size, mounted on a fresh folder for as long as the object lives.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (::geteuid() != 0 || !m_folder.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }

    // Takes every byte that is left, so the next write anywhere on the disk fails.
    bool fill()
    {
        QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        // Fill the last part of a page too.
        while (filler.write("f", 1) == 1) {
        }
        return true;
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

// Where a full-disk test writes: a plain temporary folder, or the root of a small tmpfs.
class TestFolder
{
public:
    TestFolder(bool onSmallDisk, qint64 bytes)
    {
        if (onSmallDisk)
            m_small = std::make_unique<SmallDisk>(bytes);
    }
    // False when a small disk was asked for and could not be mounted.
    bool isReady() const { return !m_small || m_small->isMounted(); }
    QString path() const { return m_small ? m_small->path() : m_plain.path(); }
    SmallDisk *smallDisk() const { return m_small.get(); }

private:
    QTemporaryDir m_plain;
    std::unique_ptr<SmallDisk> m_small;
};

} // namespace TestSupport
