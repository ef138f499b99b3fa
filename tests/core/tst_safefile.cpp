/*
 * Checks that SafeFile saves replace a file whole or not at all, and that its reads keep to
 * regular files of bounded size. Some cases need a write limit or a process that dies mid-write;
 * for these the test runs this same executable as a child with "--child-write path size". main
 * sends that child to childWrite, which does one SafeFile::write and prints "written" or "failed:
 * " and the reason. The parent then checks the printed outcome, the file's content and the folder
 * listing, counting hidden entries, so any temporary file left by a failed or killed write is
 * seen. Tests that need the superuser or a tmpfs mount skip themselves when these are not
 * available.
 */
#include "core/SafeFile.h"
#include "support/FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A marker in place of the content, so that a missing file fails a comparison visibly instead of
// looking like an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Sets up files with plain QFile and not SafeFile, so the state before each check does not depend
// on the code under test.
bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A repeating a–z pattern, for example size 28 gives "abcdefghijklmnopqrstuvwxyzab", so a
// truncated or shifted readback never matches.
QByteArray content(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// The child's part: one write, its outcome on standard output.
int childWrite(const QString &path, qsizetype size)
{
    QString reason;
    const bool written = SafeFile::write(path, content(size), &reason);
    QTextStream(stdout) << (written ? "written" : "failed: " + reason) << Qt::endl;
    // Exits 0 even on failure, so a non-zero exit means the child itself broke; the parent reads
    // the outcome from the printed text.
    return 0;
}

// Substrings the parent expects in the child's reason: kDiskFull for the full tmpfs rows and
// kTooLarge for the limit rows.
const QString kDiskFull = QStringLiteral("دیسک پر است");
const QString kTooLarge = QStringLiteral("بزرگ‌تر می‌شود");

} // namespace

// Each slot sets up its own temporary folder, so rows share no files.
class TestSafeFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesAndLeavesNothingElse();
    void fullDiskKeepsThePreviousFile_data();
    void fullDiskKeepsThePreviousFile();
    void placesThatCannotBeWritten_data();
    void placesThatCannotBeWritten();
    void readOnlyDisk();
    void reasonsArePersian_data();
    void reasonsArePersian();
    void batchReplacesNothingUntilAllAreWritten();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void readCountsTheBytesItRead();
    void leftoversOfACrashAreRemoved_data();
    void leftoversOfACrashAreRemoved();
    void writerKilledMidWriteLeavesNothingForLong();
    void permissionsOfTheTargetAreKept();
};

void TestSafeFile::writesAndLeavesNothingElse()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.KVT");
    QString reason;
    QVERIFY(SafeFile::write(path, "first", &reason));
    QVERIFY(SafeFile::write(path, "second", &reason));
    QCOMPARE(readAll(path), QByteArray("second"));
    // Hidden entries are listed too, so a temporary file kept beside the target would make this
    // list longer.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"a.KVT"});
}

void TestSafeFile::fullDiskKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>(
        "disk"); // "limit": the process may not write past a byte count; "tmpfs": a full disk
    QTest::addColumn<int>("size");  // bytes of the new content
    QTest::addColumn<int>("limit"); // the byte count where the limit stops the write
    QTest::addColumn<QString>("reason");
    // Below Qt's 16 KiB write buffer the failure comes only when the buffer is flushed.
    QTest::newRow("limit, 4 KiB content") << "limit" << 4096 << 1000 << kTooLarge;
    QTest::newRow("limit, 40 KiB content") << "limit" << 40960 << 20000 << kTooLarge;
    QTest::newRow("limit, fails at the last byte") << "limit" << 5000 << 4999 << kTooLarge;
    // The limit column is unused for tmpfs rows; the child is run with -1 there, and the disk is
    // filled instead.
    QTest::newRow("full tmpfs, 4 KiB content") << "tmpfs" << 4096 << 0 << kDiskFull;
    QTest::newRow("full tmpfs, 40 KiB content") << "tmpfs" << 40960 << 0 << kDiskFull;
}

