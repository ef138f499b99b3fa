/*
 * Drives the invoice line-item grid through a real main window, sending key presses, mouse clicks,
 * hand-built drags and context-menu events the way a user would, then checks the model, the
 * selection, the clipboard and the document's modified flag. Before each test function or data
 * row, init builds a fresh window around a new recording message sink and the shared test options.
 * Cleanup clears the modified flag and deletes that window, so no state carries from one row to
 * the next. Helpers fill the model with description-only rows, read the descriptions back and turn
 * model cells into viewport points. Other helpers send events to whichever widget is innermost
 * under the pointer, because another item view may lie on top of the grid's viewport. Each
 * data-driven test pairs a _data table with a body that fetches the same columns by name and type.
 */
#include "app/TfrmTolvexMain.h"
#include "core/GridRoles.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/GridFooter.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/TKVCalendarEdit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

// The line-item grid driven through the real main window with key and mouse events.
class TestGridEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test function, unlike init, which runs before every function and
    // every data row.
    void initTestCase();
    void init();
    void cleanup();

    void enterAdvances_data();
    void enterAdvances();
    void downArrow_data();
    void downArrow();
    void insertKey_data();
    void insertKey();
    void deleteRows_data();
    void deleteRows();
    void deleteInsideEditorDeletesText();
    void deleteOnlyRowThenNew();
    void addRow_data();
    void addRow();
    void selectAllMakesFirstRowCurrent();
    void dragMovesRow_data();
    void dragMovesRow();
    void rowNumberClickSelectsRow();
    void completion_data();
    void completion();
    void completionCollectsWhileOff();
    void modifiedRule_data();
    void modifiedRule();
    void columnGrowsWhileTyping();
    void clipboardCopiesAndPastesCells();
    void footerStaysUnderItems();
    void rowNumbersStayWhenScrolledSideways();
    void rightClickShowsGridMenu_data();
    void rightClickShowsGridMenu();
    void editLandsInItsCell_data();
    void editLandsInItsCell();

