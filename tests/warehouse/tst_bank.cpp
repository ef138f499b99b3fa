/*
 * Qt Test suite that drives the warehouse dialog TfrmBank with real key, mouse and wheel events,
 * both alone and opened from the TfrmTolvexMain action. Before each test, init writes a three-item
 * catalogue into a temporary folder. Each test then opens a window on that file through
 * TestSupport and checks the goods list, the edit fields, the order counts in memData(), the
 * dialogs recorded by RecordingMessages and the bytes written back to the file. The helpers at the
 * top read the list by model row, with the goods name in column 4 and the code in column 5. The
 * purchase tests open the dialog modally from the main window, so a zero-delay timer drives it
 * from inside its own event loop.
 */
#include "app/TfrmBank.h"
#include "app/TfrmTolvexMain.h"
#include "core/Windows1256.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "support/WarehouseWindow.h"
#include "warehouse/GoodsStore.h"
#include "widgets/TKVImageBtn.h"

#include <memory>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>

namespace {

// Fixed locale passed to every window, so the expected texts such as "2500" and "12.5" do not
// depend on the machine's settings; numberKeys swaps in a Persian locale to see the separators
// change.
const QLocale english(QLocale::English, QLocale::UnitedStates);

QString cell(QTreeView *list, int row, int column)
{
    // An out-of-range row gives an invalid index whose data is empty, so a missing row reads as an
    // empty string rather than failing.
    return list->model()->index(row, column).data().toString();
}

QStringList names(QTreeView *list)
{
    QStringList result;
    // Reads in model order, which is the order the list shows, so comparisons also check ordering
    // (file order, not sorted).
    for (int i = 0; i < list->model()->rowCount(); ++i)
        result.append(cell(list, i, 4));
    return result;
}

// The row's shown cells, in the list's viewport.
QRect rowRect(QTreeView *list, int row)
{
    QRect rect;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        // Hidden columns are skipped so the union covers only what is on screen and its center
        // lands on a visible cell; column 0 is hidden in this list.
        if (!list->isColumnHidden(column))
            rect |= list->visualRect(list->model()->index(row, column));
    }
    return rect;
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
    void quickClicksAllCount_data();
    void quickClicksAllCount();
    void upDownKeys();
    void tabChangesRefill_data();
    void tabChangesRefill();
    void enterActsWhereItIsPressed_data();
    void enterActsWhereItIsPressed();
    void enterInSearchGoesToTheFirstHit_data();
    void enterInSearchGoesToTheFirstHit();
    void fieldsFollowTheWindow_data();
    void fieldsFollowTheWindow();
    void numberKeys_data();
    void numberKeys();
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
    QModelIndex itemNamed(TfrmBank &bank, const QString &name);
    // Finds by object name and type; it gives null when no such child exists, so every name used
    // here must match the window's widgets.
    template <typename T> T *child(TfrmBank &bank, const char *name)
    {
        return bank.findChild<T *>(QString::fromLatin1(name));
    }

    // Takes the place of the window's message boxes: it records questions, errors and
    // informations, and its answer field decides what a question returns.
    RecordingMessages m_messages;
    // Lives for the whole run; every test reuses the same catalogue file inside it, rewritten by
    // init.
    QTemporaryDir m_folder;
    QString m_path;
};

void TestBank::initTestCase()
{
    // Runs once, before the first test; the path is fixed here and each init overwrites the file
    // at it.
    TestSupport::prepare();
    m_path = m_folder.filePath("Data.kvdf");
}

void TestBank::init()
{
    // A tip left over from an earlier test would make QToolTip::isVisible true in numberKeys, so
    // it is hidden first.
    QToolTip::hideText();
    m_messages = RecordingMessages();
    // Each test starts from Pen (code 3120, stored price 25000000 shown as 2500, stock 5), A12
    // (code 7, stock 3) and كتاب (code 8, stock 10); the fourth value is the stock, as purchase
    // checks 5, 3 and 10 minus the counts bought.
    writeCatalogue({{3120, "Pen", 25000000, 5, 0}, {7, "A12", 5000, 3, 0}, {8, "كتاب", 10000, 10, 0}});
}

void TestBank::writeCatalogue(const QList<TDataMem> &goods)
{
    // A failure here ends only this helper, so tests call it before open() to replace the init
    // catalogue.
    QVERIFY(TestSupport::writeCatalogue(m_path, goods));
}

std::unique_ptr<TfrmBank> TestBank::open()
{
    // The returned pointer owns the window, so it is destroyed when the test function returns.
    return TestSupport::openWarehouse(&m_messages, m_path, english);
}

QModelIndex TestBank::itemNamed(TfrmBank &bank, const QString &name)
{
    auto *list = child<QTreeView>(bank, "lv1");
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        // First row whose name matches; an invalid index comes back when none does.
        if (cell(list, i, 4) == name)
            return list->model()->index(i, 0);
    }
    return {};
}

