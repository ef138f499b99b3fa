#include "app/TfrmTolvexMain.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/KeyTips.h"
#include "widgets/Ribbon.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>

// Where the keyboard focus goes on the main window's edit page, through keys sent to the real
// window as a user types them, and that what is typed next arrives there; what the grid keeps
// in view while a row is edited.
class TestEditFocus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keysMoveTheFocus_data();
    void keysMoveTheFocus();
    void everyStopIsVisibleAndTakesTyping_data();
    void everyStopIsVisibleAndTakesTyping();
    void headerTabShortcutsAreTheirOwn();
    void gridStatusTipTellsItsKeys();
    void editedRowAndDescriptionStayInView_data();
    void editedRowAndDescriptionStayInView();

private:
    InvoiceItemsModel *items() { return m_window->document()->items(); }
    InvoiceGrid *grid() { return m_window->grid(); }
    // Each key goes where the focus is when it is typed.
    void type(const QString &text)
    {
        for (const QChar c : text)
            TestSupport::typeText(QApplication::focusWidget(), QString(c));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void clickCell(int row, int column)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid()->visualRect(items()->index(row, column)).center());
    }
    void putFocus(const QString &where);
    void press(const QString &keys);
    // The focused widget's object name; "cell R C" for the grid's open cell, "grid" for the
    // grid itself.
    QString focusName() const;
    QString focusedText() const;
    // Typed into a row: description, count, price, (total), remarks, then on to the next row.
    void typeRow(const QString &description, const QString &remarks);

    RecordingMessages m_messages;
    TfrmTolvexMain *m_window = nullptr;
};

void TestEditFocus::initTestCase()
{
    TestSupport::prepare();
}

void TestEditFocus::init()
{
    m_messages = RecordingMessages();
    m_window = new TfrmTolvexMain(&m_messages, TestSupport::options());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestEditFocus::cleanup()
{
    m_window->document()->setModified(false);
    delete m_window;
    m_window = nullptr;
}

void TestEditFocus::putFocus(const QString &where)
{
    const QStringList words = where.split(' ');
    if (words.first() == "opening")
        return;
    if (words.first() == "cell") {
        clickCell(words.at(1).toInt(), words.at(2).toInt());
    } else if (words.first() == "row") {
        // A click on a row number: the grid has the focus, no cell is open.
        // The row numbers stay at the right edge, over the scrolling cells.
        const int row = words.at(1).toInt();
        const QWidget *viewport = grid()->viewport();
        const QPoint number(viewport->width() - grid()->columnWidth(0) / 2,
                            grid()->rowViewportPosition(row) + 5);
        const QPoint inGrid = viewport->mapTo(grid(), number);
        QWidget *target = grid()->childAt(inGrid);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(grid(), inGrid));
    } else {
        auto *field = m_window->findChild<QWidget *>(where);
        QVERIFY2(field, qPrintable(where));
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    }
    QApplication::processEvents();
}

void TestEditFocus::press(const QString &keys)
{
    for (const QString &step : keys.split(' ', Qt::SkipEmptyParts)) {
        if (step == "Tab") {
            key(Qt::Key_Tab);
        } else if (step == "Shift+Tab") {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (step == "Ctrl+Tab") {
            key(Qt::Key_Tab, Qt::ControlModifier);
        } else if (step == "Ctrl+Shift+Tab") {
            key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (step.startsWith("Ctrl+Shift+")) {
            key(Qt::Key(step.back().unicode()), Qt::ControlModifier | Qt::ShiftModifier);
        } else if (step.startsWith("Alt,")) {
            // Alt pressed and let go shows the key tips; the letter chooses one.
            QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(m_window, Qt::Key_Alt);
            QVERIFY(m_window->ribbon()->keyTips()->isShown());
            QTest::keyClick(m_window, Qt::Key(step.back().unicode()));
        } else {
            QFAIL(qPrintable("unknown key " + step));
        }
    }
}

QString TestEditFocus::focusName() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return "nothing";
    if (focus == m_window->grid()->cellEditor()) {
        const QModelIndex current = m_window->grid()->currentIndex();
        return QString("cell %1 %2").arg(current.row()).arg(current.column());
    }
    if (focus == m_window->grid())
        return "grid";
    return focus->objectName();
}

QString TestEditFocus::focusedText() const
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(focus))
        return memo->toPlainText();
    return {};
}