void TestSafeFile::fullDiskKeepsThePreviousFile()
{
    QFETCH(QString, disk);
    QFETCH(int, size);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    // The first argument picks a tmpfs folder only for the tmpfs rows.
    const TestSupport::TestFolder place(disk == "tmpfs", 256 * 1024);
    if (!place.isReady())
        QSKIP("mounting a tmpfs needs the superuser");
    TestSupport::SmallDisk *small = place.smallDisk();
    const QString folder = place.path();
    const QString path = QDir(folder).filePath("previous.KVT");
    QVERIFY(writePlain(path, "the previous content"));
    // Filling comes after the previous content is written, so that content is already on the disk.
    if (small)
        QVERIFY(small->fill());

    // The write runs in a child copy of this executable (see main), with the limit passed only for
    // the limit rows.
    const TestSupport::ChildRun run = TestSupport::runWithFileSizeLimit(
        QCoreApplication::applicationFilePath(), {"--child-write", path, QString::number(size)},
        disk == "limit" ? limit : -1);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    // The reason must name the real cause, a size limit or a full disk, not a generic failure.
    QVERIFY2(run.out.startsWith("failed: ") && run.out.contains(reason), qPrintable(run.out));
    QCOMPARE(readAll(path), QByteArray("the previous content"));
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The fill's own file is left out, so any other extra entry would be a temporary file the
    // failed write left behind.
    left.removeAll("filler");
    QCOMPARE(left, QStringList{"previous.KVT"});

    // The same write with room to spare goes through: the failure above was the disk's.
    if (small)
        QVERIFY(QFile::remove(QDir(folder).filePath("filler")));
    const TestSupport::ChildRun roomy = TestSupport::runWithFileSizeLimit(
        QCoreApplication::applicationFilePath(), {"--child-write", path, QString::number(size)}, -1);
    QCOMPARE(roomy.out.trimmed(), QString("written"));
    // The full content must be written, proving the same size fits once there is room.
    QCOMPARE(readAll(path), content(size));
}

void TestSafeFile::placesThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the name is a folder") << "folder.KVT"
                                          << "نام یک پوشه است";
    QTest::newRow("the folder is missing") << "no/such/x.KVT"
                                           << "پوشه آن وجود ندارد";
    QTest::newRow("a file stands for the folder") << "plain.txt/x.KVT"
                                                  << "پوشه نیست";
    QTest::newRow("no permission") << "locked/x.KVT"
                                   << "اجازه";
}

