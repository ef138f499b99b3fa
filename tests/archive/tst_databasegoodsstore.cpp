#include "archive/Database.h"
#include "archive/DatabaseGoodsStore.h"
#include "support/BothEngines.h"
#include "support/GoodsDatabase.h"

#include <memory>
#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

// The goods catalogue in the database, on SQLite and on a real PostgreSQL server, without a
// window: what it keeps and purchases by two counters at once.

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// The child's part: one counter buying one Pen and one Ink, count times, each purchase a
// window's worth (loaded, ordered, bought). Prints how many purchases went through.
int buyInALoop(const QString &url, int count)
{
    Database db;
    if (!db.open(url)) {
        QTextStream(stderr) << db.errorString() << Qt::endl;
        return 3;
    }
    int bought = 0;
    for (int i = 0; i < count; ++i) {
        DatabaseGoodsStore store(db, english);
        QString error;
        if (!store.load(&error)) {
            QTextStream(stderr) << error << Qt::endl;
            return 1;
        }
        for (int position = 0; position < store.goods().size(); ++position)
            store.setOrderCount(position, 1);
        if (!store.buy(&error)) {
            QTextStream(stderr) << error << Qt::endl;
            return 1;
        }
        ++bought;
    }
    QTextStream(stdout) << bought << Qt::endl;
    return 0;
}

GoodsCatalogue::Entry entry(const QString &code, const QString &name, const QString &stock)
{
    return {code, name, QStringLiteral("100"), stock, QStringLiteral("0")};
}

} // namespace

class TestDatabaseGoodsStore : public QObject
{
    Q_OBJECT

private:
    QString freshUrl(QString *error) { return m_engines.freshUrl(error); }

    void addEngines() { TestSupport::BothEngines::addEngines(); }

