/*
 * Drives the warehouse window through the mouse and keyboard steps a user takes. The tests check
 * where the focus ends, what the count field and the in-memory orders hold, and what the goods
 * file keeps. keys runs each table row's space-separated steps through runStep and then compares
 * the window against the row's columns. The other tests check key letters, the message box's Enter
 * answer, focus drawing, name lettering, and how a confirmed purchase scrolls the main window's
 * invoice grid. Each test starts from the three-goods catalogue written by init and a fresh
 * RecordingMessages.
 */
#include "app/MessageBoxMessages.h"
#include "app/TfrmBank.h"
#include "app/TfrmTolvexMain.h"
#include "archive/Database.h"
#include "invoice/InvoiceItemsModel.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "support/WarehouseWindow.h"
#include "warehouse/GoodsStore.h"
#include "widgets/InvoiceGrid.h"

#include <memory>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QString deleteQuestion = QStringLiteral("آیا از پاک کردن این آیتم مطمئنید؟");

// Turns an answer into the text keys_data lists after each question; any value outside the three
// cases gives an empty string.
QString answerName(UserMessages::Answer answer)
{
    switch (answer) {
    case UserMessages::Answer::Yes:
        return QStringLiteral("Yes");
    case UserMessages::Answer::No:
        return QStringLiteral("No");
    case UserMessages::Answer::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

// The row's shown cells, in the list's viewport.
QRect rowRect(QTreeView *list, int row)
{
    QRect rect;
    // Only visible columns are joined, so the centre that runStep clicks lies over shown cells of
    // the row.
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        if (!list->isColumnHidden(column))
            rect |= list->visualRect(list->model()->index(row, column));
    }
    return rect;
}

QList<TDataMem> threeGoods()
{
    // Codes 3120, 7 and 8 with stocks 5, 3 and 10, the stocks list that keys_data expects
    // unchanged.
    return {{3120, "Pen", 25000000, 5, 0}, {7, "A12", 5000, 3, 0}, {8, "كتاب", 10000, 10, 0}};
}

} // namespace

// The warehouse window driven from the keyboard, as a user at the counter drives it.
class TestWarehouseKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void keys_data();
    void keys();
    void everyButtonHasItsOwnKeyLetter();
    void enterGivesThePreferredAnswer_data();
    void enterGivesThePreferredAnswer();
    void focusIsShown_data();
    void focusIsShown();
    void namesInPersianLetters_data();
    void namesInPersianLetters();
    void purchaseShowsTheAddedRows_data();
    void purchaseShowsTheAddedRows();

private:
    void writeCatalogue(const QList<TDataMem> &goods);
    std::unique_ptr<TfrmBank> open();
    void runStep(TfrmBank &bank, const QString &step);

    RecordingMessages m_messages;
    QTemporaryDir m_folder;
    QString m_path;
};

void TestWarehouseKeys::initTestCase()
{
    TestSupport::prepare();
    m_path = m_folder.filePath("Data.kvdf");
}

void TestWarehouseKeys::init()
{
    m_messages = RecordingMessages();
    writeCatalogue(threeGoods());
}

void TestWarehouseKeys::writeCatalogue(const QList<TDataMem> &goods)
{
    QVERIFY(TestSupport::writeCatalogue(m_path, goods));
}

std::unique_ptr<TfrmBank> TestWarehouseKeys::open()
{
    return TestSupport::openWarehouse(&m_messages, m_path, english);
}

