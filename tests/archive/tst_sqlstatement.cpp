/*
 * Runs SqlStatement against a fresh database of each engine. It covers texts bound and read back,
 * named placeholders that appear several times or sit inside quotes, quoted names and casts, and
 * one prepared statement run again with only some values bound anew. It also covers failures
 * reported through Database's failure kind, refusedForContent and Persian reason. Each test opens
 * its own database with two tables through openWithTables.
 */
#include "archive/Database.h"
#include "archive/SqlStatement.h"
#include "support/BothEngines.h"

#include <QTest>

namespace {

// The engines the hand-built data tables loop over, so each text and each statement is tried on
// both.
const QStringList kEngines{"sqlite", "postgresql"};

} // namespace

class TestSqlStatement : public QObject
{
    Q_OBJECT

private:
    TestSupport::BothEngines m_engines{"sqlstatement"};

    // A new database of the row's engine with a table of texts and one with a unique key.
    bool openWithTables(Database &db)
    {
        QString error;
        const QString url = m_engines.freshUrl(&error);
        if (url.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return db.open(url) && db.exec("CREATE TABLE texts (id INTEGER NOT NULL, body TEXT NOT NULL)") &&
               db.exec("CREATE TABLE keyed (code TEXT NOT NULL UNIQUE)");
    }

private Q_SLOTS:
    void initTestCase() { m_engines.start(); }
    void cleanupTestCase() { m_engines.stop(); }

    // Every text bound is stored as both engines can keep it, and never as NULL.
    void textsAreBoundAsStored_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        for (const QString &engine : kEngines) {
            const QByteArray name = engine.toLatin1();
            QTest::newRow(name + " persian") << engine << "فاکتور ۱۲"
                                             << "فاکتور ۱۲";
            // A null string is stored as empty text; body is NOT NULL, so a NULL would be refused.
            QTest::newRow(name + " null") << engine << QString() << "";
            // An embedded NUL comes back as a space: "a\0b" is stored as "a b".
            QTest::newRow(name + " nul") << engine << QString::fromLatin1("a\0b", 3) << "a b";
            // A lone high surrogate is no valid text on either engine, so it comes back as U+FFFD.
            QTest::newRow(name + " lone surrogate")
                << engine << (QString("x") + QChar(0xD800) + "y")
                << (QString("x") + QChar(QChar::ReplacementCharacter) + "y");
            // A proper surrogate pair is kept as the one character it encodes.
            QTest::newRow(name + " pair")
                << engine << QString::fromUcs4(U"\U0001F600") << QString::fromUcs4(U"\U0001F600");
        }
    }
    void textsAreBoundAsStored()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Database db;
        QVERIFY2(openWithTables(db), qPrintable(db.errorString()));
        SqlStatement insert(db, "INSERT INTO texts (id, body) VALUES (:id, :body)");
        // bind returns the statement, so the binds and exec chain in one expression.
        QVERIFY2(insert.bind("id", 1).bind("body", text).exec(), qPrintable(db.errorString()));
        SqlStatement select(db, "SELECT body FROM texts WHERE id = :id");
        QVERIFY2(select.bind("id", 1).exec(), qPrintable(db.errorString()));
        QVERIFY(select.next());
        QCOMPARE(select.value("body").toString(), stored);
        // Exactly one row was stored.
        QVERIFY(!select.next());
    }

    // Names stand where they appear, however often; colons inside quotes and in a cast are
    // the statement's own.
    void namesBindWhereTheyAppear_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        for (const QString &engine : kEngines) {
            const QByteArray name = engine.toLatin1();
            // Both places :a stands get x, giving xyx.
            QTest::newRow(name + " twice")
                << engine << "SELECT CAST(:a AS TEXT) || CAST(:b AS TEXT) || CAST(:a AS TEXT) AS joined"
                << QStringList{"xyx"};
            // ':a' inside quotes is a literal, so only :b is bound, giving :ay.
            QTest::newRow(name + " quoted")
                << engine << "SELECT ':a' || CAST(:b AS TEXT) AS joined" << QStringList{":ay"};
            // The colon in the quoted column name "x:b" is not a placeholder.
            QTest::newRow(name + " quoted name")
                << engine << "SELECT CAST(:a AS TEXT) AS \"x:b\", CAST(:b AS TEXT) AS Second"
                << QStringList{"x", "y"};
        }
        // Only PostgreSQL has the :: cast; its colons must not be taken for a placeholder.
        QTest::newRow("postgresql cast") << "postgresql"
                                         << "SELECT :a::text || :b::text AS joined" << QStringList{"xy"};
    }
    void namesBindWhereTheyAppear()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        Database db;
        QVERIFY2(openWithTables(db), qPrintable(db.errorString()));
        SqlStatement select(db, sql);
        QVERIFY2(select.bind("a", "x").bind("b", "y").exec(), qPrintable(db.errorString()));
        QVERIFY(select.next());
        QStringList read;
        for (int column = 0; column < expected.size(); ++column)
            read.append(select.query().value(column).toString());
        QCOMPARE(read, expected);
        // The unquoted alias Second comes back as second from PostgreSQL and as Second from
        // SQLite; value() finds it in either form.
        if (expected.size() == 2)
            QCOMPARE(select.value("second").toString(), "y"); // by name, in either case
    }

    // One prepared statement runs again with new values; a value not bound again is kept.
    void runsAgainWithNewValues_data() { TestSupport::BothEngines::addEngines(); }
    void runsAgainWithNewValues()
    {
        Database db;
        QVERIFY2(openWithTables(db), qPrintable(db.errorString()));
        SqlStatement insert(db, "INSERT INTO texts (id, body) VALUES (:id, :body)");
        // body is bound once, before the loop; each run binds only id anew, so all three rows get
        // same.
        insert.bind("body", "same");
        for (int id = 1; id <= 3; ++id)
            QVERIFY2(insert.bind("id", id).exec(), qPrintable(db.errorString()));
        SqlStatement change(db, "UPDATE texts SET body = :body WHERE id >= :from");
        // Only ids 2 and 3 match, so two rows change.
        QVERIFY2(change.bind("body", "changed").bind("from", 2).exec(), qPrintable(db.errorString()));
        QCOMPARE(change.rowsAffected(), 2);
        SqlStatement select(db, "SELECT id, body FROM texts ORDER BY id");
        QVERIFY2(select.exec(), qPrintable(db.errorString()));
        QStringList rows;
        while (select.next())
            rows.append(select.value("id").toString() + "=" + select.value("body").toString());
        QCOMPARE(rows, (QStringList{"1=same", "2=changed", "3=changed"}));
    }

    // A failure is the database's: its kind by the engine's code, its reason in Persian.
    void failuresAreToldByTheDatabase_data() { TestSupport::BothEngines::addEngines(); }
    void failuresAreToldByTheDatabase()
    {
        Database db;
        QVERIFY2(openWithTables(db), qPrintable(db.errorString()));
        SqlStatement insert(db, "INSERT INTO keyed (code) VALUES (:code)");
        QVERIFY2(insert.bind("code", "k").exec(), qPrintable(db.errorString()));
        // The same bound code again breaks the UNIQUE key.
        QVERIFY(!insert.exec());
        QCOMPARE(db.lastFailure(), Database::Failure::UniqueViolation);
        // A unique violation counts as a refusal for the invoice's content.
        QVERIFY(db.refusedForContent());
        QVERIFY2(
            db.errorString().startsWith(QStringLiteral(
                "صورتحساب با قاعده‌های پایگاه داده سازگار نیست")),
            qPrintable(db.errorString()));

        // Refused before it runs: the engine's words, and no refusal for content.
        SqlStatement missing(db, "SELECT body FROM nowhere WHERE id = :id");
        // A missing table fails before any row is touched: Failure::Other, no refusal for content,
        // and a reason that names the table.
        QVERIFY(!missing.bind("id", 1).exec());
        QCOMPARE(db.lastFailure(), Database::Failure::Other);
        QVERIFY(!db.refusedForContent());
        QVERIFY2(db.errorString().contains("nowhere"), qPrintable(db.errorString()));
    }
};

QTEST_GUILESS_MAIN(TestSqlStatement)
#include "tst_sqlstatement.moc"