void TestBank::windowLayout()
{
    auto bank = open();
    QCOMPARE(bank->windowTitle(), QString("انبار"));
    QCOMPARE(bank->size(), QSize(588, 411));
    QCOMPARE(bank->minimumSize(), QSize(400, 280));
    QCOMPARE(bank->layoutDirection(), Qt::RightToLeft);
    // The window has no close button; leaving it goes through btnBack or btn1.
    QVERIFY(!(bank->windowFlags() & Qt::WindowCloseButtonHint));
    auto *tabs = child<QTabBar>(*bank, "PageSel");
    QCOMPARE(tabs->tabText(0), QString("انتخاب کالا"));
    QCOMPARE(tabs->tabText(1), QString("کالاهای انتخاب شده"));
    QCOMPARE(tabs->tabText(2), QString("جستجو"));
    auto *list = child<QTreeView>(*bank, "lv1");
    QVERIFY(list->isColumnHidden(0));
    QCOMPARE(list->model()->headerData(5, Qt::Horizontal).toString(), QString("کد"));
    // File order, not alphabetical: Pen, A12, then كتاب.
    QCOMPARE(names(list), (QStringList{"Pen", "A12", "كتاب"}));
    QCOMPARE(cell(list, 0, 5), QString("3120"));
    // The stored price 25000000 is shown as 2500 in column 3, while column 5 shows the code 3120
    // unchanged.
    QCOMPARE(cell(list, 0, 3), QString("2500"));
    QCOMPARE(child<QPushButton>(*bank, "btn1")->toolTip(),
             QString("تایید خرید کالا از انبار و اضافه کردن آنها به تولوکس"));
    QCOMPARE(child<TKVImageBtn>(*bank, "btnBack")->toolTip(),
             QString("بازگشت به تولوکس (\u2068Alt+B\u2069)"));
    // The image button's drawn size; backForgetsCountsButKeepsEdits clicks at (15, 15), its
    // center.
    QCOMPARE(child<TKVImageBtn>(*bank, "btnBack")->displayed().size(), QSize(30, 30));
    // The placeholder label stands in the empty search field while the window opens.
    QVERIFY(child<QLabel>(*bank, "pnllblSearch")->isVisible());
}

void TestBank::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // "12" is found in A12's name and in Pen's code 3120, so matching looks at both columns; A12's
    // code 7 alone would not match.
    QTest::newRow("in codes and names") << "12" << QStringList{"Pen", "A12"};
    QTest::newRow("letter case matters") << "pen" << QStringList{};
    QTest::newRow("empty finds nothing") << "" << QStringList{};
    // Typed in the Persian keyboard's letter forms, yet found under the code page's forms stored
    // in the file.
    QTest::newRow("persian keyboard finds code-page letters") << "کتاب" << QStringList{"كتاب"};
    // Persian digits are read as 312, which occurs in Pen's code 3120.
    QTest::newRow("persian digits") << "۳۱۲" << QStringList{"Pen"};
}

void TestBank::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    auto bank = open();
    auto *search = child<QLineEdit>(*bank, "edtSearch");
    search->setFocus();
    // Typing switches to the search tab by itself, but empty text cannot be typed, so the tab is
    // selected directly for that row.
    if (text.isEmpty()) {
        bank->PageSelChange(2);
    } else {
        TestSupport::typeText(search, text);
    }
    QCOMPARE(child<QTabBar>(*bank, "PageSel")->currentIndex(), 2);
    QCOMPARE(names(child<QTreeView>(*bank, "lv1")), found);
    // The placeholder shows only while the search field is empty.
    QCOMPARE(child<QLabel>(*bank, "pnllblSearch")->isVisible(), text.isEmpty());
}

void TestBank::selectedTab()
{
    auto bank = open();
    // Order count 2 on A12 (row 1); the selected-goods tab then lists it alone, and tab 0 lists
    // all three again.
    bank->store().setOrderCount(1, 2);
    bank->PageSelChange(1);
    QCOMPARE(names(child<QTreeView>(*bank, "lv1")), QStringList{"A12"});
    QCOMPARE(child<QTabBar>(*bank, "PageSel")->currentIndex(), 1);
    bank->PageSelChange(0);
    QCOMPARE(names(child<QTreeView>(*bank, "lv1")).size(), 3);
}