void TestEditFocus::keysMoveTheFocus_data()
{
    QTest::addColumn<int>("rows");      // item rows of the invoice
    QTest::addColumn<QString>("start"); // a field's name, "cell R C", "row R" or "opening"
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("lands"); // "grid": the grid itself, with no cell to open
    QTest::addColumn<QString>("typed");

    struct Case
    {
        const char *name;
        int rows;
        const char *start;
        const char *keys;
        const char *lands;
        const char *typed;
    };
    const Case cases[] = {
        {"the window opens", 2, "opening", "", "edtNumber", "1024"},
        {"number, Tab", 2, "edtNumber", "Tab", "txtDate", "1405/10/01"},
        {"date, Tab", 2, "txtDate", "Tab", "edtCustName", "سارا"},
        {"first Tab into the grid", 2, "edtCustName", "Tab", "cell 0 1", "قلم"},
        {"second Tab in the grid", 2, "edtCustName", "Tab Tab", "cell 0 2", "3"},
        {"Shift+Tab in the grid", 2, "cell 0 3", "Shift+Tab", "cell 0 2", "3"},
        {"an empty grid takes typing", 0, "edtCustName", "Tab", "grid", "قلم"},
        {"through an empty grid", 0, "edtCustName", "Tab Ctrl+Tab", "memNote", "تحویل فردا"},
        {"Ctrl+Tab leaves a cell", 2, "cell 0 2", "Ctrl+Tab", "memNote", "تحویل فردا"},
        {"Ctrl+Tab leaves selected rows", 2, "row 1", "Ctrl+Tab", "memNote", "تحویل فردا"},
        {"Ctrl+Shift+Tab leaves a cell", 2, "cell 1 3", "Ctrl+Shift+Tab", "edtCustName", "سارا"},
        {"Ctrl+Shift+Tab leaves selected rows", 2, "row 1", "Ctrl+Shift+Tab", "edtCustName", "سارا"},
        {"a date after leaving the grid backwards", 2, "cell 1 4", "Ctrl+Shift+Tab Shift+Tab", "txtDate",
         "1405/10/01"},
        {"notes, Tab", 2, "memNote", "Tab", "edtRO1", "500"},
        {"notes, Shift+Tab back into the grid", 2, "memNote", "Shift+Tab", "cell 0 1", "قلم"},
        {"back into the cell that was left", 2, "cell 1 5", "Ctrl+Tab Shift+Tab", "cell 1 5", "بسته"},
        {"discount, Tab", 2, "edtRO1", "Tab", "edtRO2", "500"},
        {"status, Tab", 2, "edtRO3", "Tab", "edtNumber", "1024"},
        {"number, Shift+Tab", 2, "edtNumber", "Shift+Tab", "edtRO3", "پرداخت شد"},
        {"company tab by its shortcut", 2, "edtCustName", "Ctrl+Shift+C", "edtCompany", "نمونه"},
        {"company tab from a cell", 2, "cell 0 2", "Ctrl+Shift+C", "edtCompany", "نمونه"},
        {"company, Tab", 2, "edtNumber", "Ctrl+Shift+C Tab", "txtimgArm", "logo.png"},
        {"logo, Tab", 2, "edtNumber", "Ctrl+Shift+C Tab Tab", "edtAdr", "تهران"},
        {"address, Tab", 2, "edtNumber", "Ctrl+Shift+C Tab Tab Tab", "cell 0 1", "قلم"},
        {"grid back to the address", 2, "cell 1 2", "Ctrl+Shift+C Tab Tab Tab Ctrl+Shift+Tab", "edtAdr",
         "تهران"},
        {"customer tab by its shortcut", 2, "edtCustName", "Ctrl+Shift+C Ctrl+Shift+N", "edtNumber", "1024"},
        {"company tab by its key tip", 2, "edtNumber", "Alt,C", "edtCompany", "نمونه"},
        {"customer tab by its key tip", 2, "edtAdr", "Alt,C Alt,N", "edtNumber", "1024"},
    };
    for (const Case &c : cases)
        QTest::newRow(c.name) << c.rows << QString(c.start) << QString(c.keys) << QString(c.lands)
                              << QString(c.typed);
}