// One step of a user: "row:N" clicks the list's row N, "click:NAME" clicks a control,
// "type:TEXT" types into whatever has the focus, anything else is a key the window gets.
void TestWarehouseKeys::runStep(TfrmBank &bank, const QString &step)
{
    if (step.startsWith("row:")) {
        auto *list = bank.findChild<QTreeView *>("lv1");
        // The row number is read after the four-character prefix.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(list, step.mid(4).toInt()).center());
    } else if (step.startsWith("click:")) {
        auto *target = bank.findChild<QWidget *>(step.mid(6));
        QVERIFY2(target, qPrintable(step));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    } else if (step.startsWith("type:")) {
        QVERIFY2(QApplication::focusWidget(), qPrintable(step + ": nothing has the focus"));
        TestSupport::typeText(QApplication::focusWidget(), step.mid(5));
    } else {
        // Only the first key of the sequence is used, for example Alt+N.
        const QKeyCombination key = QKeySequence::fromString(step)[0];
        // A key letter presses its button a moment later, as the button shows itself pressed.
        QAbstractButton *pressed = nullptr;
        for (QAbstractButton *button : bank.findChildren<QAbstractButton *>()) {
            // When several visible buttons share a letter, the last one found is the one watched.
            if (button->isVisible() && QKeySequence::mnemonic(button->text()) == QKeySequence(key))
                pressed = button;
        }
        if (!pressed) {
            // A key that no button claims goes straight to the window, with no wait.
            QTest::keyClick(bank.windowHandle(), key.key(), key.keyboardModifiers());
            return;
        }
        QSignalSpy clicked(pressed, &QAbstractButton::clicked);
        QTest::keyClick(bank.windowHandle(), key.key(), key.keyboardModifiers());
        // The spy is set before the key, so an immediate click is caught; only when none has come
        // yet does the step wait, for up to two seconds.
        if (clicked.isEmpty())
            QVERIFY2(clicked.wait(2000), qPrintable(step));
    }
}