void TestBank::selectingFillsTheFields()
{
    writeCatalogue({{1, "Small", 10000, 2, 0}, {2, "Big", 10000, 10, 5}});
    auto bank = open();
    auto *list = child<QTreeView>(*bank, "lv1");
    // Order count 5 on Big; FillList(true) refreshes the list with it before any item is selected.
    bank->store().setOrderCount(1, 5);
    bank->FillList(true);
    // Small is selected first so that the fields afterwards prove they were replaced from Big
    // rather than left from Small.
    list->setCurrentIndex(itemNamed(*bank, "Small"));
    list->setCurrentIndex(itemNamed(*bank, "Big"));
    // edtCount holds the order count and edtCountEx the stock, here 5 and 10.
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
    // With stock 5 in the field, typing 7 as an order count leaves 5: the order is held to the
    // stock.
    TestSupport::typeText(count, "7");
    QCOMPARE(count->text(), QString("5"));
    // Persian digits are typed as ASCII, letters not at all.
    stock->clear();
    // With the stock field empty the save button stays disabled; once name, price and stock are
    // all filled it is enabled again.
    QVERIFY(!child<QToolButton>(*bank, "btnADD")->isEnabled());
    stock->setFocus();
    TestSupport::typeText(stock, "۱x2");
    // "۱x2" becomes "12": the Persian one is typed as 1 and the x is dropped.
    QCOMPARE(stock->text(), QString("12"));
    QVERIFY(child<QToolButton>(*bank, "btnADD")->isEnabled());
}

void TestBank::mouseStepping()
{
    writeCatalogue({{1, "Pen", 10000, 3, 0}});
    auto bank = open();
    auto *list = child<QTreeView>(*bank, "lv1");
    QWidget *viewport = list->viewport();
    const QPoint where = rowRect(list, 0).center();
    // A left press steps the row's order up once at once, then the timer repeats while the button
    // is held.
    QTest::mousePress(viewport, Qt::LeftButton, {}, where);
    QCOMPARE(bank->memData()[0].Count, qint16(1));
    // Stock is 3, so the repeats stop at 3; the extra 250 ms wait shows no step past it.
    QTRY_COMPARE_WITH_TIMEOUT(bank->memData()[0].Count, qint16(3), 2000);
    QTest::qWait(250);
    QCOMPARE(bank->memData()[0].Count, qint16(3));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, where);
    // Releasing the button stops the repeat timer, and column 1 of the list shows the count
    // reached.
    QVERIFY(!bank->timer()->isActive());
    QCOMPARE(cell(list, 0, 1), QString("3"));

    QTest::mousePress(viewport, Qt::RightButton, {}, where);
    QCOMPARE(bank->memData()[0].Count, qint16(3)); // the first step down waits for the timer
    // Stepping down ends at zero and the timer stops by itself there, even while the right button
    // is still held.
    QTRY_COMPARE_WITH_TIMEOUT(bank->memData()[0].Count, qint16(0), 2000);
    QTRY_VERIFY(!bank->timer()->isActive());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, where);

    // The up-down arrows step the selected item too.
    child<QToolButton>(*bank, "ud1Up")->click();
    // The arrows act on the row selected by the earlier presses, one step per click.
    QCOMPARE(bank->memData()[0].Count, qint16(1));
    child<QToolButton>(*bank, "ud1Down")->click();
    QCOMPARE(bank->memData()[0].Count, qint16(0));
}

void TestBank::quickClicksAllCount_data()
{
    QTest::addColumn<int>("doubleClicks");
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("count");
    // Three double-clicks with stock 10 give 6, two steps each; with stock 5 the same clicks are
    // held at 5.
    QTest::newRow("each double-click is two steps") << 3 << 10 << 6;
    QTest::newRow("held to the stock") << 3 << 5 << 5;
}

void TestBank::quickClicksAllCount()
{
    QFETCH(int, doubleClicks);
    QFETCH(int, stock);
    QFETCH(int, count);
    writeCatalogue({{1, "Pen", 10000, qint16(stock), 0}});
    auto bank = open();
    auto *list = child<QTreeView>(*bank, "lv1");
    // The point is mapped into window coordinates because the events go to the window handle and
    // reach the list through Qt's normal delivery, as real clicks would.
    const QPoint where = list->viewport()->mapTo(bank.get(), rowRect(list, 0).center());
    // Clicks in quick succession reach the window in pairs, the second as a double-click.
    for (int i = 0; i < doubleClicks; ++i)
        QTest::mouseDClick(bank->windowHandle(), Qt::LeftButton, {}, where);
    QCOMPARE(bank->memData()[0].Count, qint16(count));
    QCOMPARE(cell(list, 0, 1), QString::number(count));
    // No repeat is left running after the last release, so the count cannot creep on after the
    // check.
    QVERIFY(!bank->timer()->isActive());
}

void TestBank::upDownKeys()
{
    writeCatalogue({{1, "Pen", 10000, 3, 0}});
    auto bank = open();
    auto *list = child<QTreeView>(*bank, "lv1");
    // A current item is needed; the arrow keys step the order count of that item.
    list->setCurrentIndex(list->model()->index(0, 0));
    // One stop in the focus chain, between the delete button and the order count.
    auto *remove = child<QToolButton>(*bank, "btnDelete");
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Tab);
    QWidget *upDown = child<QWidget>(*bank, "ud1");
    QCOMPARE(QApplication::focusWidget(), upDown);
    // Four Up presses on stock 3 stop at 3; one Down then gives 2, and column 1 follows.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(upDown, Qt::Key_Up);
    QCOMPARE(bank->memData()[0].Count, qint16(3));
    QTest::keyClick(upDown, Qt::Key_Down);
    QCOMPARE(bank->memData()[0].Count, qint16(2));
    QCOMPARE(cell(list, 0, 1), QString("2"));
    QTest::keyClick(upDown, Qt::Key_Tab);
    // Tab leaves the up-down control for the order count field, the next stop after it.
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*bank, "edtCount"));
}