private:
    // Each call goes through the current window, so these helpers are only usable between init and
    // cleanup.
    InvoiceItemsModel *items() { return m_window->document()->items(); }
    InvoiceGrid *grid() { return m_window->grid(); }
    // Replaces every row. Each item gets only its description, and the row-number column is left
    // to the model.
    void fill(const QStringList &descriptions);
    QStringList descriptions();
    QPoint cellCenter(int row, int column);
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Sends to whatever holds focus at the moment of the call, which is the cell editor once a
    // click has opened one.
    void type(const QString &text) { TestSupport::typeText(QApplication::focusWidget(), text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Null when no cell editor is open or when the open one is not a QLineEdit. Several tests use
    // this to tell "editing" from "not editing".
    QLineEdit *editor() { return qobject_cast<QLineEdit *>(grid()->cellEditor()); }
    void drag(int fromRow, QPoint to);
    void rightClick(QWidget *on, QPoint pos);
    QWidget *widgetAt(QWidget *on, QPoint pos);
    QModelIndex shownAt(QPoint viewportPos);

    // Its address is handed to the window, so it must outlive the window; cleanup deletes the
    // window before init resets it.
    RecordingMessages m_messages;
    // Owned by the fixture; created in init and deleted in cleanup.
    TfrmTolvexMain *m_window = nullptr;
};

void TestGridEditing::initTestCase()
{
    TestSupport::prepare();
}

void TestGridEditing::init()
{
    // A view told to commit or close an editor it does not own: an editor's signals are
    // reaching a view other than the one editing.
    QTest::failOnWarning(QRegularExpression("called with an editor that does not belong to this view"));
    m_messages = RecordingMessages();
    m_window = new TfrmTolvexMain(&m_messages, TestSupport::options());
    m_window->show();
    // Key clicks go to the focus widget, so the window must be active before a test sends any.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestGridEditing::cleanup()
{
    // Tests leave edits behind; the flag is cleared before the window is deleted so teardown
    // starts from an unmodified document.
    m_window->document()->setModified(false);
    delete m_window;
    m_window = nullptr;
}

void TestGridEditing::fill(const QStringList &descriptions)
{
    QList<InvoiceItem> list;
    for (const QString &text : descriptions) {
        InvoiceItem item;
        // cells[0] is what the model shows in grid column 1, the description. Column 0 holds the
        // row number: clipboardCopiesAndPastesCells finds cells[2] ("100") in grid column 3.
        item.cells[0] = text;
        list.append(item);
    }
    // Loading rows this way is expected not to set the modified flag; modifiedRule checks this
    // right after fill.
    items()->setItems(list);
}

QStringList TestGridEditing::descriptions()
{
    QStringList result;
    for (int row = 0; row < items()->rowCount(); ++row)
        result.append(items()->cell(row, InvoiceItemsModel::ColDescription));
    return result;
}

QPoint TestGridEditing::cellCenter(int row, int column)
{
    // visualRect is in viewport coordinates, which is what the mouse helpers below need.
    return grid()->visualRect(items()->index(row, column)).center();
}

void TestGridEditing::clickCell(int row, int column, Qt::KeyboardModifiers modifiers)
{
    // Always targets the grid's own viewport. Clicks that must reach a widget lying over it go
    // through widgetAt instead.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers, cellCenter(row, column));
}

void TestGridEditing::drag(int fromRow, QPoint to)
{
    QWidget *viewport = grid()->viewport();
    const QPoint from = cellCenter(fromRow, 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // The steps of 4 and then 12 pixels carry the pointer past the application's drag start
    // distance before it jumps to the drop point.
    for (const QPoint &at : {from + QPoint(0, 4), from + QPoint(0, 12), to}) {
        // Built by hand rather than with QTest::mouseMove so that the event reports the left
        // button as held, which the view needs in order to treat the motion as a drag.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

// Delivered as the platform does: to the innermost widget under the pointer, from where an
// ignored event goes on to the parents.
void TestGridEditing::rightClick(QWidget *on, QPoint pos)
{
    const QPoint global = on->mapToGlobal(pos);
    QWidget *target = m_window->childAt(m_window->mapFromGlobal(global));
    // QVERIFY only returns from this helper. The failure is still recorded, but the calling test
    // goes on.
    QVERIFY(target);
    // The position is given in the target's own coordinates and the global position is kept, so
    // ignored events passed on to parents still carry the right point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFromGlobal(global), global);
    QApplication::sendEvent(target, &event);
}

// The widget a click at pos of on reaches: the innermost one under the pointer.
QWidget *TestGridEditing::widgetAt(QWidget *on, QPoint pos)
{
    // Returns null when the point is over no child of the window.
    return m_window->childAt(m_window->mapFromGlobal(on->mapToGlobal(pos)));
}

// The cell shown at a point of the grid's viewport, by whichever view is on top there.
QModelIndex TestGridEditing::shownAt(QPoint viewportPos)
{
    const QPoint global = grid()->viewport()->mapToGlobal(viewportPos);
    // Walks up from the innermost widget to the first item view. A hit on a view's viewport
    // therefore resolves to that view, and an empty index is returned when there is no view.
    for (QWidget *widget = widgetAt(grid()->viewport(), viewportPos); widget;
         widget = widget->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            return view->indexAt(view->viewport()->mapFromGlobal(global));
    }
    return {};
}

void TestGridEditing::enterAdvances_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("enters");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowsAfter");

    // Columns: rows filled, starting column, Enter presses, expected current row and column, and
    // the row count afterwards.
    QTest::newRow("next cell of the row") << 1 << 1 << 1 << 0 << 2 << 1;
    QTest::newRow("on to the last cell") << 1 << 1 << 4 << 0 << 5 << 1;
    // Enter in column 5 wraps to column 1 of the next row, skipping the row-number column, and on
    // the last row it appends that row first.
    QTest::newRow("last cell of the last row appends a row") << 1 << 5 << 1 << 1 << 1 << 2;
    QTest::newRow("last cell of an inner row goes to the next row") << 3 << 5 << 1 << 1 << 1 << 3;
    // Six presses from column 1 of a one-row grid: four reach column 5, the fifth appends row 1
    // and lands in its column 1, and the sixth moves to column 2.
    QTest::newRow("a whole row and on") << 1 << 1 << 6 << 1 << 2 << 2;
}

void TestGridEditing::enterAdvances()
{
    QFETCH(int, rows);
    QFETCH(int, startColumn);
    QFETCH(int, enters);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowsAfter);

    // QStringList(n, QString()) gives n empty descriptions.
    fill(QStringList(rows, QString()));
    clickCell(0, startColumn);
    QVERIFY(editor());
    type("x");
    for (int i = 0; i < enters; ++i)
        key(Qt::Key_Return);
    // Only the first cell holds typed text; the later presses commit nothing new.
    QCOMPARE(items()->cell(0, startColumn), QString("x"));
    QCOMPARE(grid()->currentIndex().row(), row);
    QCOMPARE(grid()->currentIndex().column(), column);
    QCOMPARE(items()->rowCount(), rowsAfter);
    // The editor is open again on the new cell: typing goes straight in.
    QVERIFY(editor());
    QCOMPARE(QApplication::focusWidget(), editor());
}

void TestGridEditing::downArrow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("last item row appends") << 1 << 0 << 2;
    QTest::newRow("last of several appends") << 3 << 2 << 4;
    QTest::newRow("inner row only moves") << 3 << 0 << 3;
}

void TestGridEditing::downArrow()
{
    QFETCH(int, rows);
    QFETCH(int, startRow);
    QFETCH(int, rowsAfter);
    fill(QStringList(rows, QString("a")));
    clickCell(startRow, 2);
    key(Qt::Key_Down);
    QCOMPARE(items()->rowCount(), rowsAfter);
    QCOMPARE(grid()->currentIndex().row(), startRow + 1);
    QCOMPARE(grid()->currentIndex().column(), 2);
    // Either a row was appended and its description column is empty, or the row count did not
    // change. For example, 3 rows with Down from row 2 give 4 rows, and row 3 column 1 must be
    // empty.
    QVERIFY(items()->cell(rowsAfter - 1, 1).isEmpty() || rowsAfter == rows);
}

void TestGridEditing::insertKey_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("expected");
    // Plain Insert on row 1 puts an empty row at index 2, directly below the current row.
    QTest::newRow("plain Insert adds a row below") << int(Qt::NoModifier) << QStringList{"a", "b", "", "c"};
    QTest::newRow("Ctrl+Insert does not") << int(Qt::ControlModifier) << QStringList{"a", "b", "c"};
    QTest::newRow("Alt+Insert does not") << int(Qt::AltModifier) << QStringList{"a", "b", "c"};
}

void TestGridEditing::insertKey()
{
    QFETCH(int, modifiers);
    QFETCH(QStringList, expected);
    fill({"a", "b", "c"});
    clickCell(1, 3);
    key(Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(descriptions(), expected);
    // Inserting a row does not count as an edit of the document.
    QVERIFY(!m_window->document()->isModified());
}

void TestGridEditing::deleteRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("expected");
    // Clicking column 0 of row 2 selects that whole row, so Delete removes "c".
    QTest::newRow("row-number click and Delete") << "click" << QStringList{"a", "b", "d", "e"};
    // A click on row 1's number and a Shift-click on row 3's number select rows 1 to 3, leaving
    // only "a" and "e".
    QTest::newRow("range with Shift and Delete") << "range" << QStringList{"a", "e"};
    QTest::newRow("row-number click and popup command") << "popup" << QStringList{"a", "b", "d", "e"};
    QTest::newRow("Delete with Alt does nothing") << "alt" << QStringList{"a", "b", "c", "d", "e"};
}

void TestGridEditing::deleteRows()
{
    QFETCH(QString, how);
    QFETCH(QStringList, expected);
    fill({"a", "b", "c", "d", "e"});
    if (how == "range") {
        clickCell(1, 0);
        clickCell(3, 0, Qt::ShiftModifier);
    } else {
        clickCell(2, 0);
    }
    if (how == "popup")
        m_window->action("EditDelete2")->trigger();
    else
        key(Qt::Key_Delete, how == "alt" ? Qt::AltModifier : Qt::NoModifier);
    QCOMPARE(descriptions(), expected);
    // After any deletion, column 0 is renumbered from 1 in order.
    for (int row = 0; row < items()->rowCount(); ++row)
        QCOMPARE(items()->cell(row, 0), QString::number(row + 1));
    QVERIFY(!m_window->document()->isModified());
}

void TestGridEditing::deleteInsideEditorDeletesText()
{
    fill({"a", "b"});
    clickCell(0, 1);
    QVERIFY(editor());
    // The typed "xy" replaces the whole selected text. Home then Delete removes the "x".
    editor()->selectAll();
    type("xy");
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    QCOMPARE(editor()->text(), QString("y"));
    // Delete inside an open editor edits the text and never deletes the row.
    QCOMPARE(items()->rowCount(), 2);
}

void TestGridEditing::deleteOnlyRowThenNew()
{
    // Relies on a fresh window starting with exactly one row.
    QCOMPARE(items()->rowCount(), 1);
    clickCell(0, 0);
    key(Qt::Key_Delete);
    QCOMPARE(items()->rowCount(), 0);
    // The footer stays shown even when the grid has no rows at all.
    QVERIFY(grid()->footer()->isVisible());
    m_window->action("acNew")->trigger();
    QCOMPARE(items()->rowCount(), 1);
}

void TestGridEditing::addRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QStringList>("expected");
    // The tables expect the new empty row at index 1 both here, with item 5 current, and with a
    // single row, whatever row is current.
    QTest::newRow("current on item 5: new row is item 2")
        << 6 << 4 << QStringList{"1", "", "2", "3", "4", "5", "6"};
    QTest::newRow("one item row") << 1 << 0 << QStringList{"1", ""};
    // With no rows, nothing is clicked, and the action still gives one empty row.
    QTest::newRow("no item rows: one empty row") << 0 << -1 << QStringList{""};
}