void TestWarehouseKeys::keys_data()
{
    QTest::addColumn<QList<TDataMem>>("goods");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("focus"); // empty: the window has closed
    QTest::addColumn<int>("result");    // the window's result once closed
    QTest::addColumn<QString>("countField");
    QTest::addColumn<QList<int>>("counts"); // order counts of the goods in memory
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QStringList>("asked"); // question, then the answer Enter gives
    QTest::addColumn<QList<int>>("stocks"); // as the goods file holds them afterwards

    const QList<TDataMem> three = threeGoods();
    const QList<int> none{0, 0, 0};
    const QList<int> stocks{5, 3, 10};
    // -1 fills the result column for rows whose window stays open, where keys does not compare it.
    const int open = -1;
    QTest::newRow("opens in the search field")
        << three << ""
        << "edtSearch" << open << "" << none << false << QStringList{} << stocks;
    // After the typed search only the matching goods is listed, so Enter lands on it and the field
    // shows its count of 0.
    QTest::newRow("typing searches, Enter goes to the first hit")
        << three << "type:كتاب Return"
        << "lv1" << open << "0" << none << false << QStringList{} << stocks;
    // With no goods there is no current item, so the count field is empty and the focus starts on
    // btnNew.
    QTest::newRow("an empty catalogue opens on the new button")
        << QList<TDataMem>{} << ""
        << "btnNew" << open << "" << QList<int>{} << false << QStringList{} << QList<int>{};
    QTest::newRow("an empty catalogue: Enter starts the first item")
        << QList<TDataMem>{} << "Return"
        << "edtCode" << open << "" << QList<int>{} << true << QStringList{} << QList<int>{};

    // Each click on a row adds one to its order. Two clicks on row 0 and one on row 2 give 2, 0,
    // 1, and the field shows row 2's 1.
    QTest::newRow("count field follows clicks")
        << three << "row:0 row:0 row:2"
        << "lv1" << open << "1" << QList<int>{2, 0, 1} << false << QStringList{} << stocks;
    // Up moves the current item from row 1 to row 0 without ordering, so the counts stay 1, 2, 0
    // and the field shows row 0's 1.
    QTest::newRow("count field follows the arrow keys")
        << three << "row:0 row:1 row:1 Up"
        << "lv1" << open << "1" << QList<int>{1, 2, 0} << false << QStringList{} << stocks;
    // Tabbed into, the list makes its first item current without selecting it.
    QTest::newRow("the list tabbed into") << three << "click:edtCode Shift+Tab"
                                          << "lv1" << open << "0" << none << false << QStringList{} << stocks;
    // click:ud1Up raises row 1's count from the 1 its click gave to 2.
    QTest::newRow("count field follows the up-down arrows")
        << three << "row:1 click:ud1Up"
        << "lv1" << open << "2" << QList<int>{0, 2, 0} << false << QStringList{} << stocks;
    // Ctrl+A selects the field, so the typed 7 replaces the 1 the click gave.
    QTest::newRow("a typed count is the current item's")
        << three << "row:2 click:edtCount Ctrl+A type:7"
        << "edtCount" << open << "7" << QList<int>{0, 0, 7} << false << QStringList{} << stocks;
    QTest::newRow("a typed count stays when the current item changes")
        << three << "row:2 click:edtCount Ctrl+A type:7 row:0"
        << "lv1" << open << "1" << QList<int>{1, 0, 7} << false << QStringList{} << stocks;
    // Row 1's stock is 3, so a typed 9 is cut to 3 in both the field and the order.
    QTest::newRow("a typed count is held to the stock")
        << three << "row:1 click:edtCount Ctrl+A type:9"
        << "edtCount" << open << "3" << QList<int>{0, 3, 0} << false << QStringList{} << stocks;
    // Shift+Tab moves from edtCount to ud1, whose two Up presses raise row 0's count from 1 to 3.
    QTest::newRow("the up-down control steps with the keys")
        << three << "row:0 click:edtCount Shift+Tab Up Up"
        << "ud1" << open << "3" << QList<int>{3, 0, 0} << false << QStringList{} << stocks;

    // Code 55 and name Lamp are typed before Escape; the new item is dropped, while the window and
    // row 0's order of 2 stay.
    QTest::newRow("Escape while adding drops the item only")
        << three << "row:0 row:0 Alt+N type:55 Return type:Lamp Escape"
        << "lv1" << open << "2" << QList<int>{2, 0, 0} << false << QStringList{} << stocks;
    // Return starts an item, and Escape then sends the focus back to btnNew.
    QTest::newRow("Escape while adding on an empty catalogue")
        << QList<TDataMem>{} << "Return type:55 Escape"
        << "btnNew" << open << "" << QList<int>{} << false << QStringList{} << QList<int>{};
    // Escape outside adding mode rejects the window; the in-memory order of 1 stays.
    QTest::newRow("Escape while browsing goes back")
        << three << "row:0 Escape"
        << "" << int(QDialog::Rejected) << "1" << QList<int>{1, 0, 0} << false << QStringList{} << stocks;

    // The question is recorded with No as the answer Enter gives; the unchanged stocks show
    // nothing was deleted.
    QTest::newRow("delete asks with No for Enter") << three << "row:1 Alt+D"
                                                   << "lv1" << open << "1" << QList<int>{0, 1, 0} << false
                                                   << QStringList{deleteQuestion, "No"} << stocks;
    QTest::newRow("key letter of the new button")
        << three << "Alt+N"
        << "edtCode" << open << "" << none << true << QStringList{} << stocks;
    // The fields are filled in turn with code 55, name Lamp, price 12 and stock 4, so the file
    // gains a fourth stock of 4 and memory a fourth count of 0.
    QTest::newRow("key letter of the save button")
        << three << "Alt+N type:55 Return type:Lamp Return type:12 Return type:4 Alt+S"
        << "btnNew" << open << "" << QList<int>{0, 0, 0, 0} << false << QStringList{}
        << QList<int>{5, 3, 10, 4};
    // One of row 0 and one of row 2 are ordered, so confirming takes their stocks from 5 to 4 and
    // from 10 to 9.
    QTest::newRow("key letter of the confirm button")
        << three << "row:0 row:2 Alt+T"
        << "" << int(QDialog::Accepted) << "1" << QList<int>{1, 0, 1} << false << QStringList{}
        << QList<int>{4, 3, 9};
    // Alt+B rejects the window just as Escape does.
    QTest::newRow("key letter of the back button")
        << three << "row:0 Alt+B"
        << "" << int(QDialog::Rejected) << "1" << QList<int>{1, 0, 0} << false << QStringList{} << stocks;
}

