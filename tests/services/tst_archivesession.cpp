#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceFile.h"
#include "services/ArchiveSession.h"
#include "support/BothEngines.h"
#include "support/RecordingMessages.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The archive's session without a window: filing on both engines, the queue that keeps the
// entries while the server is away, and what the user is told.

namespace {

InvoiceContent invoice(const QString &number, const QString &customer)
{
    InvoiceContent content;
    content.number = number;
    content.date = "1405/09/21";
    content.customerName = customer;
    content.discount = "0";
    content.costs = "0";
    content.items.append({"قلم", "3", "1500", "", ""});
    return content;
}

} // namespace

class TestArchiveSession : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"session"};
    int m_count = 0;

    // The entry a save of this invoice at a new path files.
    ArchiveEntry saved(const QString &number, const QString &customer)
    {
        const InvoiceContent content = invoice(number, customer);
        const QString path = m_folder.filePath(QString("%1-%2.KVT").arg(number).arg(++m_count));
        QString reason;
        if (!InvoiceFile::saveToFile(path, content, &reason))
            qWarning("%s", qPrintable(reason));
        InvoiceDocument document;
        document.load(content, 3, true);
        document.recalculate();
        return ArchiveSession::entryFor(document, path, Archive::checksumOf(InvoiceFile::encode(content)));
    }

    QString queueUrl() { return "sqlite:" + m_folder.filePath(QString("queue-%1.sqlite").arg(++m_count)); }

    static int filed(const QString &url)
    {
        Database db;
        if (!db.open(url))
            return -1;
        Archive archive(db);
        const auto found = archive.search({});
        return found ? int(found->size()) : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }
    void cleanupTestCase() { m_engines.stop(); }

    // Filed at once in the embedded archive, through the queue and the filing thread on a
    // server; a file saved again keeps one entry.
    void savesAreFiled_data() { TestSupport::BothEngines::addEngines(); }
    void savesAreFiled()
    {
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        RecordingMessages messages;
        {
            ArchiveSession session(&messages);
            session.setUrl(url);
            session.setQueueUrl(queueUrl());
            ArchiveEntry entry = saved("1", "مهسا");
            QVERIFY(session.file(entry));
            QVERIFY(session.file(saved("2", "نیما")));
            entry.content.customerName = "مهسا یکتا";
            QVERIFY(session.file(entry));
            QTRY_COMPARE(session.waiting(), std::optional<qint64>(0));
            QTRY_COMPARE(filed(url), 2);
            Archive *archive = session.archive();
            QVERIFY(archive);
            QCOMPARE(archive->search({})->size(), 2);
        }
        QCOMPARE(messages.errors, QStringList());
        QCOMPARE(messages.informations, QStringList());
    }

    // The server goes away: saves wait in the queue, the user is told once, and what waited
    // is filed once the server is reached again.
    void serverAwayQueuesTheEntries()
    {
        TestSupport::PostgresServer &server = m_engines.server();
        QVERIFY2(server.isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY2(server.createDatabase("away"), qPrintable(server.errorString()));
        const QString url = server.url("away");
        RecordingMessages messages;
        ArchiveSession session(&messages);
        session.setUrl(url);
        session.setQueueUrl(queueUrl());
        QVERIFY(session.connect());

        server.stop();
        QVERIFY(session.file(saved("1", "الف")));
        QVERIFY(session.file(saved("2", "ب")));
        QTRY_COMPARE(messages.informations.size(), 1);
        QVERIFY2(messages.informations.first().startsWith("بایگانی در دسترس نیست: "),
                 qPrintable(messages.informations.first()));
        QVERIFY2(messages.informations.first().contains("در نوبت ماند"),
                 qPrintable(messages.informations.first()));
        QTRY_COMPARE(session.waiting(), std::optional<qint64>(2));

        QVERIFY2(server.restart(), qPrintable(server.errorString()));
        QVERIFY(session.connect());
        QTRY_COMPARE(session.waiting(), std::optional<qint64>(0));
        QCOMPARE(filed(url), 2);
        QCOMPARE(messages.informations.size(), 1);
        QCOMPARE(messages.errors, QStringList());
    }

    // Not even the embedded database can keep the entry: it waits in memory, the user is told
    // what closing the program would mean, and it is filed when the server is back.
    void nowhereToQueue()
    {
        TestSupport::PostgresServer &server = m_engines.server();
        QVERIFY2(server.isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY2(server.createDatabase("held"), qPrintable(server.errorString()));
        const QString url = server.url("held");
        RecordingMessages messages;
        ArchiveSession session(&messages);
        session.setUrl(url);
        session.setQueueUrl("sqlite:/proc/no-such-folder/queue.sqlite");

        server.stop();
        QVERIFY(!session.file(saved("8", "ژاله")));
        QTRY_COMPARE(messages.informations.size(), 1);
        QVERIFY2(messages.informations.first().contains("در حافظه می‌ماند"),
                 qPrintable(messages.informations.first()));

        QVERIFY2(server.restart(), qPrintable(server.errorString()));
        QVERIFY(session.connect());
        QTRY_COMPARE(filed(url), 1);
    }

    // Why the archive cannot be opened, with the server's own words under it.
    void openingTellsWhy()
    {
        TestSupport::PostgresServer &server = m_engines.server();
        QVERIFY2(server.isRunning(), qPrintable(m_engines.serverError()));
        RecordingMessages messages;
        ArchiveSession session(&messages);
        session.setUrl(server.url("no_such_shop"));
        session.setQueueUrl(queueUrl());
        QVERIFY(!session.archive());
        QCOMPARE(messages.errors.size(), 1);
        const QStringList lines = messages.errors.first().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(
            lines.at(0),
            "بایگانی باز نشد: پایگاه داده‌ای به این نام روی کارگزار نیست.");
        QVERIFY2(lines.at(1).startsWith("پیام کارگزار: ") && lines.at(1).contains("no_such_shop"),
                 qPrintable(lines.at(1)));
        // Asked quietly, nothing more is said.
        QVERIFY(!session.connect());
        QCOMPARE(messages.errors.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestArchiveSession)
#include "tst_archivesession.moc"
