#include "GoodsStore.h"
#include "RecordingMessages.h"
#include "TKVImageBtn.h"
#include "TestSupport.h"
#include "TfrmBank.h"
#include "TfrmTolvexMain.h"
#include "Windows1256.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

QStringList names(QTreeWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result.append(list->topLevelItem(i)->text(4));
    return result;
}

} // namespace

// The warehouse window and the purchase, driven with keys and the mouse.
class TestBank : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void windowLayout();
    void search_data();
    void search();
    void selectedTab();
    void selectingFillsTheFields();
    void orderCountHeldToTheStock();
    void mouseStepping();
    void enterChainAndAddMode();
    void savedNameTellsOfLostCharacters_data();
    void savedNameTellsOfLostCharacters();
    void deleteAnsweredNo();
    void purchase_data();
    void purchase();
    void backForgetsCountsButKeepsEdits();

private:
    void writeCatalogue(const QList<TDataMem> &goods);
    std::unique_ptr<TfrmBank> open();
    QTreeWidgetItem *itemNamed(TfrmBank &bank, const QString &name);
    template <typename T>
    T *child(TfrmBank &bank, const char *name)
    {
        return bank.findChild<T *>(QString::fromLatin1(name));
    }

    RecordingMessages m_messages;
    QTemporaryDir m_folder;
    QString m_path;
};

void TestBank::initTestCase()
{
    TestSupport::prepare();
    m_path = m_folder.filePath("Data.kvdf");
}

void TestBank::init()
{
    m_messages = RecordingMessages();
    writeCatalogue({{3120, "Pen", 25000000, 5, 0}, {7, "A12", 5000, 3, 0}, {8, "كتاب", 10000, 10, 0}});
}

void TestBank::writeCatalogue(const QList<TDataMem> &goods)
{
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(GoodsStore::encode(goods));
}

std::unique_ptr<TfrmBank> TestBank::open()
{
    auto bank = std::make_unique<TfrmBank>(&m_messages, m_path, english);
    bank->show();
    if (!QTest::qWaitForWindowActive(bank.get()))
        qWarning("the warehouse window did not become active");
    return bank;
}

QTreeWidgetItem *TestBank::itemNamed(TfrmBank &bank, const QString &name)
{
    auto *list = child<QTreeWidget>(bank, "lv1");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(4) == name)
            return list->topLevelItem(i);
    }
    return nullptr;
}

void TestBank::windowLayout()
{
    auto bank = open();
    QCOMPARE(bank->windowTitle(), QString("انبار"));
    QCOMPARE(bank->size(), QSize(588, 411));
    QCOMPARE(bank->minimumSize(), QSize(400, 280));
    QCOMPARE(bank->layoutDirection(), Qt::RightToLeft);
    QVERIFY(!(bank->windowFlags() & Qt::WindowCloseButtonHint));
    auto *tabs = child<QTabBar>(*bank, "PageSel");
    QCOMPARE(tabs->tabText(0), QString("انتخاب کالا"));
    QCOMPARE(tabs->tabText(1), QString("کالاهای انتخاب شده"));
    QCOMPARE(tabs->tabText(2), QString("جستجو"));
    auto *list = child<QTreeWidget>(*bank, "lv1");
    QVERIFY(list->isColumnHidden(0));
    QCOMPARE(list->headerItem()->text(5), QString("کد"));
    QCOMPARE(names(list), (QStringList{"Pen", "A12", "كتاب"}));
    QCOMPARE(list->topLevelItem(0)->text(5), QString("3120"));
    QCOMPARE(list->topLevelItem(0)->text(3), QString("2500"));
    QCOMPARE(child<QPushButton>(*bank, "btn1")->toolTip(), QString("تایید خرید کالا از انبار و اضافه کردن آنها به تولوکس"));
    QCOMPARE(child<TKVImageBtn>(*bank, "btnBack")->toolTip(), QString("بازگشت به تولوکس"));
    QCOMPARE(child<TKVImageBtn>(*bank, "btnBack")->displayed().size(), QSize(30, 30));
    QVERIFY(child<QLabel>(*bank, "pnllblSearch")->isVisible());
}

void TestBank::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("in codes and names") << "12" << QStringList{"Pen", "A12"};
    QTest::newRow("letter case matters") << "pen" << QStringList{};
    QTest::newRow("empty finds nothing") << "" << QStringList{};
    QTest::newRow("persian keyboard finds code-page letters") << "کتاب" << QStringList{"كتاب"};
    QTest::newRow("persian digits") << "۳۱۲" << QStringList{"Pen"};
}

