#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/FilingQueue.h"
#include "support/BothEngines.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

ArchiveEntry entry(const QString &path, const QString &customer)
{
    ArchiveEntry e;
    e.content.number = "1";
    e.content.date = "1405/09/21";
    e.content.customerName = customer;
    e.content.items = {{"قلم", "2", "1500", "3000", ""}};
    e.finalAmount = 3000LL * 10000;
    e.rowsTotal = e.finalAmount;
    e.filePath = path;
    e.checksum = Archive::checksumOf(path.toUtf8() + customer.toUtf8());
    e.filedAt = QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);
    return e;
}

// The archive refuses every invoice of the customer «رد», as a server refuses a row for what
// it holds (a constraint) while it goes on answering.
bool refuseOneCustomer(Database &db)
{
    return db.exec(
        db.engine() == Database::Engine::PostgreSQL
            ? QStringLiteral("ALTER TABLE invoices ADD CONSTRAINT refused_customer"
                             " CHECK (customer <> 'رد')")
            : QStringLiteral("CREATE TRIGGER refused_customer BEFORE INSERT ON invoices"
                             " WHEN NEW.customer = 'رد' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
}

QStringList filedPaths(Archive &archive)
{
    QStringList paths;
    if (const auto found = archive.search({})) {
        for (const ArchivedInvoice &invoice : *found)
            paths.append(invoice.filePath);
    }
    paths.sort();
    return paths;
}

// The option of the first of this process's TCP sockets connected to 127.0.0.1:port; -1 when
// there is none.
int socketOption(int port, int level, int option)
{
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != port)
            continue;
        int value = 0;
        socklen_t size = sizeof value;
        return ::getsockopt(fd, level, option, &value, &size) == 0 ? value : -1;
    }
    return -1;
}

QStringList pathsOf(const QList<FilingQueue::SetAside> &entries)
{
    QStringList paths;
    for (const FilingQueue::SetAside &entry : entries)
        paths.append(entry.path);
    return paths;
}

} // namespace

