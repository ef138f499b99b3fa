#include "app/TfrmTolvexMain.h"
#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/FilingQueue.h"
#include "invoice/InvoiceFile.h"
#include "services/ArchiveSession.h"
#include "support/BothEngines.h"
#include "support/MainWindowOptions.h"
#include "support/PrintDialog.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/TKVCalendarEdit.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <thread>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes sent to the server on 127.0.0.1:port that it has not read: a statement waiting at a
// server that hangs.
qint64 unreadAtServer(int port)
{
    QFile tcp("/proc/net/tcp");
    if (!tcp.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    qint64 unread = 0;
    for (const QByteArray &line : tcp.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local remote state tx_queue:rx_queue; 01 is an established connection.
        if (fields.size() > 4 && fields.at(1) == local && fields.at(3) == "01")
            unread += fields.at(4).split(':').value(1).toLongLong(nullptr, 16);
    }
    return unread;
}

// The test server hung as a stopped process hangs: every process of it stopped (SIGSTOP)
// while the kernel still takes what is sent to it, so that no timeout of the client fires.
// Woken (SIGCONT) by resume, when the object goes, or by a watchdog after half a minute, so
// that a test that blocks on it fails instead of hanging for ever.
class HungServer
{
public:
    explicit HungServer(TestSupport::PostgresServer &server) : m_server(server)
    {
        m_stopped = m_server.signalAll(SIGSTOP);
        m_watchdog = std::thread([this] {
            {
                std::unique_lock lock(m_mutex);
                m_woken.wait_for(lock, std::chrono::seconds(30), [this] { return m_resumed.load(); });
            }
            resume();
        });
    }
    ~HungServer()
    {
        resume();
        m_watchdog.join();
    }

    bool stopped() const { return m_stopped; }
    // Still stopped: neither the test nor the watchdog has woken it.
    bool hanging() const { return !m_resumed; }

    void resume()
    {
        bool first = false;
        {
            const std::lock_guard lock(m_mutex);
            first = !m_resumed.exchange(true);
        }
        if (first && m_stopped)
            m_server.signalAll(SIGCONT);
        m_woken.notify_all();
    }

private:
    TestSupport::PostgresServer &m_server;
    bool m_stopped = false;
    std::atomic<bool> m_resumed{false};
    std::mutex m_mutex;
    std::condition_variable m_woken;
    std::thread m_watchdog;
};

} // namespace

// Every save, print and export of an invoice files it in the archive; an archive out of reach
// keeps the entries in a queue until it is back.
class TestArchiveFiling : public QObject
{
    Q_OBJECT

private:
    void addEngines() { TestSupport::BothEngines::addEngines(); }

    QString freshUrl(QString *error) { return m_engines.freshUrl(error); }

    std::unique_ptr<TfrmTolvexMain> window(const QString &url, const QString &queueUrl = {})
    {
        TfrmTolvexMain::Options options = TestSupport::options();
        options.databaseUrl = url;
        if (!queueUrl.isEmpty())
            options.queueUrl = queueUrl;
        auto result = std::make_unique<TfrmTolvexMain>(&m_messages, options);
        result->show();
        return result;
    }

    void fill(TfrmTolvexMain &main, const QString &number, const QString &customer)
    {
        main.findChild<QLineEdit *>("edtNumber")->setText(number);
        main.findChild<TKVCalendarEdit *>("edtDate")->SetDate("1405/09/21");
        main.findChild<QLineEdit *>("edtCustName")->setText(customer);
        QList<InvoiceItem> items(2);
        items[0].cells = {"قلم", "3", "1500", "", ""};
        items[1].cells = {"دفتر", "2", "250", "", ""};
        main.document()->items()->setItems(items);
        main.CalcAll();
    }

    bool save(TfrmTolvexMain &main, const QString &name)
    {
        m_messages.saveAnswers.append(m_folder.filePath(name));
        return main.SaveTolvex(true);
    }

    // How many entries the archive holds for the file.
    qint64 entriesOf(const QString &url, const QString &path)
    {
        Database db;
        if (!db.open(url))
            return -1;
        QSqlQuery select = db.query();
        select.prepare("SELECT COUNT(*) FROM invoices WHERE file_path = ?");
        select.addBindValue(path);
        return select.exec() && select.next() ? select.value(0).toLongLong() : -1;
    }