void TestGridEditing::addRow()
{
    QFETCH(int, rows);
    QFETCH(int, currentRow);
    QFETCH(QStringList, expected);
    QStringList texts;
    for (int i = 1; i <= rows; ++i)
        texts.append(QString::number(i));
    fill(texts);
    if (currentRow >= 0)
        clickCell(currentRow, 1);
    // Looked up by object name. Its label is then compared with the expected string as well.
    QAction *add = m_window->action("N1");
    QVERIFY(add);
    QCOMPARE(add->text(), QString("اضافه كردن سطر"));
    add->trigger();
    QCOMPARE(descriptions(), expected);
    QVERIFY(!m_window->document()->isModified());
}

void TestGridEditing::selectAllMakesFirstRowCurrent()
{
    fill({"a", "b", "c", "d"});
    // Column 2 of row 3 is current beforehand, so a result of row 0 shows that the command moved
    // it.
    clickCell(3, 2);
    m_window->action("EditSelectAll2")->trigger();
    QCOMPARE(grid()->currentIndex().row(), 0);

    // Ctrl+A reaching the grid itself (no cell editor open) does the same.
    clickCell(2, 0);
    QVERIFY(!editor());
    key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(grid()->currentIndex().row(), 0);
}

void TestGridEditing::dragMovesRow_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("ontoRow");
    QTest::addColumn<bool>("lowerHalf");
    QTest::addColumn<QStringList>("expected");
    // Row 0 dropped in the lower half of row 2 ends up after "c": a, b, c, d becomes b, c, a, d.
    QTest::newRow("first row below the third") << 0 << 2 << true << QStringList{"b", "c", "a", "d"};
    QTest::newRow("last row above the first") << 3 << 0 << false << QStringList{"d", "a", "b", "c"};
    QTest::newRow("dropped onto itself") << 1 << 1 << false << QStringList{"a", "b", "c", "d"};
}

