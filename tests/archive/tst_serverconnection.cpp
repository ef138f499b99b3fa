#include "archive/Database.h"
#include "core/PersianText.h"
#include "support/PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

enum class Outcome { Encrypted, Plain, Refused };

// One option of a URL's query, its value encoded as a URL carries it.
QString option(const QString &name, const QString &value)
{
    return name + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

// The connection options of a server's URL reach libpq as written, and no further: TLS as the
// shop asks for it (checked by the server itself), the reasons it is refused in Persian, and
// options that are not ours refused before anything connects.
class TestServerConnection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestSupport::PostgresServer m_tls;
    TestSupport::PostgresServer m_plain;
    QString m_oddCa; // the authority's certificate in a folder named with a space, a quote and a backslash

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY2(m_tls.start(TestSupport::PostgresServer::Encryption::On), qPrintable(m_tls.errorString()));
        QVERIFY2(m_plain.start(), qPrintable(m_plain.errorString()));
        QVERIFY2(m_tls.createDatabase("shop"), qPrintable(m_tls.errorString()));
        QVERIFY2(m_plain.createDatabase("shop"), qPrintable(m_plain.errorString()));
        const QString odd = m_folder.filePath("a b'c\\d");
        QVERIFY(QDir().mkpath(odd));
        m_oddCa = odd + "/ca.crt";
        QVERIFY(QFile::copy(m_tls.caCertificate(), m_oddCa));
    }

    void cleanupTestCase()
    {
        m_tls.stop();
        m_plain.stop();
    }

    void optionsReachTheServer_data()
    {
        QTest::addColumn<bool>("encryptedServer");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("reason"); // refused: the exact reason
        QTest::addColumn<QString>("applicationName");

        const QString ca = option("sslrootcert", m_tls.caCertificate());
        const QString verifyFull = option("sslmode", "verify-full") + '&' + ca;
        const QString unnamed = TestSupport::PostgresServer::unnamedAddress();
        QTest::newRow("verify-full, the shop's authority")
            << true << "127.0.0.1" << verifyFull << Outcome::Encrypted << ""
            << "";
        QTest::newRow("verify-full, by the name localhost")
            << true << "localhost" << verifyFull + '&' + option("application_name", "counter-2")
            << Outcome::Encrypted << ""
            << "counter-2";
        QTest::newRow("verify-full, another authority")
            << true << "127.0.0.1"
            << option("sslmode", "verify-full") + '&' + option("sslrootcert", m_tls.otherCaCertificate())
            << Outcome::Refused
            << "گواهی کارگزار پایگاه داده با گواهی ریشه (sslrootcert) تأیید نشد؛ اتصال برقرار نشد"
            << "";
        QTest::newRow("verify-full, a host the certificate does not name")
            << true << unnamed << verifyFull << Outcome::Refused
            << "نام میزبان در گواهی کارگزار پایگاه داده نیامده است (sslmode=verify-full)؛ اتصال برقرار نشد"
            << "";
        QTest::newRow("verify-ca leaves the name unchecked")
            << true << unnamed << option("sslmode", "verify-ca") + '&' + ca << Outcome::Encrypted << ""
            << "";
        QTest::newRow("require, a server without TLS")
            << false << "127.0.0.1" << option("sslmode", "require") << Outcome::Refused
            << "کارگزار پایگاه داده اتصال رمزگذاری‌شده (SSL) ندارد و sslmode آن را می‌خواهد"
            << "";
        QTest::newRow("require, a server with TLS")
            << true << "127.0.0.1" << option("sslmode", "require") << Outcome::Encrypted << ""
            << "";
        QTest::newRow("disable") << true << "127.0.0.1" << option("sslmode", "disable") << Outcome::Plain
                                 << ""
                                 << "";
        QTest::newRow("nothing asked: libpq prefers TLS") << true << "127.0.0.1"
                                                          << "" << Outcome::Encrypted << ""
                                                          << "";
        // Were the quotes not escaped, the name would end early and its tail turn TLS off.
        QTest::newRow("quotes and backslashes stay inside their values")
            << true << "127.0.0.1"
            << option("sslmode", "verify-full") + '&' + option("sslrootcert", m_oddCa) + '&' +
                   option("application_name", "x' sslmode='disable' \\")
            << Outcome::Encrypted << ""
            << "x' sslmode='disable' \\";
        QTest::newRow("a waiting time that is bounded")
            << true << "127.0.0.1" << option("connect_timeout", "30") << Outcome::Encrypted << ""
            << "";

        const QString unknown =
            "گزینه «sslcert» در نشانی پایگاه داده پذیرفته نیست؛ گزینه‌های پذیرفته: "
            "sslmode، sslrootcert، connect_timeout و application_name";
        QTest::newRow("unknown option")
            << true << "127.0.0.1" << option("sslcert", "/tmp/x.crt") << Outcome::Refused << unknown << "";
        // The server trusts every connection: had the option reached it, the open would succeed.
        QTest::newRow("password option")
            << true << "127.0.0.1" << option("sslmode", "require") + '&' + option("Password", "secret")
            << Outcome::Refused
            << "گذرواژه در نشانی پایگاه داده نوشته نمی‌شود؛ آن را در پرونده گذرواژه PostgreSQL (‎~/.pgpass) "
               "بگذارید"
            << "";
        QTest::newRow("an option twice")
            << true << "127.0.0.1" << verifyFull + '&' + option("sslmode", "disable") << Outcome::Refused
            << "گزینه sslmode در نشانی پایگاه داده دو بار آمده است"
            << "";
        QTest::newRow("sslmode misspelt")
            << true << "127.0.0.1" << option("sslmode", "required") << Outcome::Refused
            << "مقدار «required» برای sslmode درست نیست؛ یکی از disable، allow، prefer، require، verify-ca یا "
               "verify-full را بنویسید"
            << "";
        QTest::newRow("waiting for ever")
            << true << "127.0.0.1" << option("connect_timeout", "0") << Outcome::Refused
            << "مقدار «0» برای connect_timeout درست نیست؛ عددی درست از ۲ تا ۶۰۰ (ثانیه) بنویسید"
            << "";
        QTest::newRow("application name in Persian")
            << true << "127.0.0.1" << option("application_name", "صندوق") << Outcome::Refused
            << "مقدار «صندوق» برای application_name درست نیست؛ تنها حرف‌ها، رقم‌ها و نشانه‌های لاتین، تا ۶۳ "
               "نویسه"
            << "";
        // Qt's driver would read the semicolon as a space and change the name.
        QTest::newRow("semicolon in a value")
            << true << "127.0.0.1" << option("application_name", "a;sslmode=disable") << Outcome::Refused
            << "مقدار گزینه application_name نویسه «;» یا نویسه‌ای کنترلی دارد که در اتصال پذیرفته نیست"
            << "";
        const QString missing = m_folder.filePath("no-such-ca.crt");
        QTest::newRow("root certificate missing")
            << true << "127.0.0.1" << option("sslmode", "verify-full") + '&' + option("sslrootcert", missing)
            << Outcome::Refused
            << "پرونده گواهی ریشه (sslrootcert) پیدا نشد: " + PersianText::displayPath(missing) << "";
    }
    void optionsReachTheServer()
    {
        QFETCH(bool, encryptedServer);
        QFETCH(QString, host);
        QFETCH(QString, query);
        QFETCH(Outcome, outcome);
        QFETCH(QString, reason);
        QFETCH(QString, applicationName);
        TestSupport::PostgresServer &server = encryptedServer ? m_tls : m_plain;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        const QString url = QString("postgresql://%1@%2:%3/shop%4")
                                .arg(TestSupport::PostgresServer::user(), host)
                                .arg(server.port())
                                .arg(query.isEmpty() ? QString() : '?' + query);
        Database db;
        if (outcome == Outcome::Refused) {
            QVERIFY(!db.open(url));
            QCOMPARE(db.errorString(), reason);
            QVERIFY(QSqlDatabase::connectionNames().isEmpty());
            return;
        }
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        QSqlQuery session = db.query();
        QVERIFY(session.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()") && session.next());
        QCOMPARE(session.value(0).toBool(), outcome == Outcome::Encrypted);
        QVERIFY(session.exec("SELECT current_setting('application_name')") && session.next());
        QCOMPARE(session.value(0).toString(), applicationName);
    }
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