    // Number, customer, checksum and final amount of every entry, by path.
    QMap<QString, QStringList> entries(const QString &url)
    {
        Database db;
        if (!db.open(url))
            return {{"error", {db.errorString()}}};
        QMap<QString, QStringList> result;
        QSqlQuery select = db.query();
        select.exec("SELECT file_path, number, customer, checksum, final_amount FROM invoices");
        while (select.next())
            result.insert(select.value(0).toString(),
                          {select.value(1).toString(), select.value(2).toString(), select.value(3).toString(),
                           select.value(4).toString()});
        return result;
    }

    RecordingMessages m_messages;
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"filing"};
    TestSupport::PostgresServer m_tlsServer; // started by the first test that needs it

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepare();
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }

    void cleanupTestCase()
    {
        m_engines.stop();
        m_tlsServer.stop();
    }

    void init() { m_messages = RecordingMessages(); }

    void savesAreFiled_data() { addEngines(); }
    void savesAreFiled()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        auto main = window(url);
        fill(*main, "41", "سارا");
        const QString name = QString("saved-%1.KVT").arg(m_engines.count());
        const QString path = m_folder.filePath(name);
        QVERIFY(save(*main, name));
        // To a server, filed by the filing thread a moment after.
        QTRY_COMPARE(entries(url).keys(), QStringList{path});
        QMap<QString, QStringList> filed = entries(url);
        // The entry knows the file by the bytes it holds.
        QCOMPARE(filed.value(path).at(2), Archive::checksumOf(fileBytes(path)));
        QCOMPARE(filed.value(path).mid(0, 2), (QStringList{"41", "سارا"}));
        QCOMPARE(filed.value(path).at(3), QString::number(5000LL * 10000));

        // Saved again: the same entry, brought up to date.
        main->findChild<QLineEdit *>("edtCustName")->setText("سارا احمدی");
        QVERIFY(main->SaveTolvex(false));
        QTRY_COMPARE(entries(url).value(path).value(1), QString("سارا احمدی"));
        filed = entries(url);
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed.value(path).at(1), QString("سارا احمدی"));
        QCOMPARE(filed.value(path).at(2), Archive::checksumOf(fileBytes(path)));

        // Saved under another name unchanged: still the one invoice, at its first path.
        QVERIFY(save(*main, "copy-" + name));
        // To a server the filing thread files it a moment after: wait until nothing waits.
        QTRY_COMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));
        QCOMPARE(entries(url).keys(), QStringList{path});
        QVERIFY(m_messages.errors.isEmpty());
        QVERIFY(m_messages.informations.isEmpty());
        main->document()->setModified(false);
    }

    // Save As through the ribbon's command, the file dialog answered: an unchanged invoice under
    // a second name stays one entry and one sale; an edited copy is an invoice of its own, and
    // saving a number the year already has is told.
    void saveAsKeepsOneEntryPerInvoice_data() { addEngines(); }
    void saveAsKeepsOneEntryPerInvoice()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        auto main = window(url);
        fill(*main, "77", "پریا");
        const QString path = m_folder.filePath(QString("first-%1.KVT").arg(m_engines.count()));
        const QString copy = m_folder.filePath(QString("second-%1.KVT").arg(m_engines.count()));
        m_messages.saveAnswers.append(path);
        main->action("acSaveAs")->trigger();
        m_messages.saveAnswers.append(copy);
        main->action("acSaveAs")->trigger();
        QVERIFY(QFile::exists(copy));
        // To a server the filing thread files it a moment after: wait until nothing waits.
        QTRY_COMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));
        QCOMPARE(entries(url).keys(), QStringList{path});
        QVERIFY2(m_messages.informations.isEmpty(), qPrintable(m_messages.informations.join('\n')));
        {
            Database db;
            QVERIFY2(db.open(url), qPrintable(db.errorString()));
            Archive archive(db);
            QCOMPARE(archive.sales("1405/09/21", "1405/09/21", SalesPeriod::Day),
                     std::optional(QList<SalesLine>{{"1405/09/21", 1, 5000}}));
        }

        // The copy edited and saved: an invoice of its own, saved, and the user told that 77 is
        // the first file's number in 1405 too.
        main->findChild<QLineEdit *>("edtCustName")->setText("پریا نوری");
        QVERIFY(m_messages.informations.isEmpty());
        main->action("acSave")->trigger();
        QVERIFY(!main->document()->isModified());
        // Asked of the filing thread for a server, so told a moment after the save.
        QTRY_COMPARE(m_messages.informations.size(), 1);
        const QString told = m_messages.informations.first();
        QVERIFY2(told.contains("«77»") && told.contains("1405") && told.contains("first-"), qPrintable(told));
        QVERIFY(m_messages.questions.isEmpty());
        QTRY_COMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));
        QCOMPARE(entries(url).keys(), (QStringList{path, copy}));
        QCOMPARE(entries(url).value(copy).at(1), QString("پریا نوری"));
        QVERIFY(m_messages.errors.isEmpty());
    }

    void exportsAreFiled_data() { addEngines(); }
    void exportsAreFiled()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        auto main = window(url);
        fill(*main, "42", "نیما");

        // Never saved: nothing to find it by, so nothing is filed.
        m_messages.saveAnswers.append(m_folder.filePath("unsaved.pdf"));
        main->action("actPDF")->trigger();
        QVERIFY(QFile::exists(m_folder.filePath("unsaved.pdf")));
        QVERIFY(entries(url).isEmpty());

        const QString path = m_folder.filePath(QString("export-%1.KVT").arg(m_engines.count()));
        QVERIFY(save(*main, QFileInfo(path).fileName()));
        const QString savedSum = Archive::checksumOf(fileBytes(path));
        // Exported with an edit not saved: filed as exported, and known to differ from the file.
        main->findChild<QLineEdit *>("edtCustName")->setText("نیما رضایی");
        m_messages.saveAnswers.append(m_folder.filePath("edited.pdf"));
        main->action("actPDF")->trigger();
        QVERIFY(QFile::exists(m_folder.filePath("edited.pdf")));
        QTRY_COMPARE(entries(url).value(path).value(1), QString("نیما رضایی"));
        const QMap<QString, QStringList> filed = entries(url);
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed.value(path).at(1), QString("نیما رضایی"));
        QVERIFY(filed.value(path).at(2) != savedSum);
        QCOMPARE(fileBytes(path).isEmpty(), false);
        QVERIFY(m_messages.errors.isEmpty());
        main->document()->setModified(false);
    }

    // Printed through the print dialog, as a user prints: filed with the bytes of the file it
    // came from, so that opening it from the archive later finds the file unchanged.
    void printsAreFiled()
    {
        const QString url = "sqlite:" + m_folder.filePath("printed.sqlite");
        auto main = window(url);
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        fill(*main, "43", "رها");
        QVERIFY(save(*main, "printed.KVT"));
        const QString path = m_folder.filePath("printed.KVT");
        // The entry of the save is replaced by that of the print: seen by its filing time.
        Database db;
        QVERIFY(db.open(url));
        QSqlQuery reset = db.query();
        QVERIFY(reset.exec("UPDATE invoices SET filed_at = '2000-01-01T00:00:00.000Z'"));
        db.close();
        const QString printed = TestSupport::printWithCtrlP(main.get(), m_folder.filePath("printed.pdf"));
        QVERIFY(!printed.isEmpty());
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
        QVERIFY(QFile::exists(printed));
        QVERIFY(db.open(url));
        QSqlQuery select = db.query();
        QVERIFY(select.exec("SELECT file_path, checksum, filed_at FROM invoices"));
        QVERIFY(select.next());
        QCOMPARE(select.value(0).toString(), path);
        QCOMPARE(select.value(1).toString(), Archive::checksumOf(fileBytes(path)));
        QVERIFY(select.value(2).toString() > QString("2000-01-01T00:00:00.000Z"));
        QVERIFY(!select.next());
    }

    // The server goes away: saves still land on disk, the user hears of it once, and the
    // entries are filed when it is back, even by a later run of the program.
    void serverAwayQueuesTheEntries()
    {
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY(m_engines.server().createDatabase("away"));
        const QString url = m_engines.server().url("away");
        const QString queue = "sqlite:" + m_folder.filePath("away-queue.sqlite");
        {
            auto main = window(url, queue);
            fill(*main, "1", "الف");
            QVERIFY(save(*main, "away-1.KVT"));
            QTRY_COMPARE(entries(url).size(), 1);

            m_engines.server().stop();
            fill(*main, "2", "ب");
            QVERIFY(save(*main, "away-2.KVT"));
            fill(*main, "3", "پ");
            QVERIFY(save(*main, "away-3.KVT"));
            // Saved again while away: still one entry waiting for that file.
            main->findChild<QLineEdit *>("edtCustName")->setText("پ ت");
            QVERIFY(main->SaveTolvex(false));
            for (const char *name : {"away-1.KVT", "away-2.KVT", "away-3.KVT"})
                QVERIFY(QFile::exists(m_folder.filePath(name)));
            QTRY_COMPARE(m_messages.informations.size(), 1);
            QVERIFY(m_messages.informations.first().startsWith("بایگانی در دسترس نیست"));
            QVERIFY(m_messages.errors.isEmpty());
            QCOMPARE(main->archiveSession()->waiting(), std::optional<qint64>(2));
            main->document()->setModified(false);
        }

        QVERIFY2(m_engines.server().restart(), qPrintable(m_engines.server().errorString()));
        auto later = window(url, queue);
        // Filed as the program starts, before any save.
        QTRY_COMPARE(entries(url).size(), 3);
        QTRY_COMPARE(later->archiveSession()->waiting(), std::optional<qint64>(0));
        fill(*later, "4", "ت");
        QVERIFY(save(*later, "away-4.KVT"));
        QTRY_COMPARE(entries(url).size(), 4);
        const QMap<QString, QStringList> filed = entries(url);
        QCOMPARE(filed.value(m_folder.filePath("away-3.KVT")).at(1), QString("پ ت"));
        QCOMPARE(filed.value(m_folder.filePath("away-3.KVT")).at(2),
                 Archive::checksumOf(fileBytes(m_folder.filePath("away-3.KVT"))));
        QTRY_COMPARE(later->archiveSession()->waiting(), std::optional<qint64>(0));
        QCOMPARE(m_messages.informations.size(), 1);

        // Away once more: told once more.
        m_engines.server().stop();
        QVERIFY(later->SaveTolvex(false));
        QTRY_COMPARE(m_messages.informations.size(), 2);
        QVERIFY2(m_engines.server().restart(), qPrintable(m_engines.server().errorString()));
        later->document()->setModified(false);
    }

    // Neither the server nor the embedded database can take the entry: it waits in memory,
    // the user is told so, and it is filed once the server is back.
    void nowhereToQueue()
    {
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY(m_engines.server().createDatabase("held"));
        const QString url = m_engines.server().url("held");
        auto main = window(url, "sqlite:/proc/no-such-folder/queue.sqlite");
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        m_engines.server().stop();
        fill(*main, "8", "ژاله");
        QVERIFY(save(*main, "held.KVT"));
        QTRY_COMPARE(m_messages.informations.size(), 1);
        QVERIFY2(m_messages.informations.first().contains("در حافظه می‌ماند"),
                 qPrintable(m_messages.informations.first()));
        QVERIFY2(m_engines.server().restart(), qPrintable(m_engines.server().errorString()));
        // The user tries the connection from the settings tab: what waited is filed.
        main->action("actDatabase")->trigger();
        QTest::mouseClick(main->findChild<QPushButton *>("btnDbConnect"), Qt::LeftButton);
        QCOMPARE(m_messages.errors, QStringList());
        QTRY_COMPARE(entries(url).keys(), QStringList{m_folder.filePath("held.KVT")});
        main->findChild<QDialog *>("dlgDatabase")->close();
        main->document()->setModified(false);
    }

    // A server that hangs (every process of it stopped, its connections still taken by the
    // kernel): Save returns and is told at once, typing goes on while the server hangs, and
    // the entry reaches the server once, when it wakes.
    void saveWhileTheServerHangs()
    {
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY(m_engines.server().createDatabase("hung"));
        const QString url = m_engines.server().url("hung");
        auto main = window(url, "sqlite:" + m_folder.filePath("hung-queue.sqlite"));
        fill(*main, "1", "الف");
        QVERIFY(save(*main, "hung-1.KVT"));
        QTRY_COMPARE(entries(url).size(), 1);
        const QString path = m_folder.filePath("hung-2.KVT");
        auto *customer = main->findChild<QLineEdit *>("edtCustName");
        {
            HungServer hung(m_engines.server());
            QVERIFY(hung.stopped());
            int ticks = 0;
            QTimer ticker;
            connect(&ticker, &QTimer::timeout, this, [&] { ticks += hung.hanging() ? 1 : 0; });
            ticker.start(10);
            fill(*main, "2", "ب");
            QVERIFY(save(*main, "hung-2.KVT"));
            QVERIFY(QFile::exists(path));
            QCOMPARE(main->windowTitle(), QString("تولوکس  - ") + path);
            QCOMPARE(main->statusPanel(TfrmTolvexMain::kSavedPanel)->text(), QString("ذخیره شد"));
            // The entry waits at the server, and the window goes on meanwhile.
            QTRY_VERIFY(unreadAtServer(m_engines.server().port()) > 0);
            QTRY_VERIFY(ticks >= 5);
            customer->setFocus();
            TestSupport::typeText(customer, " و پ");
            QVERIFY(hung.hanging());
            QCOMPARE(customer->text(), QString("ب و پ"));
            QVERIFY(main->statusPanel(TfrmTolvexMain::kSavedPanel)->text().isEmpty());
            QCOMPARE(main->archiveSession()->waiting(), std::optional<qint64>(1));
        }
        QTRY_COMPARE(entries(url).value(path).value(1), QString("ب"));
        QCOMPARE(entriesOf(url, path), 1);
        QTRY_COMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));
        QCOMPARE(entries(url).size(), 2);
        QCOMPARE(m_messages.errors, QStringList());
        QCOMPARE(m_messages.informations, QStringList());
        main->document()->setModified(false);
    }

    // Closed while filing waits on a server that hangs: the program ends all the same, and
    // the entry waits in the queue for the next start, which files it once.
    void closingWhileTheServerHangs()
    {
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY(m_engines.server().createDatabase("closing"));
        const QString url = m_engines.server().url("closing");
        const QString queue = "sqlite:" + m_folder.filePath("closing-queue.sqlite");
        const QString path = m_folder.filePath("closing-2.KVT");
        {
            auto main = window(url, queue);
            fill(*main, "1", "الف");
            QVERIFY(save(*main, "closing-1.KVT"));
            QTRY_COMPARE(entries(url).size(), 1);
            HungServer hung(m_engines.server());
            QVERIFY(hung.stopped());
            fill(*main, "2", "ب");
            QVERIFY(save(*main, "closing-2.KVT"));
            QTRY_VERIFY(unreadAtServer(m_engines.server().port()) > 0);
            main->document()->setModified(false);
            // Given up cleanly: the filing thread ends, not left behind.
            QTest::failOnWarning(QRegularExpression("filing thread did not stop"));
            main.reset();
            QVERIFY(hung.hanging());
            Database local;
            QVERIFY2(local.open(queue), qPrintable(local.errorString()));
            QCOMPARE(FilingQueue(local).count(), std::optional<qint64>(1));
        }
        auto later = window(url, queue);
        QTRY_COMPARE(entries(url).size(), 2);
        QCOMPARE(entries(url).value(path).value(0), QString("2"));
        QCOMPARE(entriesOf(url, path), 1);
        QTRY_COMPARE(later->archiveSession()->waiting(), std::optional<qint64>(0));
        QCOMPARE(m_messages.errors, QStringList());
    }

    // The server is killed while entries wait on it: they stay queued, the user is told once,
    // and once it is back every entry is filed once.
    void serverKilledWhileFiling()
    {
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY(m_engines.server().createDatabase("killed"));
        const QString url = m_engines.server().url("killed");
        auto main = window(url, "sqlite:" + m_folder.filePath("killed-queue.sqlite"));
        fill(*main, "1", "الف");
        QVERIFY(save(*main, "killed-1.KVT"));
        QTRY_COMPARE(entries(url).size(), 1);
        {
            HungServer hung(m_engines.server());
            QVERIFY(hung.stopped());
            for (const char *number : {"2", "3", "4"}) {
                fill(*main, number, "ب");
                QVERIFY(save(*main, QString("killed-%1.KVT").arg(number)));
            }
            QTRY_VERIFY(unreadAtServer(m_engines.server().port()) > 0);
            m_engines.server().killAll();
        }
        QTRY_COMPARE(m_messages.informations.size(), 1);
        QVERIFY(m_messages.informations.first().startsWith("بایگانی در دسترس نیست"));
        QCOMPARE(main->archiveSession()->waiting(), std::optional<qint64>(3));
        QVERIFY2(m_engines.server().restart(), qPrintable(m_engines.server().errorString()));
        fill(*main, "5", "پ");
        QVERIFY(save(*main, "killed-5.KVT"));
        QTRY_COMPARE(entries(url).size(), 5);
        for (int number = 1; number <= 5; ++number) {
            const QString path = m_folder.filePath(QString("killed-%1.KVT").arg(number));
            QCOMPARE(entries(url).value(path).value(0), QString::number(number));
            QCOMPARE(entriesOf(url, path), 1);
        }
        QTRY_COMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));
        QCOMPARE(m_messages.informations.size(), 1);
        main->document()->setModified(false);
    }

    // The server refuses an entry for what it holds, waiting before others: the user is told
    // which, it is kept aside, and the others are filed. Saved again, it is filed.
    void refusedEntryIsSetAside()
    {
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY(m_engines.server().createDatabase("refusing"));
        const QString url = m_engines.server().url("refusing");
        {
            Database db;
            QVERIFY2(db.open(url), qPrintable(db.errorString()));
            QVERIFY(db.exec("ALTER TABLE invoices ADD CONSTRAINT refused_customer CHECK (customer <> 'رد')"));
        }
        auto main = window(url, "sqlite:" + m_folder.filePath("refusing-queue.sqlite"));
        m_engines.server().stop();
        const QString refused = m_folder.filePath("refusing-1.KVT");
        fill(*main, "1", "رد");
        QVERIFY(save(*main, "refusing-1.KVT"));
        fill(*main, "2", "الف");
        QVERIFY(save(*main, "refusing-2.KVT"));
        fill(*main, "3", "ب");
        QVERIFY(save(*main, "refusing-3.KVT"));
        QTRY_COMPARE(m_messages.informations.size(), 1);
        QVERIFY2(m_engines.server().restart(), qPrintable(m_engines.server().errorString()));
        QVERIFY(main->archiveSession()->connect());

        QTRY_COMPARE(entries(url).keys(),
                     (QStringList{m_folder.filePath("refusing-2.KVT"), m_folder.filePath("refusing-3.KVT")}));
        QTRY_COMPARE(m_messages.informations.size(), 2);
        const QString told = m_messages.informations.last();
        QVERIFY2(told.startsWith("بایگانی صورتحساب «") && told.contains("refusing-1.KVT") &&
                     told.contains("کنار گذاشته شد"),
                 qPrintable(told));
        QCOMPARE(main->archiveSession()->setAside(), std::optional<qint64>(1));
        QTRY_COMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));

        m_messages.openAnswers.append(refused);
        main->OpenTolvex({});
        main->findChild<QLineEdit *>("edtCustName")->setText("رضا");
        QVERIFY(main->SaveTolvex(false));
        QTRY_COMPARE(entries(url).value(refused).value(1), QString("رضا"));
        QCOMPARE(main->archiveSession()->setAside(), std::optional<qint64>(0));
        QCOMPARE(m_messages.errors, QStringList());
        main->document()->setModified(false);
    }

    // The server named on the settings tab, kept in options.ini without any password.
    void serverChosenOnTheSettingsTab()
    {
        QVERIFY2(m_engines.server().isRunning(), qPrintable(m_engines.serverError()));
        QVERIFY(m_engines.server().createDatabase("chosen"));
        const QString settings = TestSupport::freshSettingsPath();
        TfrmTolvexMain::Options options = TestSupport::options({}, false, settings);
        options.databaseUrl.clear();
        {
            TfrmTolvexMain main(&m_messages, options);
            main.show();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            main.action("actDatabase")->trigger();
            auto *dialog = main.findChild<QDialog *>("dlgDatabase");
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            auto *kind = main.findChild<QComboBox *>("cmbDatabase");
            QVERIFY(!main.findChild<QLineEdit *>("edtDbHost")->isEnabled());
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Down);
            QCOMPARE(kind->currentIndex(), 1);
            const auto type = [&](const char *name, const QString &text) {
                auto *field = main.findChild<QWidget *>(name);
                QVERIFY(field->isEnabled());
                field->setFocus();
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, text);
                QTest::keyClick(field, Qt::Key_Tab);
            };
            type("edtDbHost", "127.0.0.1");
            type("spnDbPort", QString::number(m_engines.server().port()));
            type("edtDbName", "chosen");
            type("edtDbUser", TestSupport::PostgresServer::user());
            QTest::mouseClick(dialog->findChild<QPushButton *>("btnDbConnect"), Qt::LeftButton);
            QCOMPARE(m_messages.errors, QStringList());
            QCOMPARE(m_messages.informations, QStringList{"اتصال به بایگانی برقرار است."});

            fill(main, "77", "نگار");
            QVERIFY(save(main, "chosen.KVT"));
            QTRY_COMPARE(entries(m_engines.server().url("chosen")).keys(),
                         QStringList{m_folder.filePath("chosen.KVT")});
            main.document()->setModified(false);
        }
        QFile ini(settings);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY2(text.contains("[Archive]"), text.constData());
        QVERIFY(text.contains("edtDbHost.Text=127.0.0.1"));
        QVERIFY(!text.toLower().contains("password"));

        // The next run files into the same server; a wrong port is told with its reason.
        TfrmTolvexMain again(&m_messages, options);
        QCOMPARE(again.archiveSession()->url(), QString("postgresql://%1@127.0.0.1:%2/chosen")
                                                    .arg(TestSupport::PostgresServer::user())
                                                    .arg(m_engines.server().port()));
        auto *port = again.findChild<QSpinBox *>("spnDbPort");
        port->setValue(TestSupport::freeLocalPort());
        Q_EMIT port->editingFinished();
        m_messages.errors.clear();
        again.show();
        again.action("actDatabase")->trigger();
        QTest::mouseClick(again.findChild<QPushButton *>("btnDbConnect"), Qt::LeftButton);
        QCOMPARE(m_messages.errors.size(), 1);
        QVERIFY(m_messages.errors.first().startsWith("بایگانی باز نشد: "));
    }

    // The connection options typed on the settings tab reach the server as typed, are kept in
    // options.ini by their controls' names and come back at the next start.
    void connectionOptionsOnTheSettingsTab_data()
    {
        QTest::addColumn<bool>("shopsAuthority"); // else another authority's certificate
        QTest::addColumn<QString>("applicationName");
        QTest::addColumn<QString>("error"); // empty: connected, encrypted
        QTest::newRow("verify-full with the shop's authority") << true << "counter-2"
                                                               << "";
        QTest::newRow("verify-full with another authority")
            << false << "counter-3"
            << "بایگانی باز نشد: گواهی کارگزار پایگاه داده با گواهی ریشه (sslrootcert) تأیید نشد؛ اتصال برقرار "
               "نشد.";
        QTest::newRow("application name in Persian")
            << true << "صندوق ۲"
            << "بایگانی باز نشد: مقدار «صندوق ۲» برای application_name درست نیست؛ تنها حرف‌ها، رقم‌ها و "
               "نشانه‌های لاتین، تا ۶۳ نویسه.";
    }
    void connectionOptionsOnTheSettingsTab()
    {
        QFETCH(bool, shopsAuthority);
        QFETCH(QString, applicationName);
        QFETCH(QString, error);
        if (!m_tlsServer.isRunning()) {
            QVERIFY2(m_tlsServer.start(TestSupport::PostgresServer::Encryption::On),
                     qPrintable(m_tlsServer.errorString()));
            QVERIFY2(m_tlsServer.createDatabase("counters"), qPrintable(m_tlsServer.errorString()));
        }
        // The shop's in a folder whose name the URL must encode and libpq must get quoted.
        QString authority = m_tlsServer.otherCaCertificate();
        if (shopsAuthority) {
            const QString folder = m_folder.filePath("certificates a b'c\\d&e%41#f");
            QVERIFY(QDir().mkpath(folder));
            authority = folder + "/root.crt";
            QFile::remove(authority);
            QVERIFY(QFile::copy(m_tlsServer.caCertificate(), authority));
        }
        const QString settings = TestSupport::freshSettingsPath();
        TfrmTolvexMain::Options options = TestSupport::options({}, false, settings);
        options.databaseUrl.clear();
        const auto tryConnection = [this](TfrmTolvexMain &main) {
            main.action("actDatabase")->trigger();
            QTest::mouseClick(main.findChild<QPushButton *>("btnDbConnect"), Qt::LeftButton);
        };
        {
            TfrmTolvexMain main(&m_messages, options);
            main.show();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            main.action("actDatabase")->trigger();
            auto *dialog = main.findChild<QDialog *>("dlgDatabase");
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            auto *sslMode = main.findChild<QComboBox *>("cmbDbSslMode");
            QVERIFY(!sslMode->isEnabled());
            auto *kind = main.findChild<QComboBox *>("cmbDatabase");
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Down);
            const auto type = [&](const char *name, const QString &text) {
                auto *field = main.findChild<QWidget *>(name);
                QVERIFY(field->isEnabled());
                field->setFocus();
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                TestSupport::typeText(field, text);
                QTest::keyClick(field, Qt::Key_Tab);
            };
            type("edtDbHost", "127.0.0.1");
            type("spnDbPort", QString::number(m_tlsServer.port()));
            type("edtDbName", "counters");
            type("edtDbUser", TestSupport::PostgresServer::user());
            QCOMPARE(sslMode->currentText(), QString("prefer"));
            sslMode->setFocus();
            QTest::keyClick(sslMode, Qt::Key_End);
            QCOMPARE(sslMode->currentText(), QString("verify-full"));
            m_messages.openAnswers = {authority};
            QTest::mouseClick(dialog->findChild<QToolButton *>("btnDbSslRootCert"), Qt::LeftButton);
            QCOMPARE(main.findChild<QLineEdit *>("edtDbSslRootCert")->text(), authority);
            type("spnDbTimeout", "30");
            type("edtDbAppName", applicationName);
            QTest::mouseClick(dialog->findChild<QPushButton *>("btnDbConnect"), Qt::LeftButton);
            if (error.isEmpty()) {
                QCOMPARE(m_messages.errors, QStringList());
                QCOMPARE(m_messages.informations, QStringList{"اتصال به بایگانی برقرار است."});
                // The server's own word: the window's connection, found by its name, is encrypted.
                Database db;
                QVERIFY2(db.open(m_tlsServer.url("counters")), qPrintable(db.errorString()));
                QSqlQuery session = db.query();
                session.prepare("SELECT ssl FROM pg_stat_ssl JOIN pg_stat_activity USING (pid)"
                                " WHERE application_name = ?");
                session.addBindValue(applicationName);
                QVERIFY(session.exec() && session.next());
                QVERIFY(session.value(0).toBool());
                QVERIFY(!session.next());
            } else {
                // Our reason first; the server's own words, when it said any, on the next line.
                QCOMPARE(m_messages.errors.size(), 1);
                QCOMPARE(m_messages.errors.first().section('\n', 0, 0), error);
            }
            dialog->close();
        }
        QFile ini(settings);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        for (const QString &line :
             QStringList{"cmbDbSslMode.Text=verify-full", "edtDbSslRootCert.Text=" + authority,
                         "spnDbTimeout.Value=30", "edtDbAppName.Text=" + applicationName})
            QVERIFY2(text.contains(line + "\r\n"), qPrintable(text));

        // The next start holds the same options and connects (or fails) the same way.
        m_messages = RecordingMessages();
        TfrmTolvexMain again(&m_messages, options);
        again.show();
        QCOMPARE(again.findChild<QComboBox *>("cmbDbSslMode")->currentText(), QString("verify-full"));
        QCOMPARE(again.findChild<QLineEdit *>("edtDbSslRootCert")->text(), authority);
        QCOMPARE(again.findChild<QSpinBox *>("spnDbTimeout")->value(), 30);
        QCOMPARE(again.findChild<QLineEdit *>("edtDbAppName")->text(), applicationName);
        tryConnection(again);
        QCOMPARE(m_messages.errors.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QCOMPARE(m_messages.errors.first().section('\n', 0, 0), error);
        again.findChild<QDialog *>("dlgDatabase")->close();
    }
};

QTEST_MAIN(TestArchiveFiling)
#include "tst_archivefiling.moc"