void TestEditFocus::keysMoveTheFocus()
{
    QFETCH(int, rows);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, lands);
    QFETCH(QString, typed);

    QList<InvoiceItem> list(rows);
    if (rows > 1)
        list[1].cells = {"دفتر", "2", "", "", ""};
    items()->setItems(list);
    if (start == "edtAdr")
        m_window->findChild<QAction *>("actCompanyTab")->trigger();
    putFocus(start);
    press(keys);
    QCOMPARE(focusName(), lands);

    type(typed);
    // Typed into an empty grid, the text starts its first row.
    const QString typedInto = lands == "grid" ? "cell 0 1" : lands;
    QCOMPARE(focusName(), typedInto);
    QVERIFY2(focusedText().contains(typed), qPrintable(focusedText()));
    if (typedInto.startsWith("cell")) {
        grid()->commitEdit();
        const QStringList where = typedInto.split(' ');
        QCOMPARE(items()->cell(where.at(1).toInt(), where.at(2).toInt()), typed);
    }
    // Nowhere else: no cell took the keys meant for a field, and passing through the grid
    // added no row.
    QCOMPARE(items()->rowCount(), rows == 0 && typedInto.startsWith("cell") ? 1 : rows);
    for (int row = 0; row < items()->rowCount(); ++row) {
        for (int column = InvoiceItemsModel::ColDescription; column < InvoiceItemsModel::ColumnCount;
             ++column) {
            if (typedInto != QString("cell %1 %2").arg(row).arg(column))
                QVERIFY2(!items()->cell(row, column).contains(typed), qPrintable(items()->cell(row, column)));
        }
    }
}

void TestEditFocus::everyStopIsVisibleAndTakesTyping_data()
{
    QTest::addColumn<int>("ribbonPage");
    QTest::addColumn<bool>("companyTab");
    QTest::addColumn<QStringList>("stops");

    const QStringList page{"edtNumber", "txtDate", "edtCustName", "cell 0 1",
                           "memNote",   "edtRO1",  "edtRO2",      "edtRO3"};
    QTest::newRow("home") << 0 << false << page;
    QTest::newRow("print") << 1 << false << page;
    QTest::newRow("settings") << 2 << false
                              << page + QStringList{"cmbPriceUnit", "spnTop", "spnLeft", "spnBotton",
                                                    "spnRight"};
    QTest::newRow("view") << 3 << false << page + QStringList{"cbb1"};
    QTest::newRow("company tab") << 0 << true << QStringList{"edtCompany", "txtimgArm", "edtAdr", "cell 0 1",
                                                             "memNote",    "edtRO1",    "edtRO2", "edtRO3"};
}

// Round the page by Tab, and Ctrl+Tab out of the grid: every stop shows on screen and is a
// field that takes typing.
void TestEditFocus::everyStopIsVisibleAndTakesTyping()
{
    QFETCH(int, ribbonPage);
    QFETCH(bool, companyTab);
    QFETCH(QStringList, stops);

    m_window->ribbon()->setCurrentPage(ribbonPage);
    if (companyTab)
        m_window->findChild<QAction *>("actCompanyTab")->trigger();
    else
        m_window->findChild<QWidget *>("edtNumber")->setFocus(Qt::OtherFocusReason);
    const QString first = focusName();
    QStringList visited;
    const QRect windowArea = m_window->rect();
    do {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        const QString name = focusName();
        visited.append(name);
        QVERIFY2(visited.size() <= stops.size(), qPrintable(visited.join(", ")));
        QVERIFY2(focus->isVisible() && !focus->visibleRegion().isEmpty(), qPrintable(name));
        const QRect area(focus->mapTo(m_window, QPoint()), focus->size());
        QVERIFY2(windowArea.contains(area), qPrintable(name));
        const auto *line = qobject_cast<QLineEdit *>(focus);
        const auto *memo = qobject_cast<QPlainTextEdit *>(focus);
        const auto *combo = qobject_cast<QComboBox *>(focus);
        const bool takesTyping = (line && !line->isReadOnly()) || (memo && !memo->isReadOnly()) ||
                                 (combo && combo->isEditable()) || qobject_cast<QAbstractSpinBox *>(focus);
        QVERIFY2(takesTyping, qPrintable(name));
        key(Qt::Key_Tab, name.startsWith("cell") ? Qt::ControlModifier : Qt::NoModifier);
    } while (focusName() != first);
    // The ribbon's own fields come after the page's, before the round starts again.
    QCOMPARE(visited, stops);
}