void TestBank::tabChangesRefill_data()
{
    QTest::addColumn<QString>("how"); // keys, wheel, click; "click again" clicks the shown tab
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("shown");
    // Each way of changing tabs is tried on both other tabs, six rows, plus the click-again row.
    for (const QString how : {"keys", "wheel", "click"}) {
        QTest::addRow("%s to the selected goods", qPrintable(how)) << how << 1 << QStringList{"A12"};
        QTest::addRow("%s to the search", qPrintable(how)) << how << 2 << QStringList{};
    }
    // Clicking the already shown tab must refill too: Pen gets an order between the two clicks and
    // then shows beside A12.
    QTest::newRow("click on the shown tab again") << "click again" << 1 << QStringList{"Pen", "A12"};
}

void TestBank::tabChangesRefill()
{
    QFETCH(QString, how);
    QFETCH(int, tab);
    QFETCH(QStringList, shown);
    auto bank = open();
    // A12 gets order count 2, so the selected-goods tab lists it alone.
    bank->store().setOrderCount(1, 2);
    auto *tabs = child<QTabBar>(*bank, "PageSel");
    auto *list = child<QTreeView>(*bank, "lv1");
    const auto go = [&](int target) {
        // Right to left: the left arrow and the wheel turned down go to the next tab.
        const int steps = target - tabs->currentIndex();
        if (how == "keys") {
            tabs->setFocus();
            for (int i = 0; i < qAbs(steps); ++i)
                QTest::keyClick(tabs, steps > 0 ? Qt::Key_Left : Qt::Key_Right);
        } else if (how == "wheel") {
            const QPointF at = tabs->rect().center();
            for (int i = 0; i < qAbs(steps); ++i) {
                QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, steps > 0 ? -120 : 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(tabs, &wheel);
            }
        } else {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(target).center());
        }
        // Every way must land on the target tab, checked before the list is compared.
        QCOMPARE(tabs->currentIndex(), target);
    };
    go(tab);
    if (how == "click again") {
        // Pen (row 0) is given an order only after the tab is shown, so only a refill on the
        // repeated click can make it appear.
        bank->store().setOrderCount(0, 1);
        go(tab);
    }
    QCOMPARE(names(list), shown);
    go(0);
    // Back on tab 0 all three goods show again, whatever the other tab filtered.
    QCOMPARE(names(list), (QStringList{"Pen", "A12", "كتاب"}));
}

void TestBank::enterActsWhereItIsPressed_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("confirms");
    // Also the focus after Enter on a window that stays open; btn1 is the only row that closes it.
    QTest::addColumn<QString>("focusAfter"); // empty: the window is closed
    QTest::addColumn<bool>("addMode");
    QTest::addColumn<int>("questions");
    QTest::newRow("search field") << "edtSearch" << false << "lv1" << false << 0;
    QTest::newRow("goods list") << "lv1" << false << "lv1" << false << 0;
    QTest::newRow("tabs") << "PageSel" << false << "PageSel" << false << 0;
    QTest::newRow("up-down") << "ud1" << false << "ud1" << false << 0;
    QTest::newRow("save button saves") << "btnADD" << false << "btnADD" << false << 0;
    // Enter on the new button enters add mode and moves focus to the code field.
    QTest::newRow("new button adds") << "btnNew" << false << "edtCode" << true << 0;
    // Enter on delete asks one question through the recorded messages; Pen's stock in the file
    // stays 5 afterwards.
    QTest::newRow("delete button asks") << "btnDelete" << false << "btnDelete" << false << 1;
    // Only btn1 confirms the purchase: the dialog is accepted and hidden.
    QTest::newRow("confirm button buys") << "btn1" << true << "" << false << 0;
}

void TestBank::enterActsWhereItIsPressed()
{
    QFETCH(QString, widget);
    QFETCH(bool, confirms);
    QFETCH(QString, focusAfter);
    QFETCH(bool, addMode);
    QFETCH(int, questions);
    auto bank = open();
    auto *list = child<QTreeView>(*bank, "lv1");
    list->setCurrentIndex(list->model()->index(0, 0));
    // Pen, the current item, gets order count 2, so a confirmed purchase lowers its stock in the
    // file from 5 to 3.
    bank->store().setOrderCount(0, 2);
    auto *target = bank->findChild<QWidget *>(widget);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(bank->result() == QDialog::Accepted, confirms);
    QCOMPARE(bank->isVisible(), !confirms);
    // After the dialog closes there may be no focus widget at all, so the focus is checked only
    // while it is open.
    if (!confirms)
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(bank->inAddMode(), addMode);
    QCOMPARE(m_messages.questions.size(), questions);
    // A fresh store reads the file back, so the check sees what was written, not the window's
    // memory.
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.load(&error));
    QCOMPARE(store.goods()[0].CountEx, qint16(confirms ? 3 : 5));
}