void TestWarehouseKeys::keys()
{
    QFETCH(QList<TDataMem>, goods);
    QFETCH(QString, steps);
    QFETCH(QString, focus);
    QFETCH(int, result);
    QFETCH(QString, countField);
    QFETCH(QList<int>, counts);
    QFETCH(bool, adding);
    QFETCH(QStringList, asked);
    QFETCH(QList<int>, stocks);
    // Each row writes its own catalogue over the one init wrote.
    writeCatalogue(goods);
    auto bank = open();
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        runStep(*bank, step);
        // Stops at the first failed step, so later steps and checks add no failures after it.
        if (QTest::currentTestFailed())
            return;
    }
    // An empty focus column stands for a closed window, whose result is compared instead of the
    // focus.
    QCOMPARE(bank->isVisible(), !focus.isEmpty());
    if (focus.isEmpty()) {
        QCOMPARE(bank->result(), result);
    } else {
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
    QCOMPARE(bank->findChild<QLineEdit *>("edtCount")->text(), countField);
    QList<int> ordered;
    for (const TDataMem &item : bank->memData())
        ordered.append(int(item.Count));
    QCOMPARE(ordered, counts);
    QCOMPARE(bank->inAddMode(), adding);
    QStringList questions;
    for (int i = 0; i < m_messages.questions.size(); ++i)
        questions << m_messages.questions.at(i) << answerName(m_messages.preferredAnswers.value(i));
    QCOMPARE(questions, asked);
    GoodsStore stored(m_path, english);
    QString error;
    // A failed load is accepted only for a row that started from an empty catalogue.
    QVERIFY(stored.load(&error) || goods.isEmpty());
    QList<int> kept;
    for (const TDataMem &item : stored.goods())
        kept.append(int(item.CountEx));
    QCOMPARE(kept, stocks);
    // Any recorded error fails the row, and the first one is printed.
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.value(0)));
}

void TestWarehouseKeys::everyButtonHasItsOwnKeyLetter()
{
    // The database's window has the most buttons: the goods file's ones and two more.
    for (const bool database : {false, true}) {
        std::unique_ptr<TfrmBank> bank;
        // db is made on every pass but opened only for the database window, on a SQLite file in
        // the temporary folder.
        Database db;
        if (database) {
            QVERIFY2(db.open("sqlite:" + m_folder.filePath("letters.sqlite")), qPrintable(db.errorString()));
            bank = std::make_unique<TfrmBank>(&m_messages, db, english);
        } else {
            bank = std::make_unique<TfrmBank>(&m_messages, m_path, english);
        }
        bank->show();
        QVERIFY(QTest::qWaitForWindowExposed(bank.get()));
        QMap<QKeySequence, QString> taken;
        // Shortcuts go into the map first, so a button letter that clashes with one also fails the
        // uniqueness check.
        for (QShortcut *shortcut : bank->findChildren<QShortcut *>())
            taken.insert(shortcut->key(), shortcut->objectName());
        const QList<QAbstractButton *> buttons = bank->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            // The up-down arrows are one control, stepped with the arrow keys.
            if (button->focusPolicy() == Qt::NoFocus || !button->isVisible())
                continue;
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            // Every focusable visible button must carry a key letter in its text.
            QVERIFY2(!letter.isEmpty(), qPrintable(button->objectName()));
            QVERIFY2(!taken.contains(letter),
                     qPrintable(button->objectName() + " and " + taken.value(letter)));
            taken.insert(letter, button->objectName());
            // A button that shows no caption names its key in its hint.
            auto *tool = qobject_cast<QToolButton *>(button);
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                QVERIFY2(button->toolTip().contains(letter.toString(QKeySequence::NativeText)),
                         qPrintable(button->toolTip()));
        }
        // The map holds shortcuts and button letters together: 5 entries for the file window and 7
        // for the database window.
        QCOMPARE(taken.size(), database ? 7 : 5);
    }
}

