/*
 * Drives the real main window with mouse clicks and key presses on the line-item grid, then reads
 * the invoice back from the items model and the final-amount label. setRows loads a known set of
 * rows and recomputes them. runStep turns a short word such as "go 0 2" or "undo" into clicks,
 * keys or ribbon actions, so each undo/redo case is a list of steps paired with the rows and
 * amount expected after each one. A fresh window and a reset message recorder are made in init for
 * every test function, and cleanup clears the modified flag before the window is deleted.
 */
#include "app/TfrmTolvexMain.h"
#include "invoice/InvoiceFile.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// What the keys typed into the line-item grid leave in the invoice: figures exactly as typed,
// and the undo history of cell edits and row changes, through the real main window.
class TestGridKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void figuresAreWhatWasTyped_data();
    void figuresAreWhatWasTyped();
    void undoRedoByKeys_data();
    void undoRedoByKeys();
    void undoBackToTheSavedState();

private:
    // Grid columns start at 1 for the description, then quantity, unit price, total and remarks,
    // as the loop in rows() and the column constants used below show.
    InvoiceItemsModel *items() { return m_window->document()->items(); }
    InvoiceGrid *grid() { return m_window->grid(); }
    // Null when no cell editor is open or when the editor is not a QLineEdit.
    QLineEdit *editor() { return qobject_cast<QLineEdit *>(grid()->cellEditor()); }
    void clickCell(int row, int column)
    {
        // Clicks the centre of the cell's visual rectangle, so the grid's own mouse handling
        // selects the cell and gives it focus.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid()->visualRect(items()->index(row, column)).center());
    }
    // Keys go to whatever widget has focus, which after a cell click is that cell's editor.
    void type(const QString &text) { TestSupport::typeText(QApplication::focusWidget(), text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Read from the label as it is shown, with thousands separators, for example "2,000".
    QString finalAmount() { return m_window->findChild<QLabel *>("lblSamAll")->text(); }
    // Rows as "description:quantity:price:total:remarks", separated by " | ".
    QString rows();
    // Totals may be left empty in the text, because CalcAll computes them after the rows are
    // loaded.
    void setRows(const QString &text);
    void runStep(const QString &step);

    // Handed to the window in init; it records questions and errors and supplies the answers the
    // window asks for.
    RecordingMessages m_messages;
    TfrmTolvexMain *m_window = nullptr;
    QTemporaryDir m_folder;
};

void TestGridKeys::initTestCase()
{
    TestSupport::prepare();
}

void TestGridKeys::init()
{
    // Any Qt warning about an editor that does not belong to the view fails the running test, so
    // editors must stay attached to the grid through every key.
    QTest::failOnWarning(QRegularExpression("called with an editor that does not belong to this view"));
    // Clears answers and recordings left over from the previous test function.
    m_messages = RecordingMessages();
    m_window = new TfrmTolvexMain(&m_messages, TestSupport::options());
    m_window->show();
    // Key events go to the focus widget, which only works once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestGridKeys::cleanup()
{
    // Clears the modified flag so the window is deleted without an unsaved invoice still pending.
    m_window->document()->setModified(false);
    delete m_window;
    m_window = nullptr;
}

QString TestGridKeys::rows()
{
    QStringList result;
    for (int row = 0; row < items()->rowCount(); ++row) {
        QStringList cells;
        // Starts at the description column, so the grid's first column does not appear in the
        // text.
        for (int column = InvoiceItemsModel::ColDescription; column < InvoiceItemsModel::ColumnCount;
             ++column)
            cells.append(items()->cell(row, column));
        // An empty row becomes "::::", which is the text the New tests compare against.
        result.append(cells.join(':'));
    }
    return result.join(" | ");
}

void TestGridKeys::setRows(const QString &text)
{
    QList<InvoiceItem> list;
    // A single row with no " | " still yields one item.
    for (const QString &row : text.split(" | ")) {
        InvoiceItem item;
        const QStringList cells = row.split(':');
        // QStringList::value gives an empty string for missing fields, so "pen" alone fills only
        // the description.
        for (int i = 0; i < 5; ++i)
            item.cells[size_t(i)] = cells.value(i);
        list.append(item);
    }
    items()->setItems(list);
    // Recomputes totals and the final amount. For example, "a:2:100::" gets the total 200.
    m_window->CalcAll();
}

void TestGridKeys::figuresAreWhatWasTyped_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("amount");

    // The word list holds longer figures that begin with what is typed; the row holds 3 × 1,000.
    QTest::newRow("count") << int(InvoiceItemsModel::ColQuantity) << "۲"
                           << "2"
                           << "2,000";
    // The unit price keeps the typed 2500 even though the word list holds 25000, and with quantity
    // 3 the amount is 3 × 2500 = 7,500.
    QTest::newRow("unit price") << int(InvoiceItemsModel::ColUnitPrice) << "۲۵۰۰"
                                << "2500"
                                << "7,500";
    // Only a total is typed on a row with no quantity or price, so the amount is exactly that 40
    // and not the longer 400000 in the word list.
    QTest::newRow("total") << int(InvoiceItemsModel::ColTotal) << "۴۰"
                           << "40"
                           << "40";
    // Description accepts the completion; the row ":3:1000::" keeps the amount at 3 × 1000 =
    // 3,000.
    QTest::newRow("description keeps completion") << int(InvoiceItemsModel::ColDescription) << "خو"
                                                  << "خودکار آبی"
                                                  << "3,000";
    QTest::newRow("remarks complete from every column") << int(InvoiceItemsModel::ColRemarks) << "۲"
                                                        << "۲۵ عدد"
                                                        << "3,000";
}

void TestGridKeys::figuresAreWhatWasTyped()
{
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QString, cell);
    QFETCH(QString, amount);

    // The list takes what is left in cells of every column.
    clickCell(0, InvoiceItemsModel::ColDescription);
    // Return after each text moves on across the columns, so the five texts fill description,
    // quantity, price, an empty total and remarks, and each one is entered into the word list.
    for (const QString &text :
         {QString("خودکار آبی"), QString("۲۵۰۰۰"), QString("۴۰۰۰۰۰"), QString(), QString("۲۵ عدد")}) {
        type(text);
        key(Qt::Key_Return);
    }
    // The Persian digits that were typed are stored in the word list as ASCII digits.
    QVERIFY(grid()->history().entries().contains("25000"));
    QVERIFY(grid()->history().entries().contains("400000"));

    // Quantity and price, or a typed total alone.
    if (column == InvoiceItemsModel::ColTotal)
        setRows("pen::::");
    else if (column == InvoiceItemsModel::ColQuantity)
        setRows("pen::1000::");
    else if (column == InvoiceItemsModel::ColUnitPrice)
        setRows("pen:3:::");
    else
        setRows(":3:1000::");
    // The new rows from setRows replace the row typed above, while the word list keeps its
    // entries.
    clickCell(0, column);
    type(keys);
    key(Qt::Key_Return);
    // Figure cells hold ASCII digits, so "۲" becomes "2"; description and remarks keep the
    // completed text.
    QCOMPARE(items()->cell(0, column), cell);
    QCOMPARE(finalAmount(), amount);
}

