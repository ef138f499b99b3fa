#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/FilingQueue.h"
#include "support/BothEngines.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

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

QStringList pathsOf(const QList<FilingQueue::SetAside> &entries)
{
    QStringList paths;
    for (const FilingQueue::SetAside &entry : entries)
        paths.append(entry.path);
    return paths;
}

} // namespace

// The queue of entries waiting for the archive, filed into it on both engines.
class TestFilingQueue : public QObject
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

QTEST_GUILESS_MAIN(TestFilingQueue)
#include "tst_filingqueue.moc"
