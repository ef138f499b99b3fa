// A device, a pipe or a socket where a file is to be written stays what it is: every writer
// refuses it with a reason, the command line exits with 1, and nothing is left beside it.
#include "archive/Database.h"
#include "core/SafeFile.h"

#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kNotRegular = QStringLiteral("پرونده معمولی نیست (دستگاه، لوله یا سوکت است)");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes a node of the kind at path; empty when done, otherwise why not.
QString makeNode(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0600) == 0 ? QString() : systemError();
    if (kind == "device") // the numbers of the null device, in a folder of the test's own
        return ::mknod(name.constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 ? QString() : systemError();
    const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (handle < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return QStringLiteral("no socket at %1").arg(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    const QString why = bound ? QString() : systemError();
    ::close(handle);
    return why;
}

// The type bits of path, following links or not.
mode_t typeOf(const QString &path, bool followLinks)
{
    struct stat status
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

} // namespace

class TestWriteTargets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nodesAreNeverReplaced_data();
    void nodesAreNeverReplaced();

private:
    struct Run
    {
        int exitCode = -1;
        QString err;
    };
    Run runTolvex(const QStringList &arguments);

    QTemporaryDir m_folder;
    int m_count = 0;
};

void TestWriteTargets::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

TestWriteTargets::Run TestWriteTargets::runTolvex(const QStringList &arguments)
{
    QProcess tolvex;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
    environment.insert("XDG_DATA_HOME", m_folder.filePath("data"));
    tolvex.setProcessEnvironment(environment);
    tolvex.start(QStringLiteral(TOLVEX_BINARY), arguments);
    Run run;
    if (!tolvex.waitForFinished(60000) || tolvex.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tolvex.exitCode();
    run.err = QString::fromUtf8(tolvex.readAllStandardError());
    return run;
}

void TestWriteTargets::nodesAreNeverReplaced_data()
{
    QTest::addColumn<QString>("kind");     // fifo, device or socket
    QTest::addColumn<bool>("throughLink"); // the target is a link to the node
    QTest::addColumn<QString>("writer");

    const QStringList writers{"SafeFile", "WriteBatch", "--export pdf", "--sales --csv", "archive database"};
    for (const char *kind : {"fifo", "device", "socket"}) {
        for (const bool link : {false, true}) {
            for (const QString &writer : writers)
                QTest::addRow("%s%s, %s", kind, link ? " behind a link" : "", qPrintable(writer))
                    << QString(kind) << link << writer;
        }
    }
}

void TestWriteTargets::nodesAreNeverReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);
    QFETCH(QString, writer);
    if (kind == "device" && ::geteuid() != 0)
        QSKIP("making a device node needs the superuser");
    const QString place = m_folder.filePath(QString("place-%1").arg(++m_count));
    QVERIFY(QDir().mkpath(place));
    const QString node = place + "/node";
    const QString made = makeNode(kind, node);
    if (kind == "device" && !made.isEmpty())
        QSKIP(qPrintable("this system makes no device node here: " + made));
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QString target = node;
    if (throughLink) {
        target = place + "/out";
        QVERIFY(QFile::link(node, target));
    }
    const mode_t type = typeOf(node, false);
    QStringList expected =
        QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    QString reason;
    if (writer == "SafeFile") {
        QVERIFY(!SafeFile::write(target, "bytes", &reason));
    } else if (writer == "WriteBatch") {
        // Pages of an image export: the first is a fine file, the second the node.
        SafeFile::WriteBatch batch;
        QVERIFY(batch.add(place + "/page.1.jpg", "one"));
        QVERIFY(!batch.add(target, "two"));
        QCOMPARE(batch.failedPath(), target);
        reason = batch.reason();
    } else if (writer == "archive database") {
        Database db;
        QVERIFY(!db.open("sqlite:" + target));
        reason = db.errorString();
    } else {
        QStringList arguments{"--export", "pdf", QFINDTESTDATA("../../examples/sample.KVT"), target};
        if (writer == "--sales --csv")
            arguments = QStringList{"--database", "sqlite:" + m_folder.filePath("sales.sqlite"),
                                    "--sales",    "1402/01/01",
                                    "1402/12/29", "--by",
                                    "day",        "--csv",
                                    target};
        const Run run = runTolvex(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith(QString("tolvex: پرونده «%1» ساخته نشد: ").arg(target)),
                 qPrintable(run.err));
        reason = run.err;
    }
    QVERIFY2(reason.contains(kNotRegular), qPrintable(reason));

    QCOMPARE(typeOf(node, false), type);
    if (throughLink) {
        QCOMPARE(typeOf(target, false), mode_t(S_IFLNK));
        QCOMPARE(QFileInfo(target).symLinkTarget(), node);
    }
    QCOMPARE(QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             expected);
}

QTEST_GUILESS_MAIN(TestWriteTargets)
#include "tst_writetargets.moc"
