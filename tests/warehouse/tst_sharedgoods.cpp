/*
 * Runs one goods file under two writers at once. The same executable is both the test driver and
 * its child processes: main sends --append and --hold-lock to the helper functions, which the
 * tests start through QProcess, and otherwise runs the test class. The window tests open two
 * TfrmBank windows on one file. Each test acts in one window, then in the other, whose loaded list
 * is stale, and reads the file back through readGoods. Every test starts from the three-goods file
 * written by init, and each window reports to its own RecordingMessages.
 */
#include "app/TfrmBank.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "warehouse/GoodsStore.h"

#include <QBuffer>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <csignal>

// Two copies of the program on one goods file, as two counters of one shop run them: each
// change lands on the file's current content, none is lost, and the file is whole whenever
// anyone looks.

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// The child's part: a store loaded once, as an open warehouse window holds it, then
// appending its own goods one by one.
int appendInALoop(const QString &path, int tag, int count)
{
    // The list is loaded once before the loop, so every append after the first runs against a list
    // that the other child's appends have made stale.
    GoodsStore store(path, english);
    QString error;
    // Exit code 3 marks a failed load and 1 a failed append, so the parent's check for exit code 0
    // catches either.
    if (!store.load(&error))
        return 3;
    for (int i = 0; i < count; ++i) {
        // Codes are tag × 10000 + i. For a count of 200, tag 1 writes 10000 to 10199 and tag 2
        // writes 20000 to 20199, clear of each other and of the starting codes 3120, 7 and 8.
        const GoodsStore::Entry entry{QString::number(tag * 10000 + i),
                                      QStringLiteral("C%1-%2").arg(tag).arg(i), QStringLiteral("100"),
                                      QStringLiteral("5"), QStringLiteral("0")};
        if (!store.append(entry, &error)) {
            QTextStream(stderr) << error << Qt::endl;
            return 1;
        }
    }
    return 0;
}

// Takes the goods file's lock and keeps it until killed.
int holdTheLock(const QString &path)
{
    // The lock uses the goods path plus .lock, the same name the tests check for, so the store
    // meets it as another copy's lock.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(1000))
        return 1;
    // The parent waits for this line before killing, so the lock file exists by then.
    QTextStream(stdout) << "locked" << Qt::endl;
    // The function ends only through the parent's SIGKILL. That skips the QLockFile destructor and
    // leaves the lock file behind, as a crashed copy would.
    QThread::sleep(600);
    return 0;
}

QList<TDataMem> readGoods(const QString &path, bool *whole)
{
    QFile file(path);
    QList<TDataMem> goods;
    *whole = file.open(QIODevice::ReadOnly);
    if (!*whole)
        return goods;
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    *whole = bytes.size() % GoodsStore::RecordSize == 0 && GoodsStore::decode(&buffer, goods, &error);
    return goods;
}

QStringList shownNames(TfrmBank &bank)
{
    // Column 4 of lv1's model is read as the name, the same column select matches on.
    const QAbstractItemModel *goods = bank.findChild<QTreeView *>("lv1")->model();
    QStringList names;
    for (int i = 0; i < goods->rowCount(); ++i)
        names.append(goods->index(i, 4).data().toString());
    return names;
}

} // namespace

class TestSharedGoods : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void twoCountersAppendAtOnce();
    void changesLandOnTheCurrentFile();
    void purchasesDeductFromTheCurrentStock();
    void orderedGoodsDeletedElsewhereStopThePurchase();
    void lockOfACrashedCopyIsTakenOver();

private:
    std::unique_ptr<TfrmBank> open(RecordingMessages *messages);
    void select(TfrmBank &bank, const QString &name);
    void saveFields(TfrmBank &bank, const QString &price, const QString &stock);
    void addThroughTheWindow(TfrmBank &bank, const QString &code, const QString &name);

    QTemporaryDir m_folder;
    QString m_path;
    RecordingMessages m_first;
    RecordingMessages m_second;
};

void TestSharedGoods::initTestCase()
{
    TestSupport::prepare();
    m_path = m_folder.filePath("Data.kvdf");
}