void TestBank::enterInSearchGoesToTheFirstHit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected"); // empty: no hit, the search field keeps the focus
    // "12" hits Pen first (through its code 3120), before A12, so Enter goes to Pen.
    QTest::newRow("hits") << "12"
                          << "Pen";
    QTest::newRow("no hit") << "xyz"
                            << "";
}

void TestBank::enterInSearchGoesToTheFirstHit()
{
    QFETCH(QString, text);
    QFETCH(QString, selected);
    auto bank = open();
    auto *search = child<QLineEdit>(*bank, "edtSearch");
    auto *list = child<QTreeView>(*bank, "lv1");
    search->setFocus();
    TestSupport::typeText(search, text);
    // Enter in the search field neither closes the window nor orders.
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(bank->isVisible());
    if (selected.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), search);
        return;
    }
    QCOMPARE(QApplication::focusWidget(), list);
    // The current row is Pen, it is selected, and the fields are filled from it; its order count
    // stays 0.
    QCOMPARE(list->currentIndex().siblingAtColumn(4).data().toString(), selected);
    QVERIFY(list->selectionModel()->isRowSelected(list->currentIndex().row()));
    QCOMPARE(child<QLineEdit>(*bank, "edtName")->text(), selected);
    QCOMPARE(bank->memData()[0].Count, qint16(0)); // reaching an item orders nothing
}

void TestBank::fieldsFollowTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    // The minimum size, the opening size and a larger one.
    QTest::newRow("smallest") << QSize(400, 280);
    QTest::newRow("as opened") << QSize(588, 411);
    QTest::newRow("widened") << QSize(1000, 500);
}

void TestBank::fieldsFollowTheWindow()
{
    QFETCH(QSize, size);
    auto bank = open();
    bank->resize(size);
    // A resize may take effect after a round through the window system, so the size is polled
    // before the layout is checked.
    QTRY_COMPARE(bank->size(), size);
    QApplication::processEvents();
    for (const char *name :
         {"img1", "btn1", "btnBack", "edtCode", "edtName", "edtPrice", "edtCountEx", "edtCount", "edtSearch",
          "pnllblSearch", "btnADD", "btnNew", "btnDelete", "ud1"}) {
        auto *widget = child<QWidget>(*bank, name);
        // A visible region equal to the widget's whole rect means no sibling covers it and the
        // window does not clip it at this size.
        QVERIFY2(widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect()), name);
    }
    // The placeholder at the search field's right end, where typing starts.
    auto *search = child<QLineEdit>(*bank, "edtSearch");
    const QRect placeholder = child<QLabel>(*bank, "pnllblSearch")->geometry();
    QVERIFY(search->rect().contains(placeholder));
    // The placeholder sits inside the search field within 12 pixels of its right end, where
    // right-to-left typing starts.
    QVERIFY2(search->width() - placeholder.right() < 12, qPrintable(QString::number(placeholder.right())));
    // The largest code fits its field.
    auto *code = child<QLineEdit>(*bank, "edtCode");
    // 2147483647 is the largest 32-bit int, the largest code the field accepts; with an 8-pixel
    // margin it must fit the field's width.
    QVERIFY(code->fontMetrics().horizontalAdvance("2147483647") + 8 <= code->width());
}