void TestGridKeys::runStep(const QString &step)
{
    // Steps are separated by single spaces, so a typed text in a step cannot contain a space.
    const QStringList words = step.split(' ');
    const QString &what = words.first();
    if (what == "go") {
        // Row then column, both taken from the step, as in "go 1 2".
        clickCell(words.at(1).toInt(), words.at(2).toInt());
    } else if (what == "type") {
        // Typed over the whole cell; "type-" leaves the editor open without Enter.
        type(words.at(1));
        // Return commits the editor text into the cell, which records one undoable edit.
        key(Qt::Key_Return);
    } else if (what == "type-") {
        type(words.at(1));
    } else if (what == "insert") {
        // Insert adds an empty row below the current one and moves focus to it, as the "inserted
        // row" case shows.
        key(Qt::Key_Insert);
    } else if (what == "delete") {
        // Ctrl+Shift+Delete removes the current row. Ctrl+Shift+Up and Down move it by one place.
        key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (what == "up") {
        key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (what == "down") {
        key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (what == "undo") {
        // Ctrl+Z undoes. Ctrl+Y and Ctrl+Shift+Z both redo, and the data checks each redo key.
        key(Qt::Key_Z, Qt::ControlModifier);
    } else if (what == "redo") {
        key(Qt::Key_Y, Qt::ControlModifier);
    } else if (what == "redo2") {
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (what == "ribbon-undo") {
        // The ribbon's undo and redo actions are triggered directly, with no key press.
        m_window->action("EditUndo1")->trigger();
    } else if (what == "ribbon-redo") {
        m_window->action("EditRedo1")->trigger();
    } else {
        // A misspelled step fails the test here instead of being skipped.
        QFAIL(qPrintable("unknown step " + step));
    }
}

void TestGridKeys::undoRedoByKeys_data()
{
    // Steps and, after each, the rows and the final amount: "step => rows => amount".
    QTest::addColumn<QStringList>("steps");

    // The three totals add up to 200 + 30 + 5 = 235.
    const QString start = "a:2:100:200: | b:3:10:30: | c:1:5:5:";
    // Quantity 5 on row a gives 5 × 100 = 500, so the amount is 500 + 30 + 5 = 535. A second redo
    // with nothing left to redo changes nothing.
    QTest::newRow("typed figure undone and redone")
        << QStringList{"go 0 2", start + " => 235",
                       "type ۵", "a:5:100:500: | b:3:10:30: | c:1:5:5: => 535",
                       "undo",   start + " => 235",
                       "redo",   "a:5:100:500: | b:3:10:30: | c:1:5:5: => 535",
                       "redo2",  "a:5:100:500: | b:3:10:30: | c:1:5:5: => 535",
                       "undo",   start + " => 235",
                       "redo2",  "a:5:100:500: | b:3:10:30: | c:1:5:5: => 535"};
    // Undo while the editor still holds 999 drops that text. Redo then applies it, so the open
    // text counts as an edit: 2 × 999 = 1998 and 1998 + 30 + 5 = 2,033.
    QTest::newRow("text still in the editor is undone to what the cell held") << QStringList{
        "go 0 3", start + " => 235", "type- 999", start + " => 235",
        "undo",   start + " => 235", "redo",      "a:2:999:1998: | b:3:10:30: | c:1:5:5: => 2,033"};
    // Inserting a row and typing into it are two history entries: the first undo clears "x", the
    // second removes the row.
    QTest::newRow("inserted row") << QStringList{
        "go 0 1", start + " => 235",
        "insert", "a:2:100:200: | :::: | b:3:10:30: | c:1:5:5: => 235",
        "type x", "a:2:100:200: | x:::: | b:3:10:30: | c:1:5:5: => 235",
        "undo",   "a:2:100:200: | :::: | b:3:10:30: | c:1:5:5: => 235",
        "undo",   start + " => 235",
        "redo",   "a:2:100:200: | :::: | b:3:10:30: | c:1:5:5: => 235"};
    // Deleting b lowers the amount to 235 − 30 = 205. After redo, the current row is c, so the
    // next delete removes c and leaves 200.
    QTest::newRow("deleted row comes back whole")
        << QStringList{"go 1 2", start + " => 235",     "delete", "a:2:100:200: | c:1:5:5: => 205",
                       "undo",   start + " => 235",     "redo",   "a:2:100:200: | c:1:5:5: => 205",
                       "delete", "a:2:100:200: => 200", "undo",   "a:2:100:200: | c:1:5:5: => 205",
                       "undo",   start + " => 235"};
    // A third "up" at the top leaves no history entry, so the next undo reverses the second move.
    // A "down" after a redo drops the redo that was still pending.
    QTest::newRow("moved rows") << QStringList{"go 2 1", start + " => 235",
                                               "up",     "a:2:100:200: | c:1:5:5: | b:3:10:30: => 235",
                                               "up",     "c:1:5:5: | a:2:100:200: | b:3:10:30: => 235",
                                               "up",     "c:1:5:5: | a:2:100:200: | b:3:10:30: => 235",
                                               "undo",   "a:2:100:200: | c:1:5:5: | b:3:10:30: => 235",
                                               "undo",   start + " => 235",
                                               "redo",   "a:2:100:200: | c:1:5:5: | b:3:10:30: => 235",
                                               "down",   start + " => 235",
                                               "down",   start + " => 235",
                                               "undo",   "a:2:100:200: | c:1:5:5: | b:3:10:30: => 235",
                                               "undo",   start + " => 235"};
    // The current row follows the moved row b, so delete removes b. Four ribbon undos go past the
    // start without harm, and one redo brings back the typed quantity 4 (4 × 10 = 40, amount 245).
    QTest::newRow("typing, moving and deleting, all undone from the ribbon")
        << QStringList{"go 1 2",      start + " => 235",
                       "type ۴",      "a:2:100:200: | b:4:10:40: | c:1:5:5: => 245",
                       "down",        "a:2:100:200: | c:1:5:5: | b:4:10:40: => 245",
                       "delete",      "a:2:100:200: | c:1:5:5: => 205",
                       "ribbon-undo", "a:2:100:200: | c:1:5:5: | b:4:10:40: => 245",
                       "ribbon-undo", "a:2:100:200: | b:4:10:40: | c:1:5:5: => 245",
                       "ribbon-undo", start + " => 235",
                       "ribbon-undo", start + " => 235",
                       "ribbon-redo", "a:2:100:200: | b:4:10:40: | c:1:5:5: => 245"};
}

void TestGridKeys::undoRedoByKeys()
{
    QFETCH(QStringList, steps);
    // Totals are left empty here and computed by setRows, which gives the "start" rows of the
    // data.
    setRows("a:2:100:: | b:3:10:: | c:1:5::");
    // Steps come in pairs of action and expectation. An odd step left at the end is never run.
    for (qsizetype i = 0; i + 1 < steps.size(); i += 2) {
        runStep(steps.at(i));
        // Each expectation splits into the rows text and the amount text.
        const QStringList expected = steps.at(i + 1).split(" => ");
        // Steps are counted from 1 in failure messages, with the step's own words.
        const QString where = QString("after step %1 (%2)").arg(i / 2 + 1).arg(steps.at(i));
        // The message shows the rows actually found, to help when comparing against the data.
        QVERIFY2(rows() == expected.at(0), qPrintable(where + ": " + rows()));
        QVERIFY2(finalAmount() == expected.at(1), qPrintable(where + ": " + finalAmount()));
    }
    // Whatever happened, typing goes on in the grid.
    QVERIFY(editor());
}

void TestGridKeys::undoBackToTheSavedState()
{
    InvoiceDocument *document = m_window->document();
    // Row a has quantity 2 and row b quantity 3 before any typing.
    setRows("a:2:100:: | b:3:10::");
    clickCell(0, InvoiceItemsModel::ColQuantity);
    type("4");
    key(Qt::Key_Return);
    QVERIFY(document->isModified());
    // The save dialog returns this path, so the invoice saved after typing 4 is what the later
    // Open reads back.
    m_messages.saveAnswers.append(m_folder.filePath("saved.KVT"));
    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!document->isModified());

    clickCell(1, InvoiceItemsModel::ColQuantity);
    type("7");
    key(Qt::Key_Return);
    QVERIFY(document->isModified());
    // Undoing the one edit made after the save brings the history back to the saved point, so the
    // invoice counts as unmodified again.
    key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!document->isModified());
    // Before the saved state the invoice differs from its file again.
    key(Qt::Key_Z, Qt::ControlModifier);
    // The edit from before the save is undone too, so the quantity is back to 2.
    QCOMPARE(items()->cell(0, InvoiceItemsModel::ColQuantity), QString("2"));
    QVERIFY(document->isModified());
    // Redo returns to the saved point and clears the modified flag again.
    key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!document->isModified());

    // A header field changed since the save keeps the invoice modified whatever is undone.
    auto *customer = m_window->findChild<QLineEdit *>("edtCustName");
    // Typing a customer name changes a header field, and that change is not on the undo stack.
    customer->setFocus();
    type("Sara");
    clickCell(1, InvoiceItemsModel::ColQuantity);
    type("8");
    key(Qt::Key_Return);
    key(Qt::Key_Z, Qt::ControlModifier);
    // The cell edit is undone, but the header change keeps the document modified.
    QCOMPARE(items()->cell(1, InvoiceItemsModel::ColQuantity), QString("3"));
    QVERIFY(document->isModified());

    // Opening an invoice or starting a new one leaves nothing to undo.
    m_messages.answer = UserMessages::Answer::No;
    key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(rows(), QString("::::"));
    // After New the stack has nothing to undo, so the Ctrl+Z that follows leaves the empty row as
    // it is.
    QVERIFY(!document->undoStack()->canUndo());
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rows(), QString("::::"));
    m_window->OpenTolvex(m_folder.filePath("saved.KVT"));
    // The file holds the rows as they were at the save: a with quantity 4 (4 × 100 = 400) and b
    // unchanged.
    QCOMPARE(rows(), QString("a:4:100:400: | b:3:10:30:"));
    QVERIFY(!document->undoStack()->canUndo());
}

QTEST_MAIN(TestGridKeys)
#include "tst_gridkeys.moc"