void TestGridEditing::dragMovesRow()
{
    QFETCH(int, from);
    QFETCH(int, ontoRow);
    QFETCH(bool, lowerHalf);
    QFETCH(QStringList, expected);
    fill({"a", "b", "c", "d"});
    const QRect target = grid()->visualRect(items()->index(ontoRow, 0));
    // The drop point is 2 pixels inside the bottom or top edge of the target row. The lower half
    // drops below that row and the upper half drops above it.
    const QPoint to(target.center().x(), lowerHalf ? target.bottom() - 2 : target.top() + 2);
    drag(from, to);
    QCOMPARE(descriptions(), expected);
    // Row numbers follow positions, not items, so they still read 1 to 4 after the move.
    QCOMPARE(items()->cell(0, 0), QString("1"));
    QCOMPARE(items()->cell(3, 0), QString("4"));
    QVERIFY(!m_window->document()->isModified());
}

void TestGridEditing::rowNumberClickSelectsRow()
{
    fill({"a", "b", "c"});
    clickCell(1, 2);
    QVERIFY(editor());
    // Clicking a row number while a cell is being edited closes the editor and selects exactly
    // that row.
    clickCell(2, 0);
    const QModelIndexList rows = grid()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 2);
    QVERIFY(!editor());
    // A plain cell click selects just that cell again.
    clickCell(0, 3);
    QCOMPARE(grid()->selectionModel()->selectedIndexes().size(), 1);
}