void TestWarehouseKeys::enterGivesThePreferredAnswer_data()
{
    QTest::addColumn<int>("preferred");
    QTest::newRow("yes") << int(UserMessages::Answer::Yes);
    QTest::newRow("no") << int(UserMessages::Answer::No);
}

// The message box the program shows: Enter presses the button of the preferred answer.
void TestWarehouseKeys::enterGivesThePreferredAnswer()
{
    QFETCH(int, preferred);
    QWidget parent;
    parent.show();
    MessageBoxMessages messages(&parent);
    // askYesNoCancel blocks in the box's own loop, so the key press is queued and runs once the
    // box is the active modal widget.
    QTimer::singleShot(0, this, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The answer that Return produces must be the preferred one passed in, for both yes and no.
    QCOMPARE(int(messages.askYesNoCancel(deleteQuestion, UserMessages::Answer(preferred))), preferred);
}

void TestWarehouseKeys::focusIsShown_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("from"); // Tab from here reaches the control
    QTest::addColumn<QString>("key");
    // Starting from btn1 itself with no key, the focus is set straight on it.
    QTest::newRow("confirm button") << "btn1"
                                    << "btn1"
                                    << "";
    // ud1 follows btnDelete in the tab order, so one Tab reaches it.
    QTest::newRow("up-down control") << "ud1"
                                     << "btnDelete"
                                     << "Tab";
}

void TestWarehouseKeys::focusIsShown()
{
    QFETCH(QString, control);
    QFETCH(QString, from);
    QFETCH(QString, key);
    auto bank = open();
    auto *target = bank->findChild<QWidget *>(control);
    QVERIFY(target);
    QVERIFY(!target->hasFocus());
    // The control is grabbed before it has the focus, so the two images can be compared.
    const QImage unfocused = target->grab().toImage();
    auto *start = bank->findChild<QWidget *>(from);
    // TabFocusReason gives the focus as a Tab key press would.
    start->setFocus(Qt::TabFocusReason);
    if (!key.isEmpty())
        QTest::keyClick(bank->windowHandle(), QKeySequence::fromString(key)[0].key());
    QCOMPARE(QApplication::focusWidget(), target);
    // Any pixel difference counts as the focus being shown.
    QVERIFY2(target->grab().toImage() != unfocused, "the focus does not show");
}

void TestWarehouseKeys::namesInPersianLetters_data()
{
    QTest::addColumn<QString>("how"); // the setting given, or opened from the main window
    QTest::addColumn<QString>("shown");
    // on shows the third name in Persian letters, and off shows it as threeGoods stores it.
    QTest::newRow("persian letters") << "on" << QStringLiteral("کتاب");
    QTest::newRow("as stored") << "off" << QStringLiteral("كتاب");
    // Here the main window opens the warehouse with its own settings, and the expected name is the
    // same as in the on row.
    QTest::newRow("from the main window with its settings") << "main" << QStringLiteral("کتاب");
}

void TestWarehouseKeys::namesInPersianLetters()
{
    QFETCH(QString, how);
    QFETCH(QString, shown);
    if (how == "main") {
        TfrmTolvexMain::Options options = TestSupport::options();
        options.goodsPath = m_path;
        TfrmTolvexMain window(&m_messages, options);
        QString seen;
        // actBank runs the warehouse as a modal dialog, so the name is read in a queued call that
        // then rejects the dialog to let trigger return.
        QTimer::singleShot(0, this, [&seen] {
            auto *bank = qobject_cast<TfrmBank *>(QApplication::activeModalWidget());
            QVERIFY(bank);
            seen =
                bank->findChild<QTreeView *>("lv1")->model()->index(2, GoodsModel::ColName).data().toString();
            bank->reject();
        });
        window.action("actBank")->trigger();
        QCOMPARE(seen, shown);
        return;
    }
    // These are the expected file bytes, the three goods as stored, which saving an unchanged name
    // must leave byte for byte.
    const QByteArray before = GoodsStore::encode(threeGoods());
    auto bank = open();
    bank->setPersianLetters(how == "on");
    auto *list = bank->findChild<QTreeView *>("lv1");
    QCOMPARE(list->model()->index(2, GoodsModel::ColName).data().toString(), shown);
    runStep(*bank, "row:2");
    auto *name = bank->findChild<QLineEdit *>("edtName");
    QCOMPARE(name->text(), shown);
    // Saved unchanged, the name stays as the file held it.
    runStep(*bank, "Alt+S");
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // Memory keeps the stored spelling whatever the display shows.
    QCOMPARE(bank->memData().at(2).Name, QStringLiteral("كتاب"));
    QCOMPARE(list->model()->index(2, GoodsModel::ColName).data().toString(), shown);
    // A search typed on a Persian keyboard finds it either way.
    runStep(*bank, "click:edtSearch");
    runStep(*bank, "type:کتاب");
    // The search typed in Persian letters leaves one row under either setting.
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, GoodsModel::ColName).data().toString(), shown);
}