void TestSharedGoods::init()
{
    m_first = RecordingMessages();
    m_second = RecordingMessages();
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three goods with stocks 5, 3 and 10; Pen's price of 25000000 is 2500 in the ten-thousandths
    // the price fields use.
    file.write(GoodsStore::encode(
        {{3120, "Pen", 25000000, 5, 0}, {7, "A12", 5000, 3, 0}, {8, "كتاب", 10000, 10, 0}}));
}

std::unique_ptr<TfrmBank> TestSharedGoods::open(RecordingMessages *messages)
{
    auto bank = std::make_unique<TfrmBank>(messages, m_path, english);
    bank->show();
    return bank;
}

void TestSharedGoods::select(TfrmBank &bank, const QString &name)
{
    auto *list = bank.findChild<QTreeView *>("lv1");
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 4), Qt::DisplayRole, name, -1, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    // The current index goes on column 0, whose text the delete test reads as the goods' position.
    list->setCurrentIndex(found.first().siblingAtColumn(0));
}

void TestSharedGoods::saveFields(TfrmBank &bank, const QString &price, const QString &stock)
{
    auto *priceField = bank.findChild<QLineEdit *>("edtPrice");
    auto *stockField = bank.findChild<QLineEdit *>("edtCountEx");
    // selectAll makes the typed keys replace the field's old text instead of adding to it.
    priceField->selectAll();
    QTest::keyClicks(priceField, price);
    stockField->selectAll();
    QTest::keyClicks(stockField, stock);
    // btnADD saves, both for a new item and for changes to the current one.
    QTest::mouseClick(bank.findChild<QToolButton *>("btnADD"), Qt::LeftButton);
}

void TestSharedGoods::addThroughTheWindow(TfrmBank &bank, const QString &code, const QString &name)
{
    // btnNew starts adding with empty fields; the fixed price 300 and stock 6 are not checked
    // afterwards.
    QTest::mouseClick(bank.findChild<QToolButton *>("btnNew"), Qt::LeftButton);
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtCode"), code);
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtName"), name);
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtPrice"), "300");
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtCountEx"), "6");
    QTest::mouseClick(bank.findChild<QToolButton *>("btnADD"), Qt::LeftButton);
}

void TestSharedGoods::twoCountersAppendAtOnce()
{
    constexpr int kEach = 200;
    // Destroying a QProcess ends its process: a failed check leaves no counter running.
    std::vector<std::unique_ptr<QProcess>> counters;
    for (int tag : {1, 2}) {
        auto counter = std::make_unique<QProcess>();
        // ForwardedErrorChannel passes a child's stderr, where appendInALoop writes a failed
        // append's error, into this test's output.
        counter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same executable; main sees --append and runs appendInALoop with the
        // path, tag and count.
        counter->start(QCoreApplication::applicationFilePath(),
                       {"--append", m_path, QString::number(tag), QString::number(kEach)});
        QVERIFY(counter->waitForStarted());
        counters.push_back(std::move(counter));
    }
    // Whoever reads the file meanwhile finds whole records, never fewer than before.
    int looks = 0;
    qsizetype seen = 0;
    while (counters[0]->state() != QProcess::NotRunning || counters[1]->state() != QProcess::NotRunning) {
        bool whole = false;
        const QList<TDataMem> goods = readGoods(m_path, &whole);
        QVERIFY2(whole, "the goods file was caught half written");
        // Records are only ever added, so a count below the last one seen would mean records were
        // lost between looks.
        QVERIFY(goods.size() >= seen);
        seen = goods.size();
        ++looks;
        // Each wait lasts at most 1 ms and refreshes state(), which the loop condition reads.
        counters[0]->waitForFinished(1);
        counters[1]->waitForFinished(1);
    }
    for (const auto &counter : counters) {
        QCOMPARE(counter->exitStatus(), QProcess::NormalExit);
        QCOMPARE(counter->exitCode(), 0);
    }
    // More than ten looks show the file was read while the children were writing, not only after
    // they finished.
    QVERIFY(looks > 10);
    bool whole = false;
    const QList<TDataMem> goods = readGoods(m_path, &whole);
    QVERIFY(whole);
    // The 3 starting goods plus 200 from each child give 403.
    QCOMPARE(goods.size(), 3 + 2 * kEach);
    QSet<quint32> codes;
    for (const TDataMem &item : goods)
        codes.insert(item.Code);
    for (int tag : {1, 2}) {
        for (int i = 0; i < kEach; ++i)
            QVERIFY2(codes.contains(quint32(tag * 10000 + i)),
                     qPrintable(QString("lost %1-%2").arg(tag).arg(i)));
    }
    // No lock file may remain once both children have finished.
    QVERIFY(!QFile::exists(m_path + ".lock"));
}