void TestBank::numberKeys_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("field");
    // Typed into the field and then selected with Ctrl+A, so the typed text replaces it.
    QTest::addColumn<QString>("initial"); // all selected before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // The expected tip of the last refused key; an empty tip means no key is refused and no tip
    // shows.
    QTest::addColumn<QString>("tip"); // of the last refused key; empty: none refused
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    const QString wholeTip = "در این خانه فقط رقم نوشته می‌شود.";
    const QString priceTip = "قیمت فقط رقم و یک «%1» برای اعشار می‌پذیرد.";
    const QString codeTip =
        "کد فقط رقم می‌پذیرد و از 2147483647 بزرگ‌تر نمی‌شود.";
    QTest::newRow("price with a decimal point") << english << "edtPrice"
                                                << ""
                                                << "12.5"
                                                << "12.5"
                                                << "";
    // The second point is refused, so "1.2.5" becomes "1.25" and the tip names the point the
    // locale uses.
    QTest::newRow("price with one point only") << english << "edtPrice"
                                               << ""
                                               << "1.2.5"
                                               << "1.25" << priceTip.arg(".");
    QTest::newRow("price refuses a letter") << english << "edtPrice"
                                            << ""
                                            << "1a"
                                            << "1" << priceTip.arg(".");
    // In the English locale the Persian digits and decimal separator come out as "12.5".
    QTest::newRow("price in persian digits and separator") << english << "edtPrice"
                                                           << ""
                                                           << "۱۲٫۵"
                                                           << "12.5"
                                                           << "";
    // With the Persian locale a typed point becomes that locale's decimal separator.
    QTest::newRow("price with the persian locale's separator") << persian << "edtPrice"
                                                               << ""
                                                               << "12.5"
                                                               << "12٫5"
                                                               << "";
    // The Persian group separator is refused like any other non-digit, leaving "15".
    QTest::newRow("persian locale refuses its group separator") << persian << "edtPrice"
                                                                << ""
                                                                << "1٬5"
                                                                << "15" << priceTip.arg("٫");
    // The selected "1.5" is replaced by what is typed, so the new point is allowed: the old one
    // goes with the selection.
    QTest::newRow("price point over a selected one") << english << "edtPrice"
                                                     << "1.5"
                                                     << ".5"
                                                     << ".5"
                                                     << "";
    // Stock takes whole numbers only: the point is refused and "1.5" becomes "15".
    QTest::newRow("stock is whole") << english << "edtCountEx"
                                    << ""
                                    << "1.5"
                                    << "15" << wholeTip;
    QTest::newRow("order count in persian digits") << english << "edtCount"
                                                   << ""
                                                   << "۳"
                                                   << "3"
                                                   << "";
    QTest::newRow("code up to the largest") << english << "edtCode"
                                            << ""
                                            << "2147483647"
                                            << "2147483647"
                                            << "";
    // The last 8 would take the value past 2147483647, so that key alone is refused and nine
    // digits remain.
    QTest::newRow("code past the largest") << english << "edtCode"
                                           << ""
                                           << "2147483648"
                                           << "214748364" << codeTip;
    QTest::newRow("code of ten nines") << english << "edtCode"
                                       << ""
                                       << "9999999999"
                                       << "999999999" << codeTip;
    // Leading zeros are kept; ten characters are allowed because the value, 12, is still in range.
    QTest::newRow("code with leading zeros") << english << "edtCode"
                                             << ""
                                             << "0000000012"
                                             << "0000000012"
                                             << "";
    // Over a fully selected largest code, 9 replaces it rather than being added to it.
    QTest::newRow("code typed over the largest") << english << "edtCode"
                                                 << "2147483647"
                                                 << "9"
                                                 << "9"
                                                 << "";
    QTest::newRow("code refuses a letter") << english << "edtCode"
                                           << ""
                                           << "1x"
                                           << "1" << codeTip;
}

void TestBank::numberKeys()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, field);
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    // Built here rather than through open(), which always uses the English locale.
    auto bank = std::make_unique<TfrmBank>(&m_messages, m_path, locale);
    bank->show();
    QVERIFY(QTest::qWaitForWindowActive(bank.get()));
    auto *edit = child<QLineEdit>(*bank, qPrintable(field));
    edit->setFocus();
    if (!initial.isEmpty()) {
        TestSupport::typeText(edit, initial);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    }
    TestSupport::typeText(edit, typed);
    QCOMPARE(edit->text(), text);
    QCOMPARE(QToolTip::isVisible(), !tip.isEmpty());
    if (!tip.isEmpty()) {
        QCOMPARE(QToolTip::text(), tip);
        // Shown under the field, not over what is typed.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // QTipLabel is the class Qt's tooltip window uses; its top must be at or below the
            // field's bottom edge in global coordinates.
            if (window->inherits("QTipLabel") && window->isVisible())
                QVERIFY(window->geometry().top() >= edit->mapToGlobal(QPoint(0, edit->height())).y());
        }
    } else if (field == "edtPrice") {
        // What the field takes, the catalogue reads as a price.
        QString error;
        // The accepted price text is put into a goods record for the store to convert; a failure
        // shows the store's error text.
        QVERIFY2(bank->store().convert({"1", "Pen", text, "1", "0"}, &error).has_value(), qPrintable(error));
    }
    // Refused keys only show a tip, never an error message.
    QVERIFY(m_messages.errors.isEmpty());
}