void TestBank::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    auto bank = open();
    auto *search = child<QLineEdit>(*bank, "edtSearch");
    search->setFocus();
    if (text.isEmpty()) {
        bank->PageSelChange(2);
    } else {
        TestSupport::typeText(search, text);
    }
    QCOMPARE(child<QTabBar>(*bank, "PageSel")->currentIndex(), 2);
    QCOMPARE(names(child<QTreeWidget>(*bank, "lv1")), found);
    QCOMPARE(child<QLabel>(*bank, "pnllblSearch")->isVisible(), text.isEmpty());
}

void TestBank::selectedTab()
{
    auto bank = open();
    bank->memData()[1].Count = 2;
    bank->PageSelChange(1);
    QCOMPARE(names(child<QTreeWidget>(*bank, "lv1")), QStringList{"A12"});
    QCOMPARE(child<QTabBar>(*bank, "PageSel")->currentIndex(), 1);
    bank->PageSelChange(0);
    QCOMPARE(names(child<QTreeWidget>(*bank, "lv1")).size(), 3);
}

void TestBank::selectingFillsTheFields()
{
    writeCatalogue({{1, "Small", 10000, 2, 0}, {2, "Big", 10000, 10, 5}});
    auto bank = open();
    auto *list = child<QTreeWidget>(*bank, "lv1");
    bank->memData()[1].Count = 5;
    bank->FillList(true);
    list->setCurrentItem(itemNamed(*bank, "Small"));
    list->setCurrentItem(itemNamed(*bank, "Big"));
    QCOMPARE(child<QLineEdit>(*bank, "edtCount")->text(), QString("5"));
    QCOMPARE(child<QLineEdit>(*bank, "edtCountEx")->text(), QString("10"));
    QCOMPARE(child<QLineEdit>(*bank, "edtName")->text(), QString("Big"));
    QCOMPARE(child<QLineEdit>(*bank, "edtCode")->text(), QString("2"));
}

void TestBank::orderCountHeldToTheStock()
{
    auto bank = open();
    auto *name = child<QLineEdit>(*bank, "edtName");
    auto *price = child<QLineEdit>(*bank, "edtPrice");
    auto *stock = child<QLineEdit>(*bank, "edtCountEx");
    auto *count = child<QLineEdit>(*bank, "edtCount");
    name->setText("Box");
    price->setText("100");
    stock->setText("5");
    count->setFocus();
    TestSupport::typeText(count, "7");
    QCOMPARE(count->text(), QString("5"));
    // Persian digits are typed as ASCII, letters not at all.
    stock->clear();
    QVERIFY(!child<QToolButton>(*bank, "btnADD")->isEnabled());
    stock->setFocus();
    TestSupport::typeText(stock, "۱x2");
    QCOMPARE(stock->text(), QString("12"));
    QVERIFY(child<QToolButton>(*bank, "btnADD")->isEnabled());
}

void TestBank::mouseStepping()
{
    writeCatalogue({{1, "Pen", 10000, 3, 0}});
    auto bank = open();
    auto *list = child<QTreeWidget>(*bank, "lv1");
    QWidget *viewport = list->viewport();
    const QPoint where = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, where);
    QCOMPARE(bank->memData()[0].Count, qint16(1));
    QTRY_COMPARE_WITH_TIMEOUT(bank->memData()[0].Count, qint16(3), 2000);
    QTest::qWait(250);
    QCOMPARE(bank->memData()[0].Count, qint16(3));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, where);
    QVERIFY(!bank->timer()->isActive());
    QCOMPARE(list->topLevelItem(0)->text(1), QString("3"));

    QTest::mousePress(viewport, Qt::RightButton, {}, where);
    QCOMPARE(bank->memData()[0].Count, qint16(3));  // the first step down waits for the timer
    QTRY_COMPARE_WITH_TIMEOUT(bank->memData()[0].Count, qint16(0), 2000);
    QTRY_VERIFY(!bank->timer()->isActive());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, where);

    // The up-down arrows step the selected item too.
    child<QToolButton>(*bank, "ud1Up")->click();
    QCOMPARE(bank->memData()[0].Count, qint16(1));
    child<QToolButton>(*bank, "ud1Down")->click();
    QCOMPARE(bank->memData()[0].Count, qint16(0));
}