void TestSharedGoods::changesLandOnTheCurrentFile()
{
    auto first = open(&m_first);
    auto second = open(&m_second);

    // An append: the other copy's new goods stay, and the list shows them.
    addThroughTheWindow(*second, "9", "Glue");
    // first loaded its list before Glue existed, so Glue in first's list and 5 records in the file
    // show that its append landed on the current file.
    addThroughTheWindow(*first, "10", "Tape");
    QCOMPARE(shownNames(*first), (QStringList{"Pen", "A12", "كتاب", "Glue", "Tape"}));
    bool whole = false;
    QCOMPARE(readGoods(m_path, &whole).size(), 5);

    // An update of goods the other copy changed meanwhile: refused, nothing overwritten.
    select(*second, "Pen");
    saveFields(*second, "999", "5");
    select(*first, "Pen");
    // first still holds Pen as loaded, so this save must be refused with one error rather than
    // overwrite second's change.
    saveFields(*first, "2500", "40");
    QCOMPARE(m_first.errors.size(), 1);
    QVERIFY2(m_first.errors.first().contains("تغییر کرده یا پاک شده"), qPrintable(m_first.errors.first()));
    QList<TDataMem> goods = readGoods(m_path, &whole);
    // 9990000 is second's price of 999 in ten-thousandths, and the stock is second's 5, not
    // first's 40.
    QCOMPARE(goods.at(0).Price, qint64(9990000));
    QCOMPARE(goods.at(0).CountEx, qint16(5));
    auto *list = first->findChild<QTreeView *>("lv1");
    // After the refusal, first's list shows the file's current price, so it has reloaded.
    QCOMPARE(list->model()->index(0, 3).data().toString(), QString("999"));

    // A delete after the other copy deleted a record before it: the goods meant go, found by
    // their content at their new position.
    m_second.answer = m_first.answer = UserMessages::Answer::Yes;
    select(*second, "A12");
    QTest::mouseClick(second->findChild<QToolButton *>("btnDelete"), Qt::LeftButton);
    select(*second, "Glue"); // the first copy still lists كتاب at position 2
    select(*first, "كتاب");
    // first still shows position 2, which in the file now holds Glue because A12 is gone; the
    // delete must find كتاب by its content.
    QCOMPARE(first->findChild<QTreeView *>("lv1")->currentIndex().siblingAtColumn(0).data().toString(),
             QString("2"));
    QTest::mouseClick(first->findChild<QToolButton *>("btnDelete"), Qt::LeftButton);
    // The error count stays at the one from the refused save, so the delete went through without
    // complaint.
    QCOMPARE(m_first.errors.size(), 1);
    goods = readGoods(m_path, &whole);
    QStringList names;
    for (const TDataMem &item : goods)
        names.append(item.Name);
    QCOMPARE(names, (QStringList{"Pen", "Glue", "Tape"}));
    QCOMPARE(shownNames(*first), names);
    QVERIFY(m_second.errors.isEmpty());
}