void TestEditFocus::headerTabShortcutsAreTheirOwn()
{
    // Every key the window answers to, and each of the header tabs' keys once only.
    QList<QKeySequence> keys;
    for (const QAction *action : m_window->findChildren<QAction *>()) {
        // The grid's popup commands repeat the window's edit keys and work only in the grid.
        if (action->property("actionList").toString() != "2")
            keys.append(action->shortcuts());
    }
    for (const QShortcut *shortcut : m_window->findChildren<QShortcut *>())
        keys.append(shortcut->keys());
    for (const char *name : {"actCustomerTab", "actCompanyTab"}) {
        const QKeySequence shortcut = m_window->findChild<QAction *>(name)->shortcut();
        QVERIFY2(!shortcut.isEmpty(), name);
        QCOMPARE(keys.count(shortcut), 1);
    }
    // Ctrl+Tab belongs to the grid, which passes the focus on with it.
    QVERIFY(!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Tab)));
    // The tab bar says which key shows each tab.
    auto *bar = m_window->findChild<QWidget *>("pgc1")->findChild<QTabBar *>();
    QVERIFY(bar->tabToolTip(0).contains("Ctrl+Shift+N"));
    QVERIFY(bar->tabToolTip(1).contains("Ctrl+Shift+C"));
}

void TestEditFocus::gridStatusTipTellsItsKeys()
{
    QTest::mouseMove(grid()->viewport(), grid()->viewport()->rect().center());
    QTRY_VERIFY(m_window->statusBar()->currentMessage().contains("Ctrl+Tab"));
    const QString tip = m_window->statusBar()->currentMessage();
    QVERIFY(tip.contains("Ctrl+Shift+Tab"));
    QVERIFY(tip.contains("Shift+Tab"));
    QVERIFY(tip.contains("بیرون رفتن از جدول"));
}

void TestEditFocus::typeRow(const QString &description, const QString &remarks)
{
    type(description);
    key(Qt::Key_Tab);
    type("۱۲");
    key(Qt::Key_Tab);
    type("۲۵۰۰۰");
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    type(remarks);
    key(Qt::Key_Tab);
}

void TestEditFocus::editedRowAndDescriptionStayInView_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("longRow");
    QTest::addColumn<QString>("longDescription");
    QTest::addColumn<int>("column"); // where the last row is being typed into

    const QString pen("خودکار آبی با جوهر روان و نوک ریز بسته دوازده عددی");
    QTest::newRow("notes after a long description") << 8 << 3 << pen << int(InvoiceItemsModel::ColRemarks);
    QTest::newRow("price under a long description") << 8 << 3 << pen << int(InvoiceItemsModel::ColUnitPrice);
    QTest::newRow("a description too long for the grid on the last row")
        << 6 << 6 << QString(pen + " " + pen) << int(InvoiceItemsModel::ColDescription);
}

// At the window's own size, while a row is typed in, the row and its description are in sight.
void TestEditFocus::editedRowAndDescriptionStayInView()
{
    QFETCH(int, rowsBefore);
    QFETCH(int, longRow);
    QFETCH(QString, longDescription);
    QFETCH(int, column);
    QCOMPARE(m_window->size(), QSize(837, 535));

    clickCell(0, InvoiceItemsModel::ColDescription);
    for (int row = 0; row < rowsBefore; ++row)
        typeRow(row == longRow ? longDescription : QString("دفتر"), "تحویل در انبار مرکزی");
    type(rowsBefore == longRow ? longDescription : QString("قلم"));
    for (int i = InvoiceItemsModel::ColDescription; i < column; ++i)
        key(Qt::Key_Tab);
    type(QString("تحویل در انبار مرکزی ").repeated(column == InvoiceItemsModel::ColRemarks ? 6 : 0) + "۱");
    QApplication::processEvents();

    const QModelIndex current = grid()->currentIndex();
    QCOMPARE(current.row(), rowsBefore);
    QCOMPARE(current.column(), column);
    const QRect viewport = grid()->viewport()->rect();
    // The part of the viewport not under the row numbers, which stay at its right edge.
    const QRect open = viewport.adjusted(0, 0, -grid()->columnWidth(0), 0);
    const QRect cell = grid()->visualRect(current);
    QVERIFY2(
        cell.top() >= 0 && cell.bottom() <= viewport.bottom(),
        qPrintable(QString("row at %1..%2 of %3").arg(cell.top()).arg(cell.bottom()).arg(viewport.height())));
    QVERIFY2(open.intersects(cell), "the cell being typed in is out of sight");
    // The description's start, at its right edge, is in sight, and as much of it as fits.
    const QRect description = grid()->visualRect(current.siblingAtColumn(InvoiceItemsModel::ColDescription));
    QVERIFY2(open.contains(QPoint(description.right() - 8, description.center().y())),
             qPrintable(QString("description at %1..%2 of %3")
                            .arg(description.left())
                            .arg(description.right())
                            .arg(open.right())));
    if (column != InvoiceItemsModel::ColDescription)
        QVERIFY2(open.contains(description), "the description is cut");
}

QTEST_MAIN(TestEditFocus)
#include "tst_editfocus.moc"