void TestWarehouseKeys::purchaseShowsTheAddedRows_data()
{
    QTest::addColumn<int>("filledRows");
    QTest::addColumn<int>("goods");
    // 40 filled rows put the added rows below the first screen, where the grid must scroll to show
    // them.
    QTest::newRow("many goods after a long invoice") << 40 << 12;
    QTest::newRow("one goods after a long invoice") << 40 << 1;
    QTest::newRow("many goods on a new invoice") << 0 << 30;
}

void TestWarehouseKeys::purchaseShowsTheAddedRows()
{
    QFETCH(int, filledRows);
    QFETCH(int, goods);
    QList<TDataMem> catalogue;
    for (int i = 0; i < goods; ++i)
        catalogue.append({quint32(100 + i), QStringLiteral("Goods %1").arg(i), 10000, 9, 0});
    writeCatalogue(catalogue);
    TfrmTolvexMain::Options options = TestSupport::options();
    options.goodsPath = m_path;
    TfrmTolvexMain window(&m_messages, options);
    window.setNumberLocale(english);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    InvoiceItemsModel *items = window.document()->items();
    for (int row = 0; row < filledRows; ++row) {
        // Rows are appended only when the model has fewer than needed, so existing rows are
        // reused.
        if (row >= items->rowCount())
            items->insertRows(items->rowCount(), 1);
        items->setCell(row, InvoiceItemsModel::ColDescription, QStringLiteral("Row %1").arg(row));
    }
    InvoiceGrid *grid = window.grid();
    grid->setCurrentIndex(items->index(0, InvoiceItemsModel::ColDescription));
    // The grid starts at the top, so seeing the last row afterwards depends on the purchase
    // scrolling it.
    grid->scrollToTop();
    // The call is queued because actBank runs the warehouse modally; it orders one of each goods,
    // and Alt+T confirms and closes the window.
    QTimer::singleShot(0, this, [this] {
        auto *bank = qobject_cast<TfrmBank *>(QApplication::activeModalWidget());
        QVERIFY(bank);
        for (int position = 0; position < bank->memData().size(); ++position)
            bank->store().setOrderCount(position, 1);
        runStep(*bank, "Alt+T");
    });
    window.action("actBank")->trigger();
    // Each goods ordered adds one invoice row after the filled ones.
    QCOMPARE(items->rowCount(), filledRows + goods);
    const int last = items->rowCount() - 1;
    QCOMPARE(items->cell(last, InvoiceItemsModel::ColDescription), QStringLiteral("Goods %1").arg(goods - 1));
    // The last of the goods is in sight, whole (the footer lies outside the viewport).
    const QRect cell = grid->visualRect(items->index(last, InvoiceItemsModel::ColDescription));
    // The cell must lie wholly inside the viewport, from its top edge to its bottom edge.
    QVERIFY2(cell.top() >= 0 && cell.bottom() < grid->viewport()->height(),
             qPrintable(QStringLiteral("row at %1 to %2 in a viewport of %3")
                            .arg(cell.top())
                            .arg(cell.bottom())
                            .arg(grid->viewport()->height())));
}

QTEST_MAIN(TestWarehouseKeys)
#include "tst_warehousekeys.moc"