void TestGridEditing::completion_data()
{
    // In each row, the words in "left" are typed and committed in the description column before
    // the remarks cell is edited.
    QTest::addColumn<QStringList>("left"); // texts left in cells before, in order
    QTest::addColumn<QString>("initial");  // text already in the target cell
    QTest::addColumn<QString>("keys");     // \b Backspace, \x01 Home, \x7f Delete
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");

    // Matching ignores case, but the typed letters keep their own case. The rest of the proposal,
    // "cd", follows them and stays selected, so the next keystroke replaces it.
    QTest::newRow("ab completes Abcd") << QStringList{"Abcd"} << ""
                                       << "ab"
                                       << "abcd"
                                       << "cd";
    QTest::newRow("typing on replaces the proposal") << QStringList{"Abcd"} << ""
                                                     << "abx"
                                                     << "abx"
                                                     << "";
    // A typed letter that agrees with the selected proposal only shrinks the selection, from "cd"
    // to "d".
    QTest::newRow("typing on along the proposal") << QStringList{"Abcd"} << ""
                                                  << "abc"
                                                  << "abcd"
                                                  << "d";
    // When several entries match, the one entered first is proposed.
    QTest::newRow("first matching entry wins") << QStringList{"apple", "apricot"} << ""
                                               << "ap"
                                               << "apple"
                                               << "ple";
    QTest::newRow("no match leaves the text") << QStringList{"Abcd"} << ""
                                              << "x"
                                              << "x"
                                              << "";
    QTest::newRow("backspace removes the proposal") << QStringList{"Abcd"} << ""
                                                    << "ab\b"
                                                    << "ab"
                                                    << "";
    QTest::newRow("typing after backspace completes again") << QStringList{"Abcd"} << ""
                                                            << "ab\bc"
                                                            << "abcd"
                                                            << "d";
    // The cell starts as "zz". Home puts the caret before it, and the proposal replaces everything
    // after the caret, so "zz" is gone.
    QTest::newRow("text after the caret is replaced") << QStringList{"Abcd"} << "zz"
                                                      << "\x01"
                                                         "ab"
                                                      << "abcd"
                                                      << "cd";
    QTest::newRow("persian") << QStringList{"خودکار آبی"} << ""
                             << "خو"
                             << "خودکار آبی"
                             << "دکار آبی";
}

void TestGridEditing::completion()
{
    QFETCH(QStringList, left);
    QFETCH(QString, initial);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);

    // One more row than there are words, so the last row holds the cell under test.
    fill(QStringList(left.size() + 1, QString()));
    for (int row = 0; row < left.size(); ++row) {
        clickCell(row, 1);
        type(left.at(row));
        // Enter commits each word, and committing is what puts it into the grid's history.
        key(Qt::Key_Return);
    }
    // Words left in the description column are proposed in the remarks column.
    items()->setData(items()->index(left.size(), InvoiceItemsModel::ColRemarks), initial);
    clickCell(left.size(), InvoiceItemsModel::ColRemarks);
    QVERIFY(editor());
    // Clears the editor's initial selection and puts the caret at the end, so typing appends to
    // the initial text and does not replace it.
    editor()->deselect();
    editor()->end(false);
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            key(Qt::Key_Backspace);
        else if (c == QChar(0x01))
            key(Qt::Key_Home);
        else if (c == QChar(0x7f))
            key(Qt::Key_Delete);
        else
            type(QString(c));
    }
    QCOMPARE(editor()->text(), text);
    QCOMPARE(editor()->selectedText(), selected);
}

void TestGridEditing::completionCollectsWhileOff()
{
    QAction *autoCorrect = m_window->action("actAutoCorrect");
    // A fresh window starts with auto-correct checked. Triggering the action toggles it and turns
    // grid completion off.
    QVERIFY(autoCorrect->isChecked());
    autoCorrect->trigger();
    QVERIFY(!grid()->autoCompletion());

    clickCell(0, 1);
    // Committed while completion is off, and still collected, as the final history check shows.
    type("Pencil");
    key(Qt::Key_Return);
    // On to a column of words: the figure columns never complete.
    clickCell(0, InvoiceItemsModel::ColRemarks);
    type("pe");
    QCOMPARE(editor()->text(), QString("pe"));

    autoCorrect->trigger();
    QVERIFY(grid()->autoCompletion());
    // Commits "pe" from the remarks cell and opens the editor on the next cell, where the second
    // "pe" is typed.
    key(Qt::Key_Return);
    type("pe");
    QCOMPARE(editor()->text(), QString("pencil"));
    QCOMPARE(editor()->selectedText(), QString("ncil"));
    // Leaving "pe" added it; "pencil" was there already in another case.
    key(Qt::Key_Return);
    // The history keeps entries in the order they were committed.
    QCOMPARE(grid()->history().entries(), (QStringList{"Pencil", "pe"}));
}

void TestGridEditing::modifiedRule_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("modified");
    // Typing into cells and into the number, name, company and address fields marks the document
    // modified. The other fields and all row-structure changes do not.
    QTest::newRow("typing into a cell") << "cell" << true;
    QTest::newRow("invoice number") << "edtNumber" << true;
    QTest::newRow("customer name") << "edtCustName" << true;
    QTest::newRow("company") << "edtCompany" << true;
    QTest::newRow("address") << "edtAdr" << true;
    // Setting the number in code counts as well, not only typing.
    QTest::newRow("invoice number set by the program") << "edtNumber program" << true;
    QTest::newRow("date") << "edtDate" << false;
    QTest::newRow("discount") << "edtRO1" << false;
    QTest::newRow("costs") << "edtRO2" << false;
    QTest::newRow("status") << "edtRO3" << false;
    QTest::newRow("logo path") << "txtimgArm" << false;
    QTest::newRow("notes") << "memNote" << false;
    QTest::newRow("currency word") << "cmbPriceUnit" << false;
    QTest::newRow("margin") << "spnTop" << false;
    QTest::newRow("insert a row") << "insert" << false;
    QTest::newRow("delete a row") << "delete" << false;
    QTest::newRow("add a row from the popup") << "add" << false;
    QTest::newRow("paste whole cells") << "paste" << false;
}