void TestSafeFile::placesThatCannotBeWritten()
{
    QFETCH(QString, relative);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    // A folder that carries the target's name, so writing to that name must fail rather than
    // replace the folder.
    QVERIFY(QDir(folder.path()).mkdir("folder.KVT"));
    QVERIFY(writePlain(folder.filePath("plain.txt"), "x"));
    QVERIFY(QDir(folder.path()).mkdir("locked"));
    // Read and execute only: files in this folder can be seen but not created.
    QVERIFY(QFile::setPermissions(folder.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The superuser ignores these permission bits, so only the locked row is skipped.
    if (relative.startsWith("locked") && ::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    QString why;
    QVERIFY(!SafeFile::write(folder.filePath(relative), "x", &why));
    // Each reason is checked by a substring, so wording around it may change.
    QVERIFY2(why.contains(reason), qPrintable(why));
    // Owner write is given back to the locked folder once the check is done.
    QFile::setPermissions(folder.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSafeFile::readOnlyDisk()
{
    QTemporaryDir folder;
    // Mounting needs the superuser; a failed mount skips just like a missing one.
    if (::geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        QSKIP("mounting a tmpfs needs the superuser");
    // The guard is declared after the folder, so it unmounts before QTemporaryDir removes the
    // mount point, even when a check below fails.
    auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH); });
    QString why;
    QVERIFY(!SafeFile::write(folder.filePath("x.KVT"), "x", &why));
    QVERIFY2(why.contains("فقط‌خواندنی"), qPrintable(why));
}

void TestSafeFile::reasonsArePersian_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("systemText");
    // Covers the write-related errno values; each row is named by the system's own text for that
    // error.
    for (const int error : {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, EISDIR, ENOENT, ENOTDIR,
                            ENAMETOOLONG, EIO, EBUSY, ETXTBSY, ELOOP, EMFILE, ENFILE, ENOMEM})
        QTest::addRow("%s", std::strerror(error)) << error << QString::fromLocal8Bit(std::strerror(error));
    // 0 with Qt's "Unknown error" text stands for a failure that carries no errno.
    QTest::newRow("Qt's unknown error") << 0 << "Unknown error";
}

void TestSafeFile::reasonsArePersian()
{
    QFETCH(int, error);
    QFETCH(QString, systemText);
    const QString reason = SafeFile::reasonForError(error, systemText);
    QVERIFY(!reason.isEmpty());
    // No letter below U+0100 may appear, so no Latin system text may pass through into the reason.
    for (const QChar c : reason)
        QVERIFY2(!(c.isLetter() && c.unicode() < 0x0100), qPrintable(reason));
}

void TestSafeFile::batchReplacesNothingUntilAllAreWritten()
{
    QTemporaryDir folder;
    QVERIFY(writePlain(folder.filePath("page.1.jpg"), "old one"));
    // A folder under a target's name, so adding it to a batch fails.
    QVERIFY(QDir(folder.path()).mkdir("page.2.jpg"));
    {
        SafeFile::WriteBatch batch;
        QVERIFY(batch.add(folder.filePath("page.1.jpg"), "new one"));
        // The second add fails, and the batch is destroyed at the end of this block without a
        // commit.
        QVERIFY(!batch.add(folder.filePath("page.2.jpg"), "new two"));
        QCOMPARE(batch.failedPath(), folder.filePath("page.2.jpg"));
    }
    // The successful first add must not have touched its target, and no temporary files may remain
    // after the batch is gone.
    QCOMPARE(readAll(folder.filePath("page.1.jpg")), QByteArray("old one"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"page.1.jpg", "page.2.jpg"}));

    SafeFile::WriteBatch batch;
    QVERIFY(batch.add(folder.filePath("page.1.jpg"), "new one"));
    QVERIFY(batch.add(folder.filePath("page.3.jpg"), "new three"));
    // Adding alone changes no target; only commit replaces them.
    QCOMPARE(readAll(folder.filePath("page.1.jpg")), QByteArray("old one"));
    QVERIFY(batch.commit());
    QCOMPARE(readAll(folder.filePath("page.1.jpg")), QByteArray("new one"));
    QCOMPARE(readAll(folder.filePath("page.3.jpg")), QByteArray("new three"));
}

void TestSafeFile::readsOnlyRegularFiles_data()
{
    // "/dev/zero" is absolute, so QDir::filePath returns it as it stands.
    QTest::addColumn<QString>("path"); // relative to a folder that holds "fifo", "sub" and "file"
    QTest::addColumn<int>("result");
    QTest::newRow("regular file") << "file" << int(SafeFile::ReadResult::Read);
    QTest::newRow("missing") << "none" << int(SafeFile::ReadResult::Missing);
    QTest::newRow("named pipe") << "fifo" << int(SafeFile::ReadResult::NotRegular);
    QTest::newRow("folder") << "sub" << int(SafeFile::ReadResult::NotRegular);
    QTest::newRow("endless device") << "/dev/zero" << int(SafeFile::ReadResult::NotRegular);
}

void TestSafeFile::readsOnlyRegularFiles()
{
    QFETCH(QString, path);
    QFETCH(int, result);
    QTemporaryDir folder;
    QVERIFY(writePlain(folder.filePath("file"), "bytes"));
    // The fifo has no writer, so opening it to read would hang; the read must refuse it as not
    // regular.
    QVERIFY(::mkfifo(QFile::encodeName(folder.filePath("fifo")).constData(), 0600) == 0);
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    QByteArray bytes;
    QString why;
    // A pipe nobody writes to would block here for ever.
    QCOMPARE(int(SafeFile::read(QDir(folder.path()).filePath(path), 1024, &bytes, &why)), result);
    if (result == int(SafeFile::ReadResult::Read))
        QCOMPARE(bytes, QByteArray("bytes"));
    else
        QVERIFY(!why.isEmpty());
}

void TestSafeFile::readCountsTheBytesItRead()
{
    QTemporaryDir folder;
    QVERIFY(writePlain(folder.filePath("big"), QByteArray(3000, 'x')));
    QByteArray bytes;
    QString why;
    // A limit equal to the file's size is still accepted.
    QCOMPARE(SafeFile::read(folder.filePath("big"), 3000, &bytes, &why), SafeFile::ReadResult::Read);
    QCOMPARE(bytes.size(), 3000);
    // One byte under the size gives TooLarge, and the buffer filled by the read above must come
    // back empty.
    QCOMPARE(SafeFile::read(folder.filePath("big"), 2999, &bytes, &why), SafeFile::ReadResult::TooLarge);
    QVERIFY(bytes.isEmpty());
}

void TestSafeFile::leftoversOfACrashAreRemoved_data()
{
    // Beside the target "a.KVT", an entry of that name and kind, before the next save of it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, locked (a writer still at work), folder, link, foreign
    QTest::addColumn<bool>("removed");
    // The leftover pattern is "." + target + ".tolvex-" + exactly six letters or digits; only such
    // a regular file, unlocked and owned by this user, is removed.
    QTest::newRow("a crash's temporary file") << ".a.KVT.tolvex-Ab12Cd"
                                              << "file" << true;
    QTest::newRow("another, all digits") << ".a.KVT.tolvex-000000"
                                         << "file" << true;
    QTest::newRow("a writer still at work") << ".a.KVT.tolvex-Ab12Cd"
                                            << "locked" << false;
    QTest::newRow("five letters") << ".a.KVT.tolvex-Ab12C"
                                  << "file" << false;
    QTest::newRow("seven letters") << ".a.KVT.tolvex-Ab12Cd7"
                                   << "file" << false;
    QTest::newRow("not a letter") << ".a.KVT.tolvex-Ab_2Cd"
                                  << "file" << false;
    QTest::newRow("another target's") << ".b.KVT.tolvex-Ab12Cd"
                                      << "file" << false;
    QTest::newRow("a longer target's") << ".a.KVT.bak.tolvex-Ab12Cd"
                                       << "file" << false;
    QTest::newRow("not hidden") << "a.KVT.tolvex-Ab12Cd"
                                << "file" << false;
    QTest::newRow("another program's pattern") << "a.KVT.Ab12Cd"
                                               << "file" << false;
    QTest::newRow("a folder of that name") << ".a.KVT.tolvex-Ab12Cd"
                                           << "folder" << false;
    QTest::newRow("a link of that name") << ".a.KVT.tolvex-Ab12Cd"
                                         << "link" << false;
    QTest::newRow("another user's") << ".a.KVT.tolvex-Ab12Cd"
                                    << "foreign" << false;
}

void TestSafeFile::leftoversOfACrashAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    if (kind == "foreign" && ::geteuid() != 0)
        QSKIP("giving a file to another user needs the superuser");
    QTemporaryDir folder;
    const QString target = folder.filePath("a.KVT");
    const QString entry = folder.filePath(name);
    QVERIFY(writePlain(target, "previous"));
    QVERIFY(writePlain(folder.filePath("elsewhere"), "kept"));
    int locked = -1;
    if (kind == "folder") {
        QVERIFY(QDir(folder.path()).mkdir(name));
    } else if (kind == "link") {
        QVERIFY(QFile::link(folder.filePath("elsewhere"), entry));
    } else {
        QVERIFY(writePlain(entry, "half a save"));
        if (kind == "foreign")
            QCOMPARE(::chown(QFile::encodeName(entry).constData(), 65534, 65534), 0);
        if (kind == "locked") {
            // An exclusive flock on the file stands for a writer still at work; a read-only
            // descriptor is enough to hold it.
            locked = ::open(QFile::encodeName(entry).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(locked >= 0 && ::flock(locked, LOCK_EX) == 0);
        }
    }
    // Holds the lock across the write below and drops it at scope exit.
    auto unlock = qScopeGuard([locked] {
        if (locked >= 0)
            ::close(locked);
    });

    QString reason;
    QVERIFY2(SafeFile::write(target, "saved", &reason), qPrintable(reason));
    QCOMPARE(readAll(target), QByteArray("saved"));
    // QFileInfo::exists follows links, so isSymLink is checked too, to see whether the link itself
    // is still there.
    QCOMPARE(QFileInfo::exists(entry) || QFileInfo(entry).isSymLink(), !removed);
    // The link's target must survive, so a kept or removed link is never followed to delete
    // "elsewhere".
    QCOMPARE(readAll(folder.filePath("elsewhere")), QByteArray("kept"));
    QStringList expected{"a.KVT", "elsewhere"};
    if (!removed)
        expected.append(name);
    expected.sort();
    QCOMPARE(
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
        expected);
}

void TestSafeFile::writerKilledMidWriteLeavesNothingForLong()
{
    QTemporaryDir folder;
    const QString target = folder.filePath("a.KVT");
    QVERIFY(writePlain(target, "previous"));
    // The moment the child makes its temporary file, it is killed as a power cut or a crash
    // would stop it: in the middle of writing.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(watch >= 0);
    auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_CREATE) >= 0);
    QProcess child;
    // 64 MiB keeps the child busy long enough to be killed while it is still writing.
    child.start(QCoreApplication::applicationFilePath(),
                {"--child-write", target, QString::number(64 * 1024 * 1024)});
    QVERIFY(child.waitForStarted());
    QString leftover;
    QElapsedTimer waited;
    waited.start();
    // Up to 60 seconds, with poll waking each second to check the deadline.
    while (leftover.isEmpty() && waited.elapsed() < 60000) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0)
            continue;
        // Aligned so the buffer can be read as inotify_event records.
        alignas(inotify_event) char events[4096];
        const ssize_t size = ::read(watch, events, sizeof(events));
        // Events vary in length, so each step moves on by the header size plus the name length.
        for (ssize_t at = 0; at < size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            // The first entry that matches the pattern of a temporary file of "a.KVT" triggers the
            // kill.
            if (SafeFile::isTemporaryOf(name, "a.KVT")) {
                ::kill(pid_t(child.processId()), SIGKILL);
                leftover = folder.filePath(name);
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    QVERIFY2(!leftover.isEmpty(), "the child made no temporary file");
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The killed child's temporary file is still there, and the target keeps its old content.
    QVERIFY(QFileInfo::exists(leftover));
    QCOMPARE(readAll(target), QByteArray("previous"));

    QString reason;
    // The next save must succeed and clear that leftover, so only the target remains.
    QVERIFY2(SafeFile::write(target, "saved", &reason), qPrintable(reason));
    QCOMPARE(readAll(target), QByteArray("saved"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"a.KVT"});
}

void TestSafeFile::permissionsOfTheTargetAreKept()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("options.ini");
    QVERIFY(writePlain(path, "old"));
    // 0600 is set on the target before the save, so the check below can see whether it survives.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(QFile::link(path, folder.filePath("link.ini")));
    QString reason;
    // Through a link: the file it names is replaced and the link stays a link.
    QVERIFY2(SafeFile::write(folder.filePath("link.ini"), "new", &reason), qPrintable(reason));
    QCOMPARE(readAll(path), QByteArray("new"));
    QVERIFY(QFileInfo(folder.filePath("link.ini")).isSymLink());
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // Only the mode bits are compared: the replaced file must keep 0600.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
}

// A custom main in place of QTEST_MAIN, so the same executable can also serve as the child writer.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A child run does its one write and exits without running any test.
    if (argc == 4 && qstrcmp(argv[1], "--child-write") == 0)
        return childWrite(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    TestSafeFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safefile.moc"
