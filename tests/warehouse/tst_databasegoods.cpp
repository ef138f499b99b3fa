/*
 * Each test row gets a fresh database from openWith, with the URL kept in m_url so a second
 * connection can reach the same data. A TfrmBank or TfrmTolvexMain is then built over a
 * RecordingMessages object, which supplies the answers for the file dialogs and collects the
 * errors and informations shown. The tests act only through keys, clicks and actions. They then
 * check the recorded messages, the window's memData, the goods file bytes, or what a separate
 * DatabaseGoodsStore or stocks() reads back. initTestCase must start the engines before any row
 * runs, and cleanupTestCase stops them.
 */
#include "app/TfrmBank.h"
#include "app/TfrmTolvexMain.h"
#include "archive/Database.h"
#include "archive/DatabaseGoodsStore.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceItemsModel.h"
#include "support/BothEngines.h"
#include "support/GoodsDatabase.h"
#include "support/KeyTyping.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "warehouse/GoodsStore.h"

#include <memory>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

// The goods catalogue in the database, on SQLite and on a real PostgreSQL server, through the
// warehouse window: the goods file in and out, purchases and the names it keeps.

namespace {

// A fixed number locale handed to every window and store, so the typed and compared numbers such
// as 0.5 or 32767 do not depend on the machine's locale.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Reads a goods file back for checking. A file that cannot be opened gives an empty list, and
// decode's error text is dropped, so callers judge only by the list they get.
QList<TDataMem> fileGoods(const QString &path)
{
    QFile file(path);
    QList<TDataMem> goods;
    if (!file.open(QIODevice::ReadOnly))
        return goods;
    QString error;
    GoodsStore::decode(&file, goods, &error);
    return goods;
}

} // namespace

class TestDatabaseGoods : public QObject
{
    Q_OBJECT

private:
    // Gives a new database URL for the row's engine; the URL is empty, with the reason in error,
    // when that engine cannot be reached.
    QString freshUrl(QString *error) { return m_engines.freshUrl(error); }

    void addEngines() { TestSupport::BothEngines::addEngines(); }

    // An open database of the row's engine holding the goods given.
    std::unique_ptr<Database> openWith(const QList<TDataMem> &goods)
    {
        QString error;
        // Kept in a member because some tests open a second Database on the same URL to act as
        // another counter.
        m_url = freshUrl(&error);
        if (m_url.isEmpty()) {
            qWarning("%s", qPrintable(error));
            // A null result makes the caller's QVERIFY(db) fail the row, with the reason already
            // printed as a warning.
            return nullptr;
        }
        return TestSupport::goodsDatabase(m_url, goods);
    }

    // Compared below as one stock per goods, in catalogue order, e.g. {10, -2, 6}.
    static QList<qint64> stocks(Database &db) { return TestSupport::goodsStocks(db); }