void TestBank::enterChainAndAddMode()
{
    auto bank = open();
    QTest::mouseClick(child<QToolButton>(*bank, "btnNew"), Qt::LeftButton);
    QVERIFY(bank->inAddMode());
    // In add mode the list and the search field are disabled until the new item is saved.
    QVERIFY(!child<QTreeView>(*bank, "lv1")->isEnabled());
    QVERIFY(!child<QLineEdit>(*bank, "edtSearch")->isEnabled());
    auto *code = child<QLineEdit>(*bank, "edtCode");
    code->setFocus();
    TestSupport::typeText(code, "55");
    // Enter moves focus along code, name, price and stock, so the later typing goes to whichever
    // field has the focus.
    QTest::keyClick(code, Qt::Key_Return);
    TestSupport::typeText(QApplication::focusWidget(), "Lamp");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TestSupport::typeText(QApplication::focusWidget(), "1200");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TestSupport::typeText(QApplication::focusWidget(), "4");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*bank, "edtCount"));
    // Enter on the order count saves the new item and leaves add mode.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // saves
    QVERIFY(!bank->inAddMode());
    QCOMPARE(bank->memData().size(), 4);
    QCOMPARE(bank->memData().last().Name, QString("Lamp"));
    // A price typed as 1200 is stored as 12000000, the same factor as 25000000 shown as 2500.
    QCOMPARE(bank->memData().last().Price, qint64(12000000));
    // The file grows to four records of 48 bytes, one per goods entry, as the other size checks
    // here assume.
    QCOMPARE(QFile(m_path).size(), 4 * 48);
    // The code field is cleared after saving, ready for the next item.
    QVERIFY(code->text().isEmpty());
    // The focus is on the new button then, and Enter there starts the next item, not a purchase.
    QCOMPARE(QApplication::focusWidget(), child<QToolButton>(*bank, "btnNew"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(bank->isVisible());
    QVERIFY(bank->inAddMode());
    QCOMPARE(QApplication::focusWidget(), code);
}

void TestBank::savedNameTellsOfLostCharacters_data()
{
    // When false, Pen is selected and changed instead of a new goods entry being added.
    QTest::addColumn<bool>("adding"); // else the first goods is changed
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    // As written in the file after saving; compared byte for byte.
    QTest::addColumn<QByteArray>("nameBytes"); // as the file holds them afterwards
    QTest::addColumn<QStringList>("informations");
    QTest::addColumn<int>("errors");
    const QString lead =
        "کالا ذخیره شد، ولی این نویسه‌ها در پرونده کالاها جایی ندارند و به جای هر یک «?» نوشته شد:\n";
    QTest::newRow("added with a symbol")
        << true << "Lamp ☺"
        << "12" << QByteArray("Lamp ?") << QStringList{lead + "نام کالا: «☺»"} << 0;
    QTest::newRow("changed with letters lost")
        << false << "قلم 中😀中"
        << "12" << QByteArray::fromHex("dee1e3 20 3f3f3f") << QStringList{lead + "نام کالا: «中»، «😀»"} << 0;
    QTest::newRow("changed with best fits only")
        << false << "خانۀ ﷼"
        << "12" << QByteArray::fromHex("cec7e4e5 20 d1edc7e1") << QStringList{} << 0;
    // 21 characters, but the name field keeps the first 20, so the symbol never reaches the save
    // and nothing is told.
    QTest::newRow("cut off by the field, not told") << true << QString(20, 'x') + "☺"
                                                    << "12" << QByteArray(20, 'x') << QStringList{} << 0;
    // "twelve" is refused as a price: one error, nothing is told about the name, and nothing is
    // written.
    QTest::newRow("refused entry tells only why") << true << "Lamp ☺"
                                                  << "twelve" << QByteArray() << QStringList{} << 1;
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
        // Code and stock are filled only when adding; a changed item keeps its own.
        child<QLineEdit>(*bank, "edtCode")->setText("55");
        child<QLineEdit>(*bank, "edtCountEx")->setText("4");
    } else {
        child<QTreeView>(*bank, "lv1")->setCurrentIndex(itemNamed(*bank, "Pen"));
    }
    child<QLineEdit>(*bank, "edtName")->setText(name);
    child<QLineEdit>(*bank, "edtPrice")->setText(price);
    QTest::mouseClick(child<QToolButton>(*bank, "btnADD"), Qt::LeftButton);
    // Both message lists are compared in full, so a message that is not expected also fails the
    // row.
    QCOMPARE(m_messages.errors.size(), errors);
    QCOMPARE(m_messages.informations, informations);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (errors > 0) {
        // A refused entry leaves the file at its three original records.
        QCOMPARE(bytes.size(), 3 * 48);
        return;
    }
    // The new item is the fourth record, at 3 * 48; a changed Pen is the first, at 0.
    const qsizetype record = adding ? 3 * 48 : 0;
    QCOMPARE(bytes.size(), (adding ? 4 : 3) * 48);
    // The byte at offset 4 of the record is read as the name's length, and that many bytes from
    // offset 5 as the name.
    QCOMPARE(bytes.mid(record + 5, quint8(bytes.at(record + 4))), nameBytes);
    // The list shows the name as the file keeps it, not as it was typed.
    auto *list = child<QTreeView>(*bank, "lv1");
    // The list row is decoded from the saved bytes, so any lost character shows there as "?".
    QCOMPARE(cell(list, adding ? 3 : 0, 4), Windows1256::decode(nameBytes));
}