void TestBank::enterChainAndAddMode()
{
    auto bank = open();
    QTest::mouseClick(child<QToolButton>(*bank, "btnNew"), Qt::LeftButton);
    QVERIFY(bank->inAddMode());
    QVERIFY(!child<QTreeWidget>(*bank, "lv1")->isEnabled());
    QVERIFY(!child<QLineEdit>(*bank, "edtSearch")->isEnabled());
    auto *code = child<QLineEdit>(*bank, "edtCode");
    code->setFocus();
    TestSupport::typeText(code, "55");
    QTest::keyClick(code, Qt::Key_Return);
    TestSupport::typeText(QApplication::focusWidget(), "Lamp");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TestSupport::typeText(QApplication::focusWidget(), "1200");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TestSupport::typeText(QApplication::focusWidget(), "4");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*bank, "edtCount"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // saves
    QVERIFY(!bank->inAddMode());
    QCOMPARE(bank->memData().size(), 4);
    QCOMPARE(bank->memData().last().Name, QString("Lamp"));
    QCOMPARE(bank->memData().last().Price, qint64(12000000));
    QCOMPARE(QFile(m_path).size(), 4 * 48);
    QVERIFY(code->text().isEmpty());
}

void TestBank::savedNameTellsOfLostCharacters_data()
{
    QTest::addColumn<bool>("adding");  // else the first goods is changed
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QByteArray>("nameBytes");  // as the file holds them afterwards
    QTest::addColumn<QStringList>("informations");
    QTest::addColumn<int>("errors");
    const QString lead =
        "کالا ذخیره شد، ولی این نویسه‌ها در پرونده کالاها جایی ندارند و به جای هر یک «?» نوشته شد:\n";
    QTest::newRow("added with a symbol")
        << true << "Lamp ☺" << "12" << QByteArray("Lamp ?") << QStringList{lead + "نام کالا: «☺»"} << 0;
    QTest::newRow("changed with letters lost") << false << "قلم 中😀中" << "12"
                                               << QByteArray::fromHex("dee1e3 20 3f3f3f")
                                               << QStringList{lead + "نام کالا: «中»، «😀»"} << 0;
    QTest::newRow("changed with best fits only")
        << false << "خانۀ ﷼" << "12" << QByteArray::fromHex("cec7e4e5 20 d1edc7e1") << QStringList{} << 0;
    QTest::newRow("cut off by the field, not told")
        << true << QString(20, 'x') + "☺" << "12" << QByteArray(20, 'x') << QStringList{} << 0;
    QTest::newRow("refused entry tells only why")
        << true << "Lamp ☺" << "twelve" << QByteArray() << QStringList{} << 1;
}

void TestBank::savedNameTellsOfLostCharacters()
{
    QFETCH(bool, adding);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QByteArray, nameBytes);
    QFETCH(QStringList, informations);
    QFETCH(int, errors);
    auto bank = open();
    if (adding) {
        QTest::mouseClick(child<QToolButton>(*bank, "btnNew"), Qt::LeftButton);
        child<QLineEdit>(*bank, "edtCode")->setText("55");
        child<QLineEdit>(*bank, "edtCountEx")->setText("4");
    } else {
        child<QTreeWidget>(*bank, "lv1")->setCurrentItem(itemNamed(*bank, "Pen"));
    }
    child<QLineEdit>(*bank, "edtName")->setText(name);
    child<QLineEdit>(*bank, "edtPrice")->setText(price);
    QTest::mouseClick(child<QToolButton>(*bank, "btnADD"), Qt::LeftButton);
    QCOMPARE(m_messages.errors.size(), errors);
    QCOMPARE(m_messages.informations, informations);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (errors > 0) {
        QCOMPARE(bytes.size(), 3 * 48);
        return;
    }
    const qsizetype record = adding ? 3 * 48 : 0;
    QCOMPARE(bytes.size(), (adding ? 4 : 3) * 48);
    QCOMPARE(bytes.mid(record + 5, quint8(bytes.at(record + 4))), nameBytes);
    // The list shows the name as the file keeps it, not as it was typed.
    auto *list = child<QTreeWidget>(*bank, "lv1");
    QCOMPARE(list->topLevelItem(adding ? 3 : 0)->text(4), Windows1256::decode(nameBytes));
}

void TestBank::deleteAnsweredNo()
{
    auto bank = open();
    auto *list = child<QTreeWidget>(*bank, "lv1");
    bank->PageSelChange(1);
    bank->FillList(true);
    list->setCurrentItem(list->topLevelItem(0));
    m_messages.answer = UserMessages::Answer::No;
    QFile::remove(m_path);
    QTest::mouseClick(child<QToolButton>(*bank, "btnDelete"), Qt::LeftButton);
    QCOMPARE(m_messages.questions, QStringList{"آیا از پاک کردن این آیتم مطمئنید؟"});
    QCOMPARE(bank->memData().size(), 3);
    QCOMPARE(child<QTabBar>(*bank, "PageSel")->currentIndex(), 0);
    QCOMPARE(QFile(m_path).size(), 3 * 48);  // rewritten all the same

    list->setCurrentItem(list->topLevelItem(0));
    m_messages.answer = UserMessages::Answer::Yes;
    QTest::mouseClick(child<QToolButton>(*bank, "btnDelete"), Qt::LeftButton);
    QCOMPARE(names(list), (QStringList{"A12", "كتاب"}));
}