void TestGridEditing::modifiedRule()
{
    QFETCH(QString, edit);
    QFETCH(bool, modified);
    fill({"a", "b"});
    QVERIFY(!m_window->document()->isModified());

    if (edit == "cell") {
        clickCell(0, 2);
        type("3");
        // The row is flagged as edited through a role on column 0 while the editor is still open.
        QVERIFY(items()->data(items()->index(0, 0), GridRoles::RowEditedRole).toBool());
    } else if (edit == "edtNumber program") {
        m_window->findChild<QLineEdit *>("edtNumber")->setText("12");
    } else if (edit == "memNote") {
        auto *memo = m_window->findChild<QPlainTextEdit *>("memNote");
        memo->setFocus();
        type("note");
        // This shows the text did reach the document, so an unmodified result means the edit was
        // made without setting the flag.
        QCOMPARE(m_window->document()->text(InvoiceDocument::Field::Notes), QString("note"));
    } else if (edit == "cmbPriceUnit") {
        m_window->findChild<QComboBox *>("cmbPriceUnit")->setEditText("ریال");
        QCOMPARE(m_window->document()->text(InvoiceDocument::Field::Currency), QString("ریال"));
    } else if (edit == "spnTop") {
        m_window->findChild<QSpinBox *>("spnTop")->setValue(9);
    } else if (edit == "insert") {
        clickCell(0, 1);
        key(Qt::Key_Insert);
    } else if (edit == "delete") {
        clickCell(0, 0);
        key(Qt::Key_Delete);
    } else if (edit == "add") {
        m_window->action("N1")->trigger();
    } else if (edit == "paste") {
        // A tab-separated line pastes across cells, starting at the current one: "x" into column 1
        // and "y" into column 2 of row 1.
        QApplication::clipboard()->setText("x\ty");
        clickCell(1, 1);
        m_window->action("EditPaste2")->trigger();
        QCOMPARE(items()->cell(1, 2), QString("y"));
    } else {
        auto *line = m_window->findChild<QLineEdit *>(edit);
        // A calendar field is typed into through its inner line edit.
        if (auto *date = m_window->findChild<TKVCalendarEdit *>(edit))
            line = date->lineEdit();
        QVERIFY2(line, qPrintable(edit));
        line->setFocus();
        type("7");
        // The field may already hold text, so only the last character is checked.
        QCOMPARE(line->text().right(1), QString("7"));
    }
    QCOMPARE(m_window->document()->isModified(), modified);
}

void TestGridEditing::columnGrowsWhileTyping()
{
    // Runs on the fresh window's single row, with the column at its starting width.
    const int before = grid()->columnWidth(InvoiceItemsModel::ColQuantity);
    clickCell(0, InvoiceItemsModel::ColQuantity);
    type("123456789012345678");
    QVERIFY(grid()->columnWidth(InvoiceItemsModel::ColQuantity) > before);
    // The column grows to at least the width of the typed text in the editor's font.
    QVERIFY(grid()->columnWidth(InvoiceItemsModel::ColQuantity) >=
            editor()->fontMetrics().horizontalAdvance(editor()->text()));
}

void TestGridEditing::clipboardCopiesAndPastesCells()
{
    // Two default items; only row 0 is filled, and row 1 starts empty.
    QList<InvoiceItem> list(2);
    list[0].cells = {"pen", "2", "100", "200", "blue"};
    items()->setItems(list);

    clickCell(0, 0);
    // With a row-number cell current and no editor open, Ctrl+C copies the whole row, with its
    // cells joined by tabs.
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("pen\t2\t100\t200\tblue"));

    clickCell(1, 0);
    // Ctrl+V on row 1's number pastes the copied cells into columns 1 to 5.
    key(Qt::Key_V, Qt::ControlModifier);
    for (int column = 1; column <= 5; ++column)
        QCOMPARE(items()->cell(1, column), items()->cell(0, column));

    // Inside the editor with nothing selected the keys work on the whole cell.
    clickCell(0, 3);
    editor()->deselect();
    key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("100"));
    // Cutting with no selection empties both the model cell and the open editor.
    QVERIFY(items()->cell(0, 3).isEmpty());
    QVERIFY(editor()->text().isEmpty());

    // With text selected they work on the text, as in any edit field.
    clickCell(0, 1);
    editor()->setSelection(0, 2);
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("pe"));
    // Copying selected text leaves the cell's content as it was.
    QCOMPARE(items()->cell(0, 1), QString("pen"));

    // Plain text on the clipboard goes into the editor's text at the caret.
    QApplication::clipboard()->setText("ink");
    clickCell(1, 1);
    editor()->end(false);
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor()->text(), QString("penink"));
    // Text without tabs stays in the editor, so column 2 keeps its "2".
    QCOMPARE(items()->cell(1, 2), QString("2"));
}