void TestBank::deleteAnsweredNo()
{
    auto bank = open();
    auto *list = child<QTreeView>(*bank, "lv1");
    bank->PageSelChange(1);
    bank->FillList(true);
    list->setCurrentIndex(list->model()->index(0, 0));
    // The next question is answered No; the file is removed so the check below can see that it
    // gets written again.
    m_messages.answer = UserMessages::Answer::No;
    QFile::remove(m_path);
    QTest::mouseClick(child<QToolButton>(*bank, "btnDelete"), Qt::LeftButton);
    // The question is asked once, and with No all three goods remain and the tabs return to the
    // first.
    QCOMPARE(m_messages.questions, QStringList{"آیا از پاک کردن این آیتم مطمئنید؟"});
    QCOMPARE(bank->memData().size(), 3);
    QCOMPARE(child<QTabBar>(*bank, "PageSel")->currentIndex(), 0);
    QCOMPARE(QFile(m_path).size(), 3 * 48); // rewritten all the same

    list->setCurrentIndex(list->model()->index(0, 0));
    // Answered Yes this time, the current first row, Pen, is removed from the list.
    m_messages.answer = UserMessages::Answer::Yes;
    QTest::mouseClick(child<QToolButton>(*bank, "btnDelete"), Qt::LeftButton);
    QCOMPARE(names(list), (QStringList{"A12", "كتاب"}));
}

void TestBank::purchase_data()
{
    // Order counts given in the same order as the catalogue rows.
    QTest::addColumn<QList<int>>("counts");        // order counts of Pen, A12, كتاب
    QTest::addColumn<QString>("lastRow");          // description already in the last row
    QTest::addColumn<QStringList>("descriptions"); // the invoice's rows afterwards
    QTest::addColumn<QStringList>("totals");
    QTest::newRow("two goods on a new invoice")
        << QList<int>{3, 3, 0} << "" << QStringList{"Pen", "A12"} << QStringList{"7500", "1"};
    QTest::newRow("a filled last row stays")
        << QList<int>{0, 0, 1} << "Service" << QStringList{"Service", "كتاب"} << QStringList{"", "1"};
    // With nothing ordered the invoice keeps its single empty row.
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
    // Column 1 of the invoice row holds the description, column 4 is read as the row total below.
    window.document()->items()->setCell(0, 1, lastRow);
    // File bytes before the purchase, to show that nothing is written back when nothing is
    // ordered.
    const QByteArray before = [this] {
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QFile::remove(m_path + ".check");
    // trigger() below opens the dialog modally and returns only when it closes, so this callback
    // runs inside the dialog's event loop; a failed check returns from the callback only.
    QTimer::singleShot(0, this, [counts] {
        auto *bank = qobject_cast<TfrmBank *>(QApplication::activeModalWidget());
        QVERIFY(bank);
        for (int i = 0; i < counts.size(); ++i)
            bank->store().setOrderCount(i, qint16(counts.at(i)));
        QTest::mouseClick(bank->findChild<QPushButton *>("btn1"), Qt::LeftButton);
    });
    // Blocks until btn1 is clicked in the callback above.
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
        // Column 2 holds the quantity 3 and column 3 the price 2500.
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
    QVERIFY(store.load(&error));
    // Each item's stock in the file drops by its order: Pen 5 - 3 = 2, A12 3 - 3 = 0.
    QCOMPARE(store.goods()[0].CountEx, qint16(5 - counts[0]));
    QCOMPARE(store.goods()[1].CountEx, qint16(3 - counts[1]));
    QCOMPARE(store.goods()[2].CountEx, qint16(10 - counts[2]));
    if (counts == QList<int>{0, 0, 0}) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // With no order the file is byte for byte as before.
        QCOMPARE(file.readAll(), before);
    }
    Q_UNUSED(totals);
}

void TestBank::backForgetsCountsButKeepsEdits()
{
    TfrmTolvexMain::Options options = TestSupport::options();
    options.goodsPath = m_path;
    TfrmTolvexMain window(&m_messages, options);
    // Runs inside the modal dialog once it is open: it orders 2 of Pen, adds Glue through the
    // store, then clicks Back at the center of its 30 by 30 image.
    QTimer::singleShot(0, this, [] {
        auto *bank = qobject_cast<TfrmBank *>(QApplication::activeModalWidget());
        QVERIFY(bank);
        bank->store().setOrderCount(0, 2);
        QString error;
        QVERIFY(bank->store().append({"9", "Glue", "300", "6", "0"}, &error));
        QTest::mouseClick(bank->findChild<TKVImageBtn *>("btnBack"), Qt::LeftButton, {}, QPoint(15, 15));
    });
    window.action("actBank")->trigger();
    // Back adds nothing: the invoice keeps one row with an empty description.
    QCOMPARE(window.document()->items()->rowCount(), 1);
    QVERIFY(window.document()->items()->cell(0, 1).isEmpty());
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.load(&error));
    // The added Glue is kept in the file as the fourth entry, while Pen's stock stays 5 because
    // the order was dropped.
    QCOMPARE(store.goods().size(), 4);
    QCOMPARE(store.goods()[0].CountEx, qint16(5));
    QCOMPARE(store.goods()[3].Name, QString("Glue"));
}

// Creates the application and runs every private slot, with init before each test function and
// each _data row.
QTEST_MAIN(TestBank)
#include "tst_bank.moc"