    // Holds the goods files and the settings written by the tests; it must be valid before any row
    // runs.
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"goods"};
    QString m_url;

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepare();
        QVERIFY(m_folder.isValid());
        // Reported by each PostgreSQL row, so the SQLite rows still run without a server.
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    // The stocks sit at the edges of a signed 16-bit range. 32767 and -32768 are written, while
    // 32768 and -5000000000 are refused with a message naming «Ink» and the value.
    void exportToTheGoodsFile_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<QString>("refusal"); // empty: written
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s fits", engine) << QString(engine) << qint64(32767) << QString();
            QTest::addRow("%s low end", engine) << QString(engine) << qint64(-32768) << QString();
            QTest::addRow("%s too much", engine)
                << QString(engine) << qint64(32768) << QString("«Ink» (32768)");
            QTest::addRow("%s far too little", engine)
                << QString(engine) << qint64(-5000000000) << QString("«Ink» (-5000000000)");
        }
    }
    void exportToTheGoodsFile()
    {
        QFETCH(qint64, stock);
        QFETCH(QString, refusal);
        const QString longName = "Blue ballpoint pen, box of 12";
        // The code 4000000000 needs all 32 unsigned bits, so the export must not sign or truncate
        // it. The 29-character name is longer than the file's 20-character name field.
        auto db = openWith({{7, longName, 25000, 4, 0}, {4000000000u, "Ink", 5000, stock, 0}});
        QVERIFY(db);
        const QString path = m_folder.filePath(QString("export-%1.kvdf").arg(m_engines.count()));
        // The file is filled beforehand with a different record, so a refused export can be seen
        // to leave it byte for byte.
        const QByteArray before = GoodsStore::encode({{1, "Old", 1, 1, 0}});
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        RecordingMessages messages;
        TfrmBank bank(&messages, *db, english);
        bank.show();
        // The path the save dialog will return when the export asks for one.
        messages.saveAnswers = {path};
        auto *exportButton = bank.findChild<QToolButton *>("btnExportGoods");
        QVERIFY(exportButton && exportButton->isVisible());
        exportButton->setFocus();
        QTest::keyClick(exportButton, Qt::Key_Return);
        // Exactly one dialog, the save dialog, is asked for in both the written and the refused
        // case.
        QCOMPARE(messages.dialogs.size(), 1);
        if (!refusal.isEmpty()) {
            QCOMPARE(messages.errors.size(), 1);
            QVERIFY2(messages.errors.first().contains(refusal), qPrintable(messages.errors.first()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            return;
        }
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.value(0)));
        QCOMPARE(messages.informations.size(), 1);
        // Only goods whose names were cut are reported. «Ink» fits in 20 characters and must not
        // appear.
        QVERIFY2(messages.informations.first().contains("«" + longName + "»") &&
                     !messages.informations.first().contains("«Ink»"),
                 qPrintable(messages.informations.first()));
        const QList<TDataMem> goods = fileGoods(path);
        QCOMPARE(goods.size(), 2);
        // left(20) is "Blue ballpoint pen, " with its trailing space, which is what the file
        // keeps.
        QCOMPARE(goods.at(0).Name, longName.left(20));
        QCOMPARE(goods.at(0).Code, 7u);
        QCOMPARE(goods.at(1).Code, 4000000000u);
        QCOMPARE(goods.at(1).CountEx, stock);
        QCOMPARE(goods.at(1).Price, 5000);
    }

    void importFromTheGoodsFile_data() { addEngines(); }
    void importFromTheGoodsFile()
    {
        const QString longName = "Blue ballpoint pen, box of 12";
        // Goods 7's long name is stored whole in the database, while the file written below holds
        // only its first 20 characters.
        auto db = openWith({{7, longName, 25000, 4, 0}, {8, "Ink", 5000, 3, 0}});
        QVERIFY(db);
        const QString path = m_folder.filePath(QString("import-%1.kvdf").arg(m_engines.count()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The long name as an export cut it, a renamed Ink, and new goods.
            file.write(GoodsStore::encode({{7, longName.left(20), 30000, 10, 0},
                                           {8, "Ink, black", 5000, -2, 0},
                                           {9, "كتاب", 10000, 6, 0}}));
        }
        RecordingMessages messages;
        TfrmBank bank(&messages, *db, english);
        bank.show();
        messages.openAnswers = {path};
        QTest::mouseClick(bank.findChild<QToolButton *>("btnImportGoods"), Qt::LeftButton);
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.value(0)));
        QCOMPARE(messages.informations.size(), 1);
        // The message counts one goods added (code 9) and two others (codes 7 and 8).
        QVERIFY2(messages.informations.first().contains("1 کالا افزوده و 2 کالا"),
                 qPrintable(messages.informations.first()));
        QCOMPARE(bank.memData().size(), 3);
        // The file's name is only the cut start of the stored one, so the stored long name
        // survives while price and stock take the file's values.
        QCOMPARE(bank.memData().at(0).Name, longName);
        QCOMPARE(bank.memData().at(0).Price, 30000);
        QCOMPARE(bank.memData().at(0).CountEx, 10);
        QCOMPARE(bank.memData().at(1).Name, QString("Ink, black"));
        QCOMPARE(bank.memData().at(1).CountEx, -2);
        QCOMPARE(bank.memData().at(2).Name, QString("كتاب"));
        // The list view follows the import without being shown afresh by the test.
        QCOMPARE(bank.findChild<QTreeView *>("lv1")->model()->rowCount(), 3);

        // A broken file brings nothing in.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            // Seven extra bytes leave the file without a whole number of records.
            file.write("partial");
        }
        messages.openAnswers = {path};
        QTest::mouseClick(bank.findChild<QToolButton *>("btnImportGoods"), Qt::LeftButton);
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY2(messages.errors.first().contains("چیزی وارد نشد"), qPrintable(messages.errors.first()));
        // The stocks are still those of the first import, so the broken file changed nothing.
        QCOMPARE(stocks(*db), (QList<qint64>{10, -2, 6}));
    }

    void windowBuysFromTheDatabase_data() { addEngines(); }
    void windowBuysFromTheDatabase()
    {
        // The price 25000000 is 2500 at four decimal places; code 3120 lies outside 16 bits.
        auto db = openWith({{3120, "Pen", 25000000, 5, 0}, {7, "Ink", 5000, 3, 0}});
        QVERIFY(db);
        RecordingMessages messages;
        TfrmBank bank(&messages, *db, english);
        bank.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bank));
        auto *list = bank.findChild<QTreeView *>("lv1");
        QCOMPARE(list->model()->rowCount(), 2);
        // Two clicks on Ink order two.
        const QRect ink = list->visualRect(list->model()->index(1, 4));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ink.center());
        // The 300 ms delay spaces the second click from the first, so both count as single clicks
        // and the order reaches 2.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ink.center(), 300);
        QCOMPARE(bank.memData().at(1).Count, 2);

        // Meanwhile another counter sells two Ink: one is left, and the purchase is refused.
        {
            Database other;
            QVERIFY(other.open(m_url));
            DatabaseGoodsStore counter(other, english);
            QString error;
            QVERIFY(counter.load(&error));
            // Position 1 is Ink. Buying 2 there drops its stock from 3 to 1 behind the window's
            // back.
            counter.setOrderCount(1, 2);
            QVERIFY2(counter.buy(&error), qPrintable(error));
        }
        auto *confirm = bank.findChild<QPushButton *>("btn1");
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(bank.isVisible());
        // The purchase is refused as a whole: the window stays open with one error naming Ink's
        // stock 1 against the order 2.
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY2(messages.errors.first().contains("«Ink» (موجودی 1، سفارش 2)"),
                 qPrintable(messages.errors.first()));
        // Column 2 is the stock, refreshed from the database to the other counter's result.
        QCOMPARE(list->model()->index(1, 2).data().toString(), QString("1"));

        // Ordered down to the stock with the keys, the purchase goes through.
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 0));
        auto *count = bank.findChild<QLineEdit *>("edtCount");
        count->selectAll();
        QTest::keyClicks(count, "1");
        // Return commits the typed count 1 into the store, which then matches the stock of 1.
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(bank.memData().at(1).Count, 1);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(bank.result(), int(QDialog::Accepted));
        // Pen's stock is untouched because its order count was 0; Ink goes from 1 to 0.
        QCOMPARE(stocks(*db), (QList<qint64>{5, 0}));
        // Still the one earlier error; the second purchase added none.
        QCOMPARE(messages.errors.size(), 1);
    }

    void windowKeepsLongNames_data() { addEngines(); }
    void windowKeepsLongNames()
    {
        auto db = openWith({});
        QVERIFY(db);
        RecordingMessages messages;
        TfrmBank bank(&messages, *db, english);
        bank.show();
        // Exactly 100 characters of Persian text. The extra word typed after it must not reach the
        // database.
        const QString name = QString("مداد رنگی دوازده رنگ در جعبه فلزی ").repeated(3).left(100);
        QTest::mouseClick(bank.findChild<QToolButton *>("btnNew"), Qt::LeftButton);
        QTest::keyClicks(bank.findChild<QLineEdit *>("edtCode"), "12");
        TestSupport::typeText(bank.findChild<QLineEdit *>("edtName"), name + "اضافه");
        QTest::keyClicks(bank.findChild<QLineEdit *>("edtPrice"), "300");
        // 70000 is beyond 16 bits; the database takes it, unlike the goods file.
        QTest::keyClicks(bank.findChild<QLineEdit *>("edtCountEx"), "70000");
        QTest::mouseClick(bank.findChild<QToolButton *>("btnADD"), Qt::LeftButton);
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.value(0)));
        QVERIFY(messages.informations.isEmpty()); // nothing lost, nothing to say
        DatabaseGoodsStore store(*db, english);
        QString error;
        QVERIFY(store.load(&error));
        QCOMPARE(store.goods().size(), 1);
        QCOMPARE(store.goods().at(0).Name, name);
        // Read through a separate store, so the check reaches the database and not only the
        // window's list.
        QCOMPARE(store.goods().at(0).CountEx, 70000);
    }

    // The window shows names with Persian yeh and kaf; a goods saved with its name untouched
    // keeps the letters the database holds, and a changed name is kept as typed.
    void windowKeepsStoredLetterForms_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("changed");
        for (const QString engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s, name untouched", qPrintable(engine)) << engine << false;
            QTest::addRow("%s, name changed", qPrintable(engine)) << engine << true;
        }
    }
    void windowKeepsStoredLetterForms()
    {
        QFETCH(bool, changed);
        // The stored name uses Arabic kaf and yeh, and the shown one their Persian forms; the two
        // strings differ only in those letters.
        const QString stored = QStringLiteral("كتاب يك");
        const QString shown = QStringLiteral("کتاب یک");
        auto db = openWith({{8, stored, 10000, 10, 0}});
        QVERIFY(db);
        RecordingMessages messages;
        TfrmBank bank(&messages, *db, english);
        // Set before the window is shown, so the list and edit fields already display the Persian
        // forms.
        bank.setPersianLetters(true);
        bank.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bank));
        auto *list = bank.findChild<QTreeView *>("lv1");
        list->setCurrentIndex(list->model()->index(0, 0));
        auto *name = bank.findChild<QLineEdit *>("edtName");
        QCOMPARE(name->text(), shown);
        const QString typed = QStringLiteral("کتاب دو");
        if (changed) {
            name->selectAll();
            TestSupport::typeText(name, typed);
        }
        auto *price = bank.findChild<QLineEdit *>("edtPrice");
        price->selectAll();
        // A price of 3 is stored as 30000 at four decimal places, and the name is saved in the
        // same step.
        QTest::keyClicks(price, "3");
        QTest::mouseClick(bank.findChild<QToolButton *>("btnADD"), Qt::LeftButton);
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.value(0)));
        DatabaseGoodsStore store(*db, english);
        QString error;
        QVERIFY(store.load(&error));
        QCOMPARE(store.goods().at(0).Price, qint64(30000));
        QCOMPARE(store.goods().at(0).Name, changed ? typed : stored);
    }

    // The settings tab's switch sends the purchase to the database, and is kept at once; the
    // goods file is left alone.
    void mainWindowBuysFromTheChosenStore_data() { addEngines(); }
    void mainWindowBuysFromTheChosenStore()
    {
        auto db = openWith({{3120, "Pen", 25000000, 5, 0}, {7, "Ink", 5000, 3, 0}});
        QVERIFY(db);
        // A goods file whose one goods has stock 4; it must still read 4 after the database
        // purchase.
        const QString goodsFile = m_folder.filePath(QString("Data-%1.kvdf").arg(m_engines.count()));
        {
            QFile file(goodsFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(GoodsStore::encode({{1, "File goods", 10000, 4, 0}}));
        }
        RecordingMessages messages;
        TfrmTolvexMain::Options options = TestSupport::options();
        options.goodsPath = goodsFile;
        options.databaseUrl = m_url;
        const QString settings = options.settingsPath;
        {
            TfrmTolvexMain window(&messages, options);
            window.setNumberLocale(english);
            QAction *inDatabase = window.action("actGoodsInDatabase");
            QVERIFY(inDatabase && !inDatabase->isChecked());
            // Switches purchases to the database; the check just before it shows that the setting
            // starts off.
            inDatabase->trigger();
            // The dialog opened by actBank runs modally inside trigger(), so this zero-delay timer
            // is queued first and runs within the dialog's event loop. There it orders 2 Ink and
            // confirms.
            QTimer::singleShot(0, this, [] {
                auto *bank = qobject_cast<TfrmBank *>(QApplication::activeModalWidget());
                QVERIFY(bank);
                QCOMPARE(bank->memData().size(), 2);
                bank->store().setOrderCount(1, 2);
                QTest::mouseClick(bank->findChild<QPushButton *>("btn1"), Qt::LeftButton);
            });
            window.action("actBank")->trigger();
            // The bought goods become the invoice's first item line.
            QCOMPARE(window.document()->items()->cell(0, 1), QString("Ink"));
            // Ink's stock 3 less the 2 ordered gives 1.
            QCOMPARE(stocks(*db), (QList<qint64>{5, 1}));
            // Clears the document's modified flag before the window is destroyed at the end of the
            // block.
            window.document()->setModified(false);
        }
        QCOMPARE(fileGoods(goodsFile).at(0).CountEx, 4);
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The switch is already in the settings file once the first window is gone, under a
        // Warehouse section with CRLF line ends and True.
        QVERIFY2(file.readAll().contains("[Warehouse]\r\nactGoodsInDatabase.Checked=True"),
                 qPrintable(settings));
        // A new window built from the same options reads the switch back as on.
        TfrmTolvexMain again(&messages, options);
        QVERIFY(again.action("actGoodsInDatabase")->isChecked());
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.value(0)));
    }
};

int main(int argc, char **argv)
{
    // A QApplication is needed because the tests create widgets.
    QApplication app(argc, argv);
    TestDatabaseGoods test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasegoods.moc"