void TestGridEditing::footerStaysUnderItems()
{
    // Sets the footer text of column 1.
    items()->setFooter(1, "مجموع");
    auto *footer = qobject_cast<GridFooter *>(grid()->footer());
    QVERIFY(footer);
    QCOMPARE(footer->text(1), QString("مجموع"));
    // Sixty rows are enough to need vertical scrolling at the test window's size.
    fill(QStringList(60, QString("row")));
    // Lets the layout settle before geometries are read.
    QApplication::processEvents();
    const QRect viewport = grid()->viewport()->geometry();
    // The footer sits directly under the viewport and has the viewport's width.
    QCOMPARE(footer->geometry().top(), viewport.bottom() + 1);
    QCOMPARE(footer->geometry().width(), viewport.width());
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // At the window's size a horizontal scroll bar may come with the vertical one: the
    // footer stays under the viewport as it now is.
    QCOMPARE(footer->geometry().top(), grid()->viewport()->geometry().bottom() + 1);
    QVERIFY(footer->isVisible());
    // The footer's columns follow the header's widths.
    grid()->setColumnWidth(1, 300);
    QCOMPARE(grid()->horizontalHeader()->sectionSize(1), 300);
}

void TestGridEditing::rowNumbersStayWhenScrolledSideways()
{
    // A long Persian text, repeated, so that moving on along the row scrolls the grid sideways.
    const QString description = QString("خودکار آبی با جوهر روان و نوک ریز، بسته دوازده عدد").repeated(2);
    fill({"a", "b", "c"});
    clickCell(0, 1);
    type(description);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Return);
    QApplication::processEvents();
    // Four Enter presses from column 1 reach column 5, the last column.
    QCOMPARE(grid()->currentIndex().column(), 5);
    // How far moving on scrolls depends on the font; the scroll bar is then dragged to its end.
    grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY(grid()->horizontalScrollBar()->value() > 0);

    // The row-number column is at the leading edge, right in this right-to-left grid.
    const QRect area = grid()->viewport()->rect();
    // The middle of column 0, measured from the viewport's right edge.
    const int x = area.right() - grid()->columnWidth(0) / 2;
    for (int row = 0; row < 3; ++row) {
        const QPoint at(x, grid()->rowViewportPosition(row) + grid()->rowHeight(row) / 2);
        // shownAt is used because the row numbers may be drawn by a view lying over the scrolled
        // grid. Each row must still show its own number at this point.
        const QModelIndex shown = shownAt(at);
        QCOMPARE(shown.column(), 0);
        QCOMPARE(shown.row(), row);
    }
    auto *footer = qobject_cast<GridFooter *>(grid()->footer());
    // The footer's row-number cell is also pinned to the footer's leading (right) edge.
    QCOMPARE(footer->cellRect(0).right(), footer->rect().right());

    // Going back to the description brings it out from under the row numbers.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(grid()->currentIndex().column(), 1);
    // After four Shift+Tab presses back to column 1, the description cell ends to the left of the
    // row-number strip and is not covered by it.
    QVERIFY(grid()->visualRect(grid()->currentIndex()).right() < area.right() + 1 - grid()->columnWidth(0));

    // Clicking a number there selects its row.
    QWidget *viewport = grid()->viewport();
    const QPoint number(x, grid()->rowViewportPosition(2) + 5);
    QWidget *target = widgetAt(viewport, number);
    // Maps viewport points into the coordinates of whatever widget lies under the pointer.
    const auto local = [&target, viewport](QPoint at) {
        return target->mapFromGlobal(viewport->mapToGlobal(at));
    };
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local(number));
    const QModelIndexList rows = grid()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 2);
    // Selecting a row by its number does not scroll the grid back.
    QVERIFY(grid()->horizontalScrollBar()->value() > 0);

    // Dragging the first row's handle below the last row moves it there.
    const QPoint from(x, grid()->rowViewportPosition(0) + 5);
    const QPoint to(x, grid()->rowViewportPosition(2) + grid()->rowHeight(2) - 2);
    target = widgetAt(viewport, from);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local(from));
    // Same stepped move as drag(), but sent to the widget over the row numbers rather than to the
    // grid's viewport.
    for (const QPoint &at : {from + QPoint(0, 4), from + QPoint(0, 12), to}) {
        QMouseEvent move(QEvent::MouseMove, local(at), viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local(to));
    // Row 0, which holds the long description, has been moved below row 2.
    QCOMPARE(descriptions(), (QStringList{"b", "c", description}));
}