    // An open database of the row's engine holding the goods given.
    std::unique_ptr<Database> openWith(const QList<TDataMem> &goods)
    {
        QString error;
        m_url = freshUrl(&error);
        if (m_url.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        return TestSupport::goodsDatabase(m_url, goods);
    }

    static QList<qint64> stocks(Database &db) { return TestSupport::goodsStocks(db); }

    TestSupport::BothEngines m_engines{"goodsstore"};
    QString m_url;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(english);
        // Reported by each PostgreSQL row, so the SQLite rows still run without a server.
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    void namesUpToAHundredCharacters_data() { addEngines(); }
    void namesUpToAHundredCharacters()
    {
        auto db = openWith({});
        QVERIFY(db);
        DatabaseGoodsStore store(*db, english);
        QString error;
        QVERIFY(store.load(&error));
        // Persian letters, each one character but two bytes in UTF-8.
        const QString hundred = QString("کتاب").repeated(25);
        QVERIFY2(store.append(entry("1", hundred, "5"), &error), qPrintable(error));
        QVERIFY(!store.append(entry("2", hundred + "ب", "5"), &error));
        QVERIFY2(error.contains("100"), qPrintable(error));

        DatabaseGoodsStore again(*db, english);
        QVERIFY(again.load(&error));
        QCOMPARE(again.goods().size(), 1);
        QCOMPARE(again.goods().at(0).Name, hundred);

        // The table refuses a longer name whoever writes it.
        QSqlQuery insert = db->query();
        insert.prepare("INSERT INTO goods (code, name, price, stock) VALUES (3, ?, 0, 0)");
        insert.addBindValue(hundred + "ب");
        QVERIFY(!insert.exec());
    }

    void stockIsSixtyFourBits_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("stock");
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const char *stock : {"9223372036854775807", "-9223372036854775808", "40000", "2147483648"})
                QTest::addRow("%s %s", engine, stock) << QString(engine) << QString(stock);
        }
    }
    void stockIsSixtyFourBits()
    {
        QFETCH(QString, stock);
        auto db = openWith({});
        QVERIFY(db);
        DatabaseGoodsStore store(*db, english);
        QString error;
        QVERIFY(store.load(&error));
        QVERIFY2(store.append(entry("2147483647", "Pen", stock), &error), qPrintable(error));
        DatabaseGoodsStore again(*db, english);
        QVERIFY(again.load(&error));
        QCOMPARE(again.goods().size(), 1);
        QCOMPARE(QString::number(again.goods().at(0).CountEx), stock);
        // One past the range is refused, not wrapped.
        QVERIFY(!store.append(entry("1", "Ink", "9223372036854775808"), &error));
        QVERIFY2(error.contains("موجودی"), qPrintable(error));
    }

    void purchaseBelowZeroChangesNothing_data() { addEngines(); }
    void purchaseBelowZeroChangesNothing()
    {
        auto db = openWith({{1, "Pen", 10000, 5, 0}, {2, "Ink", 10000, 2, 0}, {3, "Glue", 10000, 9, 0}});
        QVERIFY(db);
        DatabaseGoodsStore store(*db, english);
        QString error;
        QVERIFY(store.load(&error));
        store.setOrderCount(0, 3);
        store.setOrderCount(1, 3);
        QVERIFY(!store.buy(&error));
        QVERIFY2(error.contains("«Ink»") && !error.contains("«Pen»"), qPrintable(error));
        QCOMPARE(stocks(*db), (QList<qint64>{5, 2, 9}));
        QCOMPARE(store.goods().at(0).CountEx, 5);
        QCOMPARE(store.goods().at(0).Count, 3); // the order is kept to be looked at again

        // Exactly the stock is bought.
        store.setOrderCount(1, 2);
        QVERIFY2(store.buy(&error), qPrintable(error));
        QCOMPARE(stocks(*db), (QList<qint64>{2, 0, 9}));
    }

    void changesByAnotherCounterAreSeen_data() { addEngines(); }
    void changesByAnotherCounterAreSeen()
    {
        auto db = openWith({{1, "Pen", 10000, 5, 0}, {1, "Pen", 10000, 5, 0}});
        QVERIFY(db);
        Database other;
        QVERIFY2(other.open(m_url), qPrintable(other.errorString()));
        DatabaseGoodsStore first(*db, english);
        DatabaseGoodsStore second(other, english);
        QString error;
        QVERIFY(first.load(&error) && second.load(&error));

        // Duplicate codes stay two goods, as in the goods file.
        QVERIFY2(second.append(entry("9", "Glue", "6"), &error), qPrintable(error));
        QVERIFY2(first.append(entry("10", "Tape", "1"), &error), qPrintable(error));
        QVERIFY(first.takeReloaded());
        QCOMPARE(first.goods().size(), 4);
        QCOMPARE(first.goods().at(2).Name, QString("Glue"));

        // The second counter sells a Pen; the first one's edit of the Pen it saw is refused.
        second.setOrderCount(0, 2);
        QVERIFY2(second.buy(&error), qPrintable(error));
        QVERIFY(!first.update(0, {"1", "Pen", "2", "40", "0"}, &error));
        QVERIFY2(error.contains("تغییر کرده یا پاک شده"), qPrintable(error));
        QCOMPARE(stocks(*db).first(), 3);
        QCOMPARE(first.goods().at(0).CountEx, 3);
        // Seen afresh, the edit goes through, and a delete takes the goods meant.
        QVERIFY2(first.update(0, {"1", "Pen", "2", "40", "0"}, &error), qPrintable(error));
        QVERIFY2(first.remove(1, &error), qPrintable(error));
        QCOMPARE(stocks(*db), (QList<qint64>{40, 6, 1}));
    }

    void twoCountersBuyAtOnce_data() { addEngines(); }
    void twoCountersBuyAtOnce()
    {
        constexpr int kEach = 1000;
        auto db = openWith({{1, "Pen", 10000, 5000, 0}, {2, "Ink", 20000, 2500, 0}});
        QVERIFY(db);
        std::vector<std::unique_ptr<QProcess>> counters;
        for (int i = 0; i < 2; ++i) {
            auto counter = std::make_unique<QProcess>();
            counter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            counter->start(QCoreApplication::applicationFilePath(), {"--buy", m_url, QString::number(kEach)});
            QVERIFY(counter->waitForStarted());
            counters.push_back(std::move(counter));
        }
        for (const auto &counter : counters) {
            QVERIFY(counter->waitForFinished(240000));
            QCOMPARE(counter->exitStatus(), QProcess::NormalExit);
            QCOMPARE(counter->exitCode(), 0);
            QCOMPARE(counter->readAllStandardOutput().trimmed(), QByteArray::number(kEach));
        }
        QCOMPARE(stocks(*db), (QList<qint64>{5000 - 2 * kEach, 2500 - 2 * kEach}));
    }

    void previousSchemaUpgrades_data() { addEngines(); }
    void previousSchemaUpgrades()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        {
            Database old;
            // The schema as it stood before the goods table came (the filing queue's version).
            QVERIFY2(old.open(url, 3), qPrintable(old.errorString()));
            QVERIFY(!old.query().exec("SELECT COUNT(*) FROM goods"));
        }
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        QCOMPARE(db.schemaVersion(), Database::latestVersion());
        DatabaseGoodsStore store(db, english);
        QVERIFY2(store.append(entry("1", "Pen", "5"), &error), qPrintable(error));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == "--buy")
        return buyInALoop(arguments.value(2), arguments.value(3).toInt());
    TestDatabaseGoodsStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasegoodsstore.moc"
