/*
 * Starts two PostgreSQL servers, one with TLS and one without, and opens Database against them
 * with URLs whose query options vary. An accepted URL is checked on the server itself: pg_stat_ssl
 * tells whether the session is encrypted, and current_setting gives its application name. A
 * refused URL must fail with its exact Persian reason and leave no Qt connection registered. A
 * second table makes the plain server fail through bad credentials, an access rule, a missing
 * database or a stopped server, and checks the outage kind, the reason and the engine's own text.
 */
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

// Encrypted and Plain are opens that succeed with or without TLS; Refused is an open that fails.
enum class Outcome { Encrypted, Plain, Refused };

// One option of a URL's query, its value encoded as a URL carries it.
QString option(const QString &name, const QString &value)
{
    // Only '/' is left unencoded, so paths stay readable; a space in a value becomes %20.
    return name + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

} // namespace

// Registered so QFETCH can carry these types through the data tables.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Database::Outage)

// The connection options of a server's URL reach libpq as written, and no further: TLS as the
// shop asks for it (checked by the server itself), the reasons it is refused in Persian, and
// options that are not ours refused before anything connects.
class TestServerConnection : public QObject
{
    Q_OBJECT

private:
    // Holds the copied certificate in its oddly named folder, the password file of the outage
    // rows, and the path of a certificate that does not exist.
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
        // The space, quote and backslash in this name must all survive the quoting of the
        // connection options.
        const QString odd = m_folder.filePath("a b'c\\d");
        QVERIFY(QDir().mkpath(odd));
        m_oddCa = odd + "/ca.crt";
        QVERIFY(QFile::copy(m_tls.caCertificate(), m_oddCa));
        // A user who must give a password, and one whom an access rule turns away.
        QVERIFY2(m_plain.runSql("CREATE ROLE wary LOGIN PASSWORD 'right'"),
                 qPrintable(m_plain.errorString()));
        QVERIFY2(m_plain.runSql("CREATE ROLE barred LOGIN"), qPrintable(m_plain.errorString()));
        // scram-sha-256 makes wary give a password, and reject turns barred away. Both rules are
        // on the plain server only, which all outage rows use.
        QVERIFY2(m_plain.addAccessRule("host all wary 127.0.0.1/32 scram-sha-256"),
                 qPrintable(m_plain.errorString()));
        QVERIFY2(m_plain.addAccessRule("host all barred 127.0.0.1/32 reject"),
                 qPrintable(m_plain.errorString()));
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

        // The TLS server's own authority, reused by several rows.
        const QString ca = option("sslrootcert", m_tls.caCertificate());
        const QString verifyFull = option("sslmode", "verify-full") + '&' + ca;
        // An address of the TLS server that its certificate does not name, which separates
        // verify-full from verify-ca.
        const QString unnamed = TestSupport::PostgresServer::unnamedAddress();
        // An empty applicationName means no name was given, and the server reports an empty
        // setting.
        QTest::newRow("verify-full, the shop's authority")
            << true << "127.0.0.1" << verifyFull << Outcome::Encrypted << ""
            << "";
        QTest::newRow("verify-full, by the name localhost")
            << true << "localhost" << verifyFull + '&' + option("application_name", "counter-2")
            << Outcome::Encrypted << ""
            << "counter-2";
        // The chain does not lead to the authority given, so the open is refused.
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
        // verify-ca checks the chain but not the host name, so the address the certificate does
        // not name is accepted.
        QTest::newRow("verify-ca leaves the name unchecked")
            << true << unnamed << option("sslmode", "verify-ca") + '&' + ca << Outcome::Encrypted << ""
            << "";
        // TLS is required, but this server has none.
        QTest::newRow("require, a server without TLS")
            << false << "127.0.0.1" << option("sslmode", "require") << Outcome::Refused
            << "کارگزار پایگاه داده اتصال رمزگذاری‌شده (SSL) ندارد و sslmode آن را می‌خواهد"
            << "";
        QTest::newRow("require, a server with TLS")
            << true << "127.0.0.1" << option("sslmode", "require") << Outcome::Encrypted << ""
            << "";
        // disable gives a plain session even on a server that offers TLS.
        QTest::newRow("disable") << true << "127.0.0.1" << option("sslmode", "disable") << Outcome::Plain
                                 << ""
                                 << "";
        // An empty query adds no '?' to the URL.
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
        // 30 seconds is within the accepted range.
        QTest::newRow("a waiting time that is bounded")
            << true << "127.0.0.1" << option("connect_timeout", "30") << Outcome::Encrypted << ""
            << "";