void TestBank::purchase_data()
{
    QTest::addColumn<QList<int>>("counts");        // order counts of Pen, A12, كتاب
    QTest::addColumn<QString>("lastRow");           // description already in the last row
    QTest::addColumn<QStringList>("descriptions");  // the invoice's rows afterwards
    QTest::addColumn<QStringList>("totals");
    QTest::newRow("two goods on a new invoice") << QList<int>{3, 3, 0} << "" << QStringList{"Pen", "A12"}
                                                << QStringList{"7500", "1"};
    QTest::newRow("a filled last row stays") << QList<int>{0, 0, 1} << "Service"
                                             << QStringList{"Service", "كتاب"} << QStringList{"", "1"};
    QTest::newRow("nothing ordered") << QList<int>{0, 0, 0} << "" << QStringList{""} << QStringList{""};
}

void TestBank::purchase()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, lastRow);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, totals);
    TfrmTolvexMain::Options options = TestSupport::options();
    options.goodsPath = m_path;
    TfrmTolvexMain window(&m_messages, options);
    window.setNumberLocale(english);
    window.document()->items()->setCell(0, 1, lastRow);
    const QByteArray before = [this] {
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QFile::remove(m_path + ".check");
    QTimer::singleShot(0, this, [counts] {
        auto *bank = qobject_cast<TfrmBank *>(QApplication::activeModalWidget());
        QVERIFY(bank);
        for (int i = 0; i < counts.size(); ++i)
            bank->memData()[i].Count = qint16(counts.at(i));
        QTest::mouseClick(bank->findChild<QPushButton *>("btn1"), Qt::LeftButton);
    });
    window.action("actBank")->trigger();
    InvoiceItemsModel *items = window.document()->items();
    QStringList shown;
    QStringList rowTotals;
    for (int row = 0; row < items->rowCount(); ++row) {
        shown.append(items->cell(row, 1));
        rowTotals.append(items->cell(row, 4));
    }
    QCOMPARE(shown, descriptions);
    if (descriptions.size() > 1 && descriptions.first() == "Pen") {
        QCOMPARE(items->cell(0, 2), QString("3"));
        QCOMPARE(items->cell(0, 3), QString("2500"));
        QCOMPARE(rowTotals.at(0), QString("7500"));
        // 0.5 x 3 rounded down; the totals computation leaves it, the price not being whole.
        QCOMPARE(rowTotals.at(1), QString("1"));
    }
    // Bought goods make the invoice modified, so that closing asks before they are lost.
    QCOMPARE(window.document()->isModified(), (counts != QList<int>{0, 0, 0}));
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.LoadDataFile(&error));
    QCOMPARE(store.memData[0].CountEx, qint16(5 - counts[0]));
    QCOMPARE(store.memData[1].CountEx, qint16(3 - counts[1]));
    QCOMPARE(store.memData[2].CountEx, qint16(10 - counts[2]));
    if (counts == QList<int>{0, 0, 0}) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    Q_UNUSED(totals);
}

void TestBank::backForgetsCountsButKeepsEdits()
{
    TfrmTolvexMain::Options options = TestSupport::options();
    options.goodsPath = m_path;
    TfrmTolvexMain window(&m_messages, options);
    QTimer::singleShot(0, this, [] {
        auto *bank = qobject_cast<TfrmBank *>(QApplication::activeModalWidget());
        QVERIFY(bank);
        bank->memData()[0].Count = 2;
        QString error;
        QVERIFY(bank->store().append({"9", "Glue", "300", "6", "0"}, &error));
        QTest::mouseClick(bank->findChild<TKVImageBtn *>("btnBack"), Qt::LeftButton, {}, QPoint(15, 15));
    });
    window.action("actBank")->trigger();
    QCOMPARE(window.document()->items()->rowCount(), 1);
    QVERIFY(window.document()->items()->cell(0, 1).isEmpty());
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.LoadDataFile(&error));
    QCOMPARE(store.memData.size(), 4);
    QCOMPARE(store.memData[0].CountEx, qint16(5));
    QCOMPARE(store.memData[3].Name, QString("Glue"));
}

QTEST_MAIN(TestBank)
#include "tst_bank.moc"