void TestSharedGoods::purchasesDeductFromTheCurrentStock()
{
    auto first = open(&m_first);
    auto second = open(&m_second);
    // Both windows loaded a Pen stock of 5 before either purchase.
    first->store().setOrderCount(0, 2); // Pen, stock 5
    second->store().setOrderCount(0, 1);
    second->store().setOrderCount(2, 4); // كتاب, stock 10
    // btn1 confirms the purchase and accepts the dialog.
    QTest::mouseClick(second->findChild<QPushButton *>("btn1"), Qt::LeftButton);
    QCOMPARE(second->result(), int(QDialog::Accepted));
    QTest::mouseClick(first->findChild<QPushButton *>("btn1"), Qt::LeftButton);
    QCOMPARE(first->result(), int(QDialog::Accepted));
    bool whole = false;
    const QList<TDataMem> goods = readGoods(m_path, &whole);
    // first takes its 2 from the 4 that second left, giving 2; taking it from its loaded 5 would
    // have given 3.
    QCOMPARE(goods.at(0).CountEx, qint16(5 - 1 - 2));
    QCOMPARE(goods.at(2).CountEx, qint16(10 - 4));
    // What the first counter sells is what it ordered, whatever the other sold.
    QCOMPARE(first->memData().at(0).Count, qint16(2));
    // first ordered no كتاب, so second's order of 4 did not become first's.
    QCOMPARE(first->memData().at(2).Count, qint16(0));
    QVERIFY(m_first.errors.isEmpty() && m_second.errors.isEmpty());
}

void TestSharedGoods::orderedGoodsDeletedElsewhereStopThePurchase()
{
    auto first = open(&m_first);
    auto second = open(&m_second);
    first->store().setOrderCount(0, 1);
    first->store().setOrderCount(2, 3); // كتاب
    m_second.answer = UserMessages::Answer::Yes;
    select(*second, "كتاب");
    QTest::mouseClick(second->findChild<QToolButton *>("btnDelete"), Qt::LeftButton);
    bool whole = false;
    // The stock as it stands after the delete, kept to show that the refused purchase changed
    // nothing.
    const QList<TDataMem> before = readGoods(m_path, &whole);

    QTest::mouseClick(first->findChild<QPushButton *>("btn1"), Qt::LeftButton);
    QVERIFY(first->isVisible()); // still open with the order: nothing was bought
    QCOMPARE(m_first.errors.size(), 1);
    // The error names the missing goods between « and ».
    QVERIFY2(m_first.errors.first().contains("«كتاب»"), qPrintable(m_first.errors.first()));
    QCOMPARE(readGoods(m_path, &whole).at(0).CountEx, before.at(0).CountEx);
    // After the refusal, first's list is reloaded and no longer shows the deleted goods.
    QCOMPARE(shownNames(*first), (QStringList{"Pen", "A12"}));

    // Confirmed again on the list as it now is, the rest is bought.
    QTest::mouseClick(first->findChild<QPushButton *>("btn1"), Qt::LeftButton);
    QCOMPARE(first->result(), int(QDialog::Accepted));
    // Only the Pen order of 1 remains, so its stock goes from 5 to 4.
    QCOMPARE(readGoods(m_path, &whole).at(0).CountEx, qint16(4));
}

void TestSharedGoods::lockOfACrashedCopyIsTakenOver()
{
    QProcess holder;
    // The holder is this same executable run with --hold-lock, so main calls holdTheLock.
    holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", m_path});
    // Waits up to 10 seconds for the holder's first output, which it writes only once it holds the
    // lock.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished());
    // The killed holder left its lock file behind.
    QVERIFY(QFile::exists(m_path + ".lock"));

    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.load(&error));
    // append must succeed despite a lock file left by a process that no longer runs, and must
    // leave no lock file afterwards.
    QVERIFY2(store.append({"9", "Glue", "300", "6", "0"}, &error), qPrintable(error));
    // The three starting goods plus Glue make 4.
    QCOMPARE(store.goods().size(), 4);
    QVERIFY(!QFile::exists(m_path + ".lock"));
}

int main(int argc, char **argv)
{
    // A QApplication is made in the child modes too; arguments.value gives an empty string for a
    // missing argument, which toInt turns into 0.
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == "--append")
        return appendInALoop(arguments.value(2), arguments.value(3).toInt(), arguments.value(4).toInt());
    if (arguments.value(1) == "--hold-lock")
        return holdTheLock(arguments.value(2));
    TestSharedGoods test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedgoods.moc"
