#include "core/SafeFile.h"
#include "support/FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
    return 0;
}

const QString kDiskFull = QStringLiteral("دیسک پر است");
const QString kTooLarge = QStringLiteral("بزرگ‌تر می‌شود");

} // namespace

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
};

void TestSafeFile::writesAndLeavesNothingElse()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.KVT");
    QString reason;
    QVERIFY(SafeFile::write(path, "first", &reason));
    QVERIFY(SafeFile::write(path, "second", &reason));
    QCOMPARE(readAll(path), QByteArray("second"));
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
    QTest::newRow("full tmpfs, 4 KiB content") << "tmpfs" << 4096 << 0 << kDiskFull;
    QTest::newRow("full tmpfs, 40 KiB content") << "tmpfs" << 40960 << 0 << kDiskFull;
}

void TestSafeFile::fullDiskKeepsThePreviousFile()
{
    QFETCH(QString, disk);
    QFETCH(int, size);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    const TestSupport::TestFolder place(disk == "tmpfs", 256 * 1024);
    if (!place.isReady())
        QSKIP("mounting a tmpfs needs the superuser");
    TestSupport::SmallDisk *small = place.smallDisk();
    const QString folder = place.path();
    const QString path = QDir(folder).filePath("previous.KVT");
    QVERIFY(writePlain(path, "the previous content"));
    if (small)
        QVERIFY(small->fill());

    const TestSupport::ChildRun run = TestSupport::runWithFileSizeLimit(
        QCoreApplication::applicationFilePath(), {"--child-write", path, QString::number(size)},
        disk == "limit" ? limit : -1);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith("failed: ") && run.out.contains(reason), qPrintable(run.out));
    QCOMPARE(readAll(path), QByteArray("the previous content"));
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll("filler");
    QCOMPARE(left, QStringList{"previous.KVT"});

    // The same write with room to spare goes through: the failure above was the disk's.
    if (small)
        QVERIFY(QFile::remove(QDir(folder).filePath("filler")));
    const TestSupport::ChildRun roomy = TestSupport::runWithFileSizeLimit(
        QCoreApplication::applicationFilePath(), {"--child-write", path, QString::number(size)}, -1);
    QCOMPARE(roomy.out.trimmed(), QString("written"));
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
    QVERIFY(QDir(folder.path()).mkdir("folder.KVT"));
    QVERIFY(writePlain(folder.filePath("plain.txt"), "x"));
    QVERIFY(QDir(folder.path()).mkdir("locked"));
    QVERIFY(QFile::setPermissions(folder.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (relative.startsWith("locked") && ::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    QString why;
    QVERIFY(!SafeFile::write(folder.filePath(relative), "x", &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    QFile::setPermissions(folder.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSafeFile::readOnlyDisk()
{
    QTemporaryDir folder;
    if (::geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        QSKIP("mounting a tmpfs needs the superuser");
    auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH); });
    QString why;
    QVERIFY(!SafeFile::write(folder.filePath("x.KVT"), "x", &why));
    QVERIFY2(why.contains("فقط‌خواندنی"), qPrintable(why));
}

void TestSafeFile::reasonsArePersian_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("systemText");
    for (const int error : {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, EISDIR, ENOENT, ENOTDIR,
                            ENAMETOOLONG, EIO, EBUSY, ETXTBSY, ELOOP, EMFILE, ENFILE, ENOMEM})
        QTest::addRow("%s", std::strerror(error)) << error << QString::fromLocal8Bit(std::strerror(error));
    QTest::newRow("Qt's unknown error") << 0 << "Unknown error";
}

void TestSafeFile::reasonsArePersian()
{
    QFETCH(int, error);
    QFETCH(QString, systemText);
    const QString reason = SafeFile::reasonForError(error, systemText);
    QVERIFY(!reason.isEmpty());
    for (const QChar c : reason)
        QVERIFY2(!(c.isLetter() && c.unicode() < 0x0100), qPrintable(reason));
}

void TestSafeFile::batchReplacesNothingUntilAllAreWritten()
{
    QTemporaryDir folder;
    QVERIFY(writePlain(folder.filePath("page.1.jpg"), "old one"));
    QVERIFY(QDir(folder.path()).mkdir("page.2.jpg"));
    {
        SafeFile::WriteBatch batch;
        QVERIFY(batch.add(folder.filePath("page.1.jpg"), "new one"));
        QVERIFY(!batch.add(folder.filePath("page.2.jpg"), "new two"));
        QCOMPARE(batch.failedPath(), folder.filePath("page.2.jpg"));
    }
    QCOMPARE(readAll(folder.filePath("page.1.jpg")), QByteArray("old one"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"page.1.jpg", "page.2.jpg"}));

    SafeFile::WriteBatch batch;
    QVERIFY(batch.add(folder.filePath("page.1.jpg"), "new one"));
    QVERIFY(batch.add(folder.filePath("page.3.jpg"), "new three"));
    QCOMPARE(readAll(folder.filePath("page.1.jpg")), QByteArray("old one"));
    QVERIFY(batch.commit());
    QCOMPARE(readAll(folder.filePath("page.1.jpg")), QByteArray("new one"));
    QCOMPARE(readAll(folder.filePath("page.3.jpg")), QByteArray("new three"));
}

void TestSafeFile::readsOnlyRegularFiles_data()
{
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
    QCOMPARE(SafeFile::read(folder.filePath("big"), 3000, &bytes, &why), SafeFile::ReadResult::Read);
    QCOMPARE(bytes.size(), 3000);
    QCOMPARE(SafeFile::read(folder.filePath("big"), 2999, &bytes, &why), SafeFile::ReadResult::TooLarge);
    QVERIFY(bytes.isEmpty());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--child-write") == 0)
        return childWrite(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    TestSafeFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safefile.moc"