        // The reason lists the only four options the URL accepts.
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
        // The second sslmode is refused even though both values are valid.
        QTest::newRow("an option twice")
            << true << "127.0.0.1" << verifyFull + '&' + option("sslmode", "disable") << Outcome::Refused
            << "گزینه sslmode در نشانی پایگاه داده دو بار آمده است"
            << "";
        // required is not a mode libpq knows.
        QTest::newRow("sslmode misspelt")
            << true << "127.0.0.1" << option("sslmode", "required") << Outcome::Refused
            << "مقدار «required» برای sslmode درست نیست؛ یکی از disable، allow، prefer، require، verify-ca یا "
               "verify-full را بنویسید"
            << "";
        // 0, which libpq reads as waiting for ever, is refused.
        QTest::newRow("waiting for ever")
            << true << "127.0.0.1" << option("connect_timeout", "0") << Outcome::Refused
            << "مقدار «0» برای connect_timeout درست نیست؛ عددی درست از ۲ تا ۶۰۰ (ثانیه) بنویسید"
            << "";
        // Only Latin letters, digits and signs are taken, so a Persian name is refused.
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
        // The reason shows the missing path through PersianText::displayPath.
        const QString missing = m_folder.filePath("no-such-ca.crt");
        QTest::newRow("root certificate missing")
            << true << "127.0.0.1" << option("sslmode", "verify-full") + '&' + option("sslrootcert", missing)
            << Outcome::Refused
            << "پرونده گواهی ریشه (sslrootcert) پیدا نشد: " + PersianText::displayPath(missing) << "";
    }
    // Why a server cannot be used, told by its codes in Persian; its own words kept apart.
    void outageReasons_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password"); // in the password file; empty: no file
        QTest::addColumn<bool>("stopped");     // the server was stopped before
        QTest::addColumn<Database::Outage>("outage");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("serverSaid"); // a part of the engine's words
        // One reason covers all four authentication rows; only the engine's words tell them apart.
        const QString auth =
            "کارگزار پایگاه داده نام کاربر یا گذرواژه را نپذیرفت (گذرواژه از ‎~/.pgpass "
            "خوانده می‌شود)";
        QTest::newRow("wrong password")
            << "wary"
            << "shop"
            << "wrong" << false << Database::Outage::Authentication << auth << "wary";
        QTest::newRow("no password to give")
            << "wary"
            << "shop"
            << "" << false << Database::Outage::Authentication << auth << "password";
        QTest::newRow("an access rule turns the user away")
            << "barred"
            << "shop"
            << "" << false << Database::Outage::Authentication << auth << "barred";
        QTest::newRow("unknown user")
            << "nobody_here"
            << "shop"
            << "" << false << Database::Outage::Authentication << auth << "nobody_here";
        // The servers' own user, so only the database name is wrong.
        QTest::newRow("missing database")
            << TestSupport::PostgresServer::user() << "no_such_shop"
            << "" << false << Database::Outage::MissingDatabase
            << "پایگاه داده‌ای به این نام روی کارگزار نیست"
            << "no_such_shop";
        // The engine's words name the address it could not reach.
        QTest::newRow("stopped server")
            << TestSupport::PostgresServer::user() << "shop"
            << "" << true << Database::Outage::Unreachable
            << "به کارگزار پایگاه داده وصل نشد: کارگزار در دسترس نیست یا پاسخ نمی‌دهد"
            << "127.0.0.1";
    }
    void outageReasons()
    {
        QFETCH(QString, user);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(bool, stopped);
        QFETCH(Database::Outage, outage);
        QFETCH(QString, reason);
        QFETCH(QString, serverSaid);
        // Every row uses the plain server, except a stopped one.
        QVERIFY2(m_plain.isRunning(), qPrintable(m_plain.errorString()));
        int port = m_plain.port();
        // Started and stopped at once, so its port is one where no server listens any more.
        TestSupport::PostgresServer gone;
        if (stopped) {
            QVERIFY2(gone.start(), qPrintable(gone.errorString()));
            port = gone.port();
            gone.stop();
        }
        // Removed each time, so a previous row's file cannot give a password here.
        const QString passwords = m_folder.filePath("pgpass");
        QFile::remove(passwords);
        if (!password.isEmpty()) {
            QFile file(passwords);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One line of a libpq password file, host:port:database:user:password, for any
            // database.
            file.write(QString("127.0.0.1:%1:*:%2:%3\n").arg(port).arg(user, password).toUtf8());
            file.close();
            // libpq ignores a password file that others can read, so it is made private to its
            // owner.
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        // PGPASSFILE points libpq at this file. Where no file was written, there is no password to
        // give.
        qputenv("PGPASSFILE", QFile::encodeName(passwords));
        Database db;
        // The URL carries no password; it can only come from the file.
        QVERIFY(!db.open(QString("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(port).arg(database)));
        // Unset right after the open, before a check that fails could end the test with the
        // variable still set.
        qunsetenv("PGPASSFILE");
        QCOMPARE(db.outage(), outage);
        QCOMPARE(db.errorString(), reason);
        QVERIFY2(db.engineText().contains(serverSaid), qPrintable(db.engineText()));
        // A failed open leaves no named connection behind.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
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
        // The options are added after '?' only when there are some.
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
        // The pg_stat_ssl row of this session's own backend says whether its connection uses TLS.
        QVERIFY(session.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()") && session.next());
        QCOMPARE(session.value(0).toBool(), outcome == Outcome::Encrypted);
        // Shows the application name reached the server unchanged, quotes and backslashes
        // included.
        QVERIFY(session.exec("SELECT current_setting('application_name')") && session.next());
        QCOMPARE(session.value(0).toString(), applicationName);
    }
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