void TestGridEditing::rightClickShowsGridMenu_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // The editor is open on row 0 column 2 before every right-click, so each row tests a
    // right-click made while editing.
    QTest::newRow("the cell being edited") << 0 << 2;
    QTest::newRow("another cell") << 1 << 3;
    QTest::newRow("a row number") << 1 << 0;
}

void TestGridEditing::rightClickShowsGridMenu()
{
    QFETCH(int, row);
    QFETCH(int, column);
    fill({"a", "b"});
    clickCell(0, 2);
    QVERIFY(editor());
    rightClick(grid()->viewport(), cellCenter(row, column));
    QMenu *menu = m_window->gridPopupMenu();
    // The menu may open later than the event is sent, so its visibility is polled.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(qobject_cast<QMenu *>(QApplication::activePopupWidget()), menu);
    menu->hide();
    // Hiding the menu leaves no popup active, which shows that the menu was the only one open.
    QVERIFY(!QApplication::activePopupWidget());
}

void TestGridEditing::editLandsInItsCell_data()
{
    QTest::addColumn<QString>("how");   // what ends the edit
    QTest::addColumn<bool>("sideways"); // the grid scrolled sideways first
    // Six ways of ending the edit times two scroll states gives twelve rows, named from the
    // formatted way and the scroll note.
    for (const bool sideways : {false, true}) {
        const char *where = sideways ? ", scrolled sideways" : "";
        for (const char *how : {"Tab", "Shift+Tab", "Enter", "another cell", "a row number", "another field"})
            QTest::addRow("%s%s", how, where) << QString(how) << sideways;
    }
}

// However the edit ends, what was typed is in the cell it was typed in and nowhere else.
void TestGridEditing::editLandsInItsCell()
{
    QFETCH(QString, how);
    QFETCH(bool, sideways);
    fill({"a", "b", "c"});
    const int column = InvoiceItemsModel::ColDescription;
    if (sideways) {
        // Long text in row 1 and a column sized to fit it make the grid wide enough to scroll
        // sideways.
        items()->setData(items()->index(1, column),
                         QString("خودکار آبی با جوهر روان و نوک ریز، بسته دوازده عدد").repeated(3));
        grid()->resizeColumnToContents(column);
    }
    clickCell(1, column);
    QVERIFY(editor());
    if (sideways) {
        // A third of the way along, so the edited cell is still partly in view while scrolled.
        grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum() / 3);
        QApplication::processEvents();
        QVERIFY(grid()->horizontalScrollBar()->value() > 0);
    }
    // The typed text replaces the cell's whole content.
    editor()->selectAll();
    type("قلم");
    if (how == "Tab") {
        key(Qt::Key_Tab);
    } else if (how == "Shift+Tab") {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == "Enter") {
        key(Qt::Key_Return);
    } else if (how == "another cell") {
        clickCell(2, InvoiceItemsModel::ColQuantity);
    } else if (how == "a row number") {
        QWidget *viewport = grid()->viewport();
        // Column 0 is at the leading edge, so its middle is measured from the right in a
        // right-to-left grid and from the left otherwise.
        const QPoint number(grid()->isRightToLeft() ? viewport->width() - grid()->columnWidth(0) / 2
                                                    : grid()->columnWidth(0) / 2,
                            grid()->rowViewportPosition(2) + 5);
        QWidget *target = widgetAt(viewport, number);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                          target->mapFromGlobal(viewport->mapToGlobal(number)));
    } else {
        auto *name = m_window->findChild<QLineEdit *>("edtCustName");
        QVERIFY(name);
        QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
        // Focus moves to the clicked field only after event processing, so it is polled.
        QTRY_COMPARE(QApplication::focusWidget(), name);
    }
    QApplication::processEvents();
    // The typed text must be in row 1 and must not have reached the rows above or below.
    QCOMPARE(items()->cell(1, column), QString("قلم"));
    QCOMPARE(items()->cell(0, column), QString("a"));
    QCOMPARE(items()->cell(2, column), QString("c"));
    // A committed cell edit marks the document modified, whichever way the edit was ended.
    QVERIFY(m_window->document()->isModified());
}

// QTEST_MAIN supplies main with an application object. The moc include that follows is needed
// because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestGridEditing)
#include "tst_gridediting.moc"