// The archive under faults: what a server refuses, and a server that stops answering.
class TestArchiveFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"queue"};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    // A server that stops answering is found out: TCP keep-alives while idle, a limit on
    // data it does not acknowledge, and the server's own limit on a statement.
    void serverConnectionHasTimeouts_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("value");
        QTest::newRow("keep-alive") << int(SOL_SOCKET) << int(SO_KEEPALIVE) << 1;
        QTest::newRow("idle before probes") << int(IPPROTO_TCP) << int(TCP_KEEPIDLE) << 30;
        QTest::newRow("between probes") << int(IPPROTO_TCP) << int(TCP_KEEPINTVL) << 10;
        QTest::newRow("probes") << int(IPPROTO_TCP) << int(TCP_KEEPCNT) << 3;
        QTest::newRow("unacknowledged data") << int(IPPROTO_TCP) << int(TCP_USER_TIMEOUT) << 30000;
    }
    void serverConnectionHasTimeouts()
    {
        QFETCH(int, level);
        QFETCH(int, option);
        QFETCH(int, value);
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        const QString name = QString("timeouts_%1").arg(m_engines.next());
        QVERIFY2(m_engines.server().createDatabase(name), qPrintable(m_engines.server().errorString()));
        Database db;
        QVERIFY2(db.open(m_engines.server().url(name)), qPrintable(db.errorString()));
        QCOMPARE(socketOption(m_engines.server().port(), level, option), value);
        QSqlQuery show = db.query();
        QVERIFY(show.exec("SHOW statement_timeout") && show.next());
        QCOMPARE(show.value(0).toString(), QString("1min"));
    }

    // A server that stops under an open connection: every statement after it, and the
    // transactions Qt's driver refuses without a word once libpq has found the connection
    // gone, fail as the server being away, in our words, never as an unknown error.
    void stoppedServerIsAnOutage()
    {
        TestSupport::PostgresServer server;
        if (!server.start())
            QSKIP(qPrintable("no PostgreSQL server here: " + server.errorString()));
        QVERIFY2(server.createDatabase("stopping"), qPrintable(server.errorString()));
        Database db;
        QVERIFY2(db.open(server.url("stopping")), qPrintable(db.errorString()));
        QSqlQuery prepared = db.query();
        QVERIFY(prepared.prepare("SELECT version FROM schema_version WHERE version > :least"));
        prepared.bindValue(":least", 0);
        QVERIFY(db.exec(prepared));
        server.stop();

        QStringList unexplained;
        const auto check = [&](const char *what, bool done) {
            if (done)
                unexplained.append(QString("%1 succeeded").arg(what));
            else if (db.outage() != Database::Outage::Unreachable ||
                     !db.errorString().startsWith("به کارگزار"))
                unexplained.append(QString("%1: %2").arg(what, db.errorString()));
        };
        check("statement", db.exec(prepared));
        check("transaction", db.begin());
        check("statement again", db.exec(QStringLiteral("SELECT 1")));
        check("commit", db.commit());
        QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join("; ")));
    }

    // An entry the archive refuses for what it holds, and one that cannot be read back, wait
    // before good ones: they are set aside with their reasons, kept, and the good ones are
    // filed. Set aside, an entry is not tried again until its file is saved again.
    void refusedEntryIsSetAside_data() { TestSupport::BothEngines::addEngines(); }
    void refusedEntryIsSetAside()
    {
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database archiveDb;
        QVERIFY2(archiveDb.open(url), qPrintable(archiveDb.errorString()));
        QVERIFY2(refuseOneCustomer(archiveDb), qPrintable(archiveDb.errorString()));
        Archive archive(archiveDb);

        Database queueDb;
        QVERIFY2(
            queueDb.open("sqlite:" + m_folder.filePath(QString("queue-%1.sqlite").arg(m_engines.next()))),
            qPrintable(queueDb.errorString()));
        FilingQueue queue(queueDb);
        QVERIFY(queue.add(entry("/q/refused.KVT", "رد")));
        QSqlQuery garbled = queueDb.query();
        QVERIFY(garbled.exec("INSERT INTO filing_queue (file_path, entry, queued_at)"
                             " VALUES ('/q/garbled.KVT', '{\"path\": 1', '')"));
        QVERIFY(queue.add(entry("/q/1.KVT", "الف")));
        QVERIFY(queue.add(entry("/q/2.KVT", "ب")));

        FilingQueue::Flushed flushed = queue.flushInto(archive);
        QVERIFY2(flushed.error.isEmpty(), qPrintable(flushed.error));
        QCOMPARE(flushed.filed, 2);
        QVERIFY(flushed.complete);
        QCOMPARE(pathsOf(flushed.setAside), (QStringList{"/q/refused.KVT", "/q/garbled.KVT"}));
        QVERIFY2(flushed.setAside.at(0).reason.startsWith(
                     "صورتحساب با قاعده‌های پایگاه داده سازگار نیست"),
                 qPrintable(flushed.setAside.at(0).reason));
        QCOMPARE(flushed.setAside.at(1).reason, QString("نوشته نوبت بایگانی خوانده نشد"));
        QCOMPARE(filedPaths(archive), (QStringList{"/q/1.KVT", "/q/2.KVT"}));
        QCOMPARE(queue.count(), std::optional<qint64>(0));
        QCOMPARE(pathsOf(queue.setAside().value()), (QStringList{"/q/refused.KVT", "/q/garbled.KVT"}));

        // Not tried again by itself.
        flushed = queue.flushInto(archive);
        QCOMPARE(flushed.filed, 0);
        QVERIFY(flushed.setAside.isEmpty());
        QVERIFY(flushed.complete);

        // Saved again with what the archive takes: it waits again and is filed.
        QVERIFY(queue.add(entry("/q/refused.KVT", "رضا")));
        QCOMPARE(queue.count(), std::optional<qint64>(1));
        flushed = queue.flushInto(archive);
        QCOMPARE(flushed.filed, 1);
        QCOMPARE(filedPaths(archive), (QStringList{"/q/1.KVT", "/q/2.KVT", "/q/refused.KVT"}));
        QCOMPARE(pathsOf(queue.setAside().value()), QStringList{"/q/garbled.KVT"});
    }
};

QTEST_GUILESS_MAIN(TestArchiveFaults)
#include "tst_archivefaults.moc"
