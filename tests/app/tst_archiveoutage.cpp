#include "app/TfrmTolvexMain.h"
#include "invoice/InvoiceDocument.h"
#include "services/ArchiveSession.h"
#include "support/MainWindowOptions.h"
#include "support/PostgresServer.h"
#include "support/RecordingMessages.h"
#include "widgets/TKVCalendarEdit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// What the user is told when the archive's server cannot be used: a Persian reason told by
// the server's codes with the server's own words under it, and how many saves wait for it.
class TestArchiveOutage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestSupport::PostgresServer m_server;

    std::unique_ptr<TfrmTolvexMain> window(RecordingMessages &messages, const QString &url)
    {
        TfrmTolvexMain::Options options = TestSupport::options();
        options.databaseUrl = url;
        auto main = std::make_unique<TfrmTolvexMain>(&messages, options);
        main->show();
        return main;
    }

    static bool save(TfrmTolvexMain &main, RecordingMessages &messages, const QString &path,
                     const QString &number)
    {
        main.findChild<QLineEdit *>("edtNumber")->setText(number);
        main.findChild<TKVCalendarEdit *>("edtDate")->SetDate("1405/09/21");
        main.findChild<QLineEdit *>("edtCustName")->setText("مهسا");
        QList<InvoiceItem> items(1);
        items[0].cells = {"قلم", "3", "1500", "", ""};
        main.document()->items()->setItems(items);
        main.CalcAll();
        messages.saveAnswers.append(path);
        return main.SaveTolvex(true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepare();
        QVERIFY(m_folder.isValid());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QVERIFY2(m_server.createDatabase("shop"), qPrintable(m_server.errorString()));
        QVERIFY2(m_server.runSql("CREATE ROLE wary LOGIN PASSWORD 'right'"),
                 qPrintable(m_server.errorString()));
        QVERIFY2(m_server.addAccessRule("host all wary 127.0.0.1/32 scram-sha-256"),
                 qPrintable(m_server.errorString()));
        // The password libpq finds for wary is not the one the server holds.
        const QString passwords = m_folder.filePath("pgpass");
        QFile file(passwords);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("127.0.0.1:*:*:wary:wrong\n").toUtf8());
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        qputenv("PGPASSFILE", QFile::encodeName(passwords));
    }

    void cleanupTestCase() { m_server.stop(); }

    void openingTellsWhy_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("serverSaid");
        QTest::newRow("wrong password")
            << "wary"
            << "shop" << false
            << "کارگزار پایگاه داده نام کاربر یا گذرواژه را نپذیرفت (گذرواژه از ‎~/.pgpass خوانده می‌شود)"
            << "wary";
        QTest::newRow("missing database")
            << TestSupport::PostgresServer::user() << "no_such_shop" << false
            << "پایگاه داده‌ای به این نام روی کارگزار نیست"
            << "no_such_shop";
        QTest::newRow("stopped server")
            << TestSupport::PostgresServer::user() << "shop" << true
            << "به کارگزار پایگاه داده وصل نشد: کارگزار در دسترس نیست یا پاسخ نمی‌دهد"
            << "127.0.0.1";
    }

    void openingTellsWhy()
    {
        QFETCH(QString, user);
        QFETCH(QString, database);
        QFETCH(bool, stopped);
        QFETCH(QString, reason);
        QFETCH(QString, serverSaid);
        int port = m_server.port();
        TestSupport::PostgresServer gone;
        if (stopped) {
            QVERIFY2(gone.start(), qPrintable(gone.errorString()));
            port = gone.port();
            gone.stop();
        }
        RecordingMessages messages;
        auto main =
            window(messages, QString("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(port).arg(database));
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->command(TfrmTolvexMain::Command::acArchive)->trigger();
        QCOMPARE(messages.errors.size(), 1);
        const QStringList lines = messages.errors.first().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), "بایگانی باز نشد: " + reason + ".");
        QVERIFY2(lines.at(1).startsWith("پیام کارگزار: ") && lines.at(1).contains(serverSaid),
                 qPrintable(lines.at(1)));
    }

    // The status bar counts the saves waiting for the server, and says nothing when none wait.
    void waitingSavesAreCounted()
    {
        QVERIFY2(m_server.createDatabase("counted"), qPrintable(m_server.errorString()));
        RecordingMessages messages;
        auto main = window(messages, m_server.url("counted"));
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        auto *count = main->findChild<QLabel *>("lblFilingQueue");
        QVERIFY(count);
        QVERIFY(!count->isVisible());

        QVERIFY(save(*main, messages, m_folder.filePath("counted-1.KVT"), "1"));
        QTRY_COMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));
        // The queue is read as the filing thread leaves it; its word that it has filed comes after.
        QTRY_VERIFY(!count->isVisible());

        m_server.stop();
        QVERIFY(save(*main, messages, m_folder.filePath("counted-2.KVT"), "2"));
        QTRY_VERIFY(count->isVisible());
        QCOMPARE(count->text(), "در نوبت بایگانی: 1 صورتحساب");
        QVERIFY(save(*main, messages, m_folder.filePath("counted-3.KVT"), "3"));
        QTRY_COMPARE(count->text(), "در نوبت بایگانی: 2 صورتحساب");
        QTRY_COMPARE(messages.informations.size(), 1);
        // The server's words when it said any; when libpq found the connection gone while
        // freeing a statement, nothing is left to quote but our own words for it.
        const QString told = messages.informations.first();
        QVERIFY2(!told.contains("ناشناخته") &&
                     (told.contains("\nپیام کارگزار: ") || told.contains("به کارگزار پایگاه داده وصل نشد")),
                 qPrintable(told));

        // Back: what waited is filed once the archive is reached again, and the count goes.
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorString()));
        QVERIFY(main->archiveSession()->connect());
        QTRY_VERIFY(!count->isVisible());
        QCOMPARE(main->archiveSession()->waiting(), std::optional<qint64>(0));
        main->document()->setModified(false);
    }
};

QTEST_MAIN(TestArchiveOutage)
#include "tst_archiveoutage.moc"
