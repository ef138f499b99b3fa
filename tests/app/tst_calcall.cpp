/*
 * Exercises the invoice totals as the user meets them: the tests click grid cells and type into
 * the discount and costs fields of a shown main window, then read the items model, its footer, the
 * total labels and the ribbon caption. init builds a new, active window for each test with the
 * English (United States) number locale, and fails the test on a view warning about foreign
 * editors. cleanup clears the modified flag and deletes the window. typeRow, typeCell and typeInto
 * send real mouse and key events, so each check sees what a keystroke triggers. The last test
 * counts the totalsChanged and totalsShown signals to show that each kind of change computes and
 * displays the totals exactly once.
 */
#include "app/TfrmTolvexMain.h"
#include "invoice/NumberToStr.h"
#include "invoice/Totals.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"

#include <memory>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The totals computation as the user meets it: typing in the real window.
class TestCalcAll : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nothingComputedBeforeTheFirstEdit();
    void typedRowIsMultiplied();
    void autoMultiplyOffKeepsTypedTotal();
    void digitsOfOtherScriptsTypedInFigureColumns_data();
    void digitsOfOtherScriptsTypedInFigureColumns();
    void discountAndCostsRecomputeOnEveryKeystroke();
    void emptyDiscountTurnsLightRed();
    void persianLocaleSeparators();
    void captionFollowsCurrentFile();
    void outOfRangeAndBack();
    void invoiceWithoutItemRows();
    void currencyWordJoinsTheWords();
    void totalsComputedAndShownOncePerChange_data();
    void totalsComputedAndShownOncePerChange();

public:
    // What the user does to the invoice, or instead of it.
    enum class Change {
        FileOpened,
        FileOpenedInNewWindow,
        // The document has an unsaved third row when the file is opened.
        FileOpenedOverUnsavedEdits,
        CellTyped,
        DiscountKeyTyped,
        RowDeleted,
        EditUndone,
        NewInvoice,
    };
    // Q_ENUM registers Change with the meta-object system so it can serve as a QTest data column.
    Q_ENUM(Change)

private:
    InvoiceItemsModel *items() { return m_window->document()->items(); }
    QLineEdit *edit(const char *name) { return m_window->findChild<QLineEdit *>(name); }
    QLabel *label(const char *name) { return m_window->findChild<QLabel *>(name); }
    void typeRow(int row, const QStringList &cells);
    void typeCell(int row, int column, const QString &text);
    void typeInto(QLineEdit *field, const QString &text);

    RecordingMessages m_messages;
    // Owned raw pointer, created in init and deleted in cleanup around every test function.
    TfrmTolvexMain *m_window = nullptr;
};

void TestCalcAll::initTestCase()
{
    TestSupport::prepare();
}

void TestCalcAll::init()
{
    // A view told to commit or close an editor it does not own: an editor's signals are
    // reaching a view other than the one editing.
    QTest::failOnWarning(QRegularExpression("called with an editor that does not belong to this view"));
    // Each test starts from a new window, so state such as auto-multiply or the locale does not
    // carry over between tests.
    m_window = new TfrmTolvexMain(&m_messages, TestSupport::options());
    m_window->setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_window->show();
    // Key events go to the focus widget, so the window must be active before any typing.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestCalcAll::cleanup()
{
    // Clears the modified flag so deleting the window meets no unsaved edits.
    m_window->document()->setModified(false);
    delete m_window;
    m_window = nullptr;
}

// Types the given cells of a row, from the description on, ending each with Enter; adds
// the row first when the grid is shorter.
void TestCalcAll::typeRow(int row, const QStringList &cells)
{
    InvoiceGrid *grid = m_window->grid();
    // Grows the model by exactly the rows missing up to row; for example, row 2 on a one-row grid
    // inserts 2 rows.
    if (row >= items()->rowCount())
        items()->insertRows(items()->rowCount(), row + 1 - items()->rowCount());
    // Each Return must leave the next cell's editor focused, because every typeText goes to
    // QApplication::focusWidget().
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(items()->index(row, 1)).center());
    for (const QString &cell : cells) {
        TestSupport::typeText(QApplication::focusWidget(), cell);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

void TestCalcAll::typeCell(int row, int column, const QString &text)
{
    InvoiceGrid *grid = m_window->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(items()->index(row, column)).center());
    TestSupport::typeText(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void TestCalcAll::typeInto(QLineEdit *field, const QString &text)
{
    // Selecting everything first makes the typed text replace the field's content instead of
    // adding to it.
    field->setFocus();
    field->selectAll();
    // An empty text becomes Delete on the selection, so clearing the field also goes through a
    // keystroke.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        TestSupport::typeText(field, text);
}

void TestCalcAll::nothingComputedBeforeTheFirstEdit()
{
    // A second window, never shown or edited, displays the state before any computation: the plain
    // caption, 0, a dash and an empty footer label.
    TfrmTolvexMain fresh(&m_messages, TestSupport::options());
    QCOMPARE(fresh.ribbon()->caption(), QString("تولوکس"));
    QCOMPARE(fresh.findChild<QLabel *>("lblSamAll")->text(), QString("0"));
    QCOMPARE(fresh.findChild<QLabel *>("lblSamAllStr")->text(), QString("-"));
    QVERIFY(fresh.document()->items()->footer(1).isEmpty());
}

void TestCalcAll::typedRowIsMultiplied()
{
    // 3 x 1500 = 4500 in the total column, column 4.
    typeRow(0, {"Pen", "3", "1500"});
    QCOMPARE(items()->cell(0, 4), QString("4500"));
    // The footer holds the row count, a label, the quantity sum and the amount sum in columns 0,
    // 1, 2 and 4.
    QCOMPARE(items()->footer(0), QString("1"));
    QCOMPARE(items()->footer(1), QString("مجموع"));
    QCOMPARE(items()->footer(2), QString("3"));
    QCOMPARE(items()->footer(4), QString("4500"));
    QCOMPARE(label("lblSamAll")->text(), QString("4,500"));
    // The words are NumberToStr followed by a space and the currency word, which is empty here.
    QCOMPARE(label("lblSamAllStr")->text(), NumberToStr("4500") + " ");
    // After the first edit the caption takes its longer form, ending in a dash because no file is
    // current.
    QCOMPARE(m_window->ribbon()->caption(), QString("نرم افزاری کوارنل - تولوکس -"));

    // A second row adds to the footer and the final amount.
    typeRow(1, {"Ink", "2", "250"});
    // Two rows: quantity 3 + 2 = 5, and amount 4500 + 2 x 250 = 5000.
    QCOMPARE(items()->footer(0), QString("2"));
    QCOMPARE(items()->footer(2), QString("5"));
    QCOMPARE(items()->footer(4), QString("5000"));
    QCOMPARE(label("lblSamAll")->text(), QString("5,000"));
}

void TestCalcAll::autoMultiplyOffKeepsTypedTotal()
{
    // One trigger turns the checkable action off from its initial checked state.
    m_window->action("actAutoMulti")->trigger();
    QVERIFY(!m_window->action("actAutoMulti")->isChecked());
    // The fourth typed cell puts 99 into the total column, and it is kept because nothing
    // multiplies.
    typeRow(0, {"Pen", "3", "1500", "99"});
    QCOMPARE(items()->cell(0, 4), QString("99"));
    QCOMPARE(label("lblSamAll")->text(), QString("99"));

    // Switched back on, the next computation overwrites the typed total.
    m_window->action("actAutoMulti")->trigger();
    // Any edit that recomputes will do; zero costs leave the final amount unaffected.
    typeInto(edit("edtRO2"), "0");
    QCOMPARE(items()->cell(0, 4), QString("4500"));
}

void TestCalcAll::digitsOfOtherScriptsTypedInFigureColumns_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("total");
    // Only figure columns are converted: the description keeps its Persian digit, while quantity
    // and price are stored in ASCII.
    QTest::newRow("persian digits") << QStringList{"خودکار ۲", "۳", "۱۵۰۰"}
                                    << QStringList{"خودکار ۲", "3", "1500"} << "4500";
    QTest::newRow("arabic-indic digits")
        << QStringList{"x", "٣", "١٠"} << QStringList{"x", "3", "10"} << "30";
    // Digits from two scripts in one number still read as 12, so 12 x 5 = 60.
    QTest::newRow("mixed with ascii") << QStringList{"x", "1۲", "5"} << QStringList{"x", "12", "5"} << "60";
}

void TestCalcAll::digitsOfOtherScriptsTypedInFigureColumns()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    QFETCH(QString, total);
    typeRow(0, typed);
    // Stored cells start at column 1, the description, matching where typeRow starts typing.
    for (int column = 0; column < stored.size(); ++column)
        QCOMPARE(items()->cell(0, column + 1), stored.at(column));
    QCOMPARE(items()->cell(0, 4), total);
}

void TestCalcAll::discountAndCostsRecomputeOnEveryKeystroke()
{
    // 10 x 1000 = 10,000 before any discount.
    typeRow(0, {"Pen", "10", "1000"});
    QLineEdit *discount = edit("edtRO1");
    discount->setFocus();
    discount->selectAll();
    // Each key recomputes: a discount of 5 gives 9,995, then 50 gives 9,950.
    QTest::keyClick(discount, Qt::Key_5);
    QCOMPARE(label("lblSamAll")->text(), QString("9,995"));
    QTest::keyClick(discount, Qt::Key_0);
    QCOMPARE(label("lblSamAll")->text(), QString("9,950"));
    // A Persian zero is stored as an ASCII 0, so the discount reads 500 and the amount 9,500.
    TestSupport::typeText(discount, "۰");
    QCOMPARE(discount->text(), QString("500"));
    QCOMPARE(label("lblSamAll")->text(), QString("9,500"));
    // Costs are added: 10,000 - 500 + 1,200 = 10,700.
    typeInto(edit("edtRO2"), "1200");
    QCOMPARE(label("lblSamAll")->text(), QString("10,700"));
    QCOMPARE(label("lblSamAllStr")->text(), NumberToStr("10700") + " ");

    // The discount is larger than the sum: a negative amount, its words without a sign.
    typeInto(discount, "20000");
    // 10,000 - 20,000 + 1,200 = -8,800.
    QCOMPARE(label("lblSamAll")->text(), QString("-8,800"));
    QCOMPARE(label("lblSamAllStr")->text(), NumberToStr("8800") + " ");

    // None of this is an unsaved change of the invoice file's fields.
    m_window->document()->setModified(false);
    typeInto(discount, "1");
    QVERIFY(!m_window->document()->isModified());
}

void TestCalcAll::emptyDiscountTurnsLightRed()
{
    typeRow(0, {"Pen", "2", "100"});
    QLineEdit *discount = edit("edtRO1");
    // An empty discount counts as zero, so 2 x 100 = 200 stays the amount while the field is
    // flagged and tinted.
    typeInto(discount, "");
    QVERIFY(discount->text().isEmpty());
    QVERIFY(discount->property("notWhole").toBool());
    QVERIFY(discount->styleSheet().contains("rgb(255,170,170)"));
    QCOMPARE(label("lblSamAll")->text(), QString("200"));
    typeInto(discount, "50");
    QVERIFY(!discount->property("notWhole").toBool());
    // A whole number clears both the flag and the style sheet, and 200 - 50 = 150.
    QVERIFY(discount->styleSheet().isEmpty());
    QCOMPARE(label("lblSamAll")->text(), QString("150"));

    // Pasted text that is not a whole number, in the costs field.
    edit("edtRO2")->setText("12.5");
    QVERIFY(edit("edtRO2")->property("notWhole").toBool());
    QCOMPARE(label("lblSamAll")->text(), QString("150"));
}

void TestCalcAll::persianLocaleSeparators()
{
    // The Persian locale groups with the Arabic thousands separator, while the cells still hold
    // ASCII digits.
    m_window->setNumberLocale(QLocale(QLocale::Persian, QLocale::Iran));
    typeRow(0, {"Pen", "1000", "1234"});
    QCOMPARE(items()->cell(0, 4), QString("1234000"));
    QCOMPARE(label("lblSamAll")->text(), QString("1٬234٬000"));
    // Figures keep ASCII digits whatever the locale.
    typeRow(1, {"Ink", "", "", "0٫5"});
    QCOMPARE(items()->footer(4), QString("1234000٫5"));
}

void TestCalcAll::captionFollowsCurrentFile()
{
    // A Windows-style path: the caption shows only the name after the last backslash.
    m_window->document()->setCurrentFile("D:\\a\\x.KVT");
    // The caption is checked after an edit, which recomputes the totals.
    typeRow(0, {"Pen"});
    // The name sits between U+2066 and U+2069, the left-to-right isolate marks, so a Latin or
    // digit-led name keeps its order inside right-to-left text.
    QCOMPARE(m_window->ribbon()->caption(), QString("نرم افزاری کوارنل - تولوکس -\u2066x.KVT\u2069"));
    m_window->document()->setCurrentFile("/home/sara/1405-09-21-Mehr.KVT");
    typeInto(edit("edtRO1"), "0");
    QCOMPARE(m_window->ribbon()->caption(),
             QString("نرم افزاری کوارنل - تولوکس -\u20661405-09-21-Mehr.KVT\u2069"));
}

void TestCalcAll::outOfRangeAndBack()
{
    // 1E16 in the total column stays as typed in the footer, while the final amount shows the
    // out-of-range texts from Totals.
    typeRow(0, {"Gold", "", "", "1E16"});
    QCOMPARE(items()->footer(4), QString("1E16"));
    QCOMPARE(label("lblSamAll")->text(), Totals::outOfRangeFigures());
    QCOMPARE(label("lblSamAllStr")->text(), Totals::outOfRangeWords());
    // Retyping the same row with 5 brings back the ordinary display.
    typeRow(0, {"Gold", "", "", "5"});
    QCOMPARE(label("lblSamAll")->text(), QString("5"));
    QCOMPARE(label("lblSamAllStr")->text(), NumberToStr("5") + " ");
}

void TestCalcAll::invoiceWithoutItemRows()
{
    typeRow(0, {"Pen", "2", "100"});
    typeInto(edit("edtRO1"), "30");
    typeInto(edit("edtRO2"), "70");
    InvoiceGrid *grid = m_window->grid();
    // Column 0 is clicked and a plain Delete removes the only row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(items()->index(0, 0)).center());
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(items()->rowCount(), 0);
    // With no rows every footer figure is 0, and the amount is 0 - 30 + 70 = 40.
    QCOMPARE(items()->footer(0), QString("0"));
    QCOMPARE(items()->footer(2), QString("0"));
    QCOMPARE(items()->footer(4), QString("0"));
    QCOMPARE(label("lblSamAll")->text(), QString("40"));
}

void TestCalcAll::currencyWordJoinsTheWords()
{
    // The currency word comes from the combo box's edit text and is appended after the words.
    m_window->findChild<QComboBox *>("cmbPriceUnit")->setEditText("ریال");
    typeRow(0, {"Pen", "3", "1500"});
    QCOMPARE(label("lblSamAllStr")->text(), NumberToStr("4500") + " ریال");
}

void TestCalcAll::totalsComputedAndShownOncePerChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("figures"); // the final amount shown after it
    // Setup gives rows of 3 x 1500 and 2 x 250, 5,000 in all; CellTyped makes the quantity 4
    // (6,000 + 500), DiscountKeyTyped subtracts 5, RowDeleted leaves 4,500, EditUndone returns to
    // 5,000 and NewInvoice to 0.
    QTest::newRow("file opened") << Change::FileOpened << "5,000";
    QTest::newRow("file opened in a new window") << Change::FileOpenedInNewWindow << "5,000";
    QTest::newRow("file opened over unsaved edits") << Change::FileOpenedOverUnsavedEdits << "5,000";
    QTest::newRow("cell typed") << Change::CellTyped << "6,500";
    QTest::newRow("discount key typed") << Change::DiscountKeyTyped << "4,995";
    QTest::newRow("row deleted") << Change::RowDeleted << "4,500";
    QTest::newRow("edit undone") << Change::EditUndone << "5,000";
    QTest::newRow("new invoice") << Change::NewInvoice << "0";
}

// Each change of the invoice computes its totals once (every computation is told by
// totalsChanged) and the window shows them once; an invoice opened counts as one change.
void TestCalcAll::totalsComputedAndShownOncePerChange()
{
    QFETCH(Change, change);
    QFETCH(QString, figures);
    typeRow(0, {"Pen", "3", "1500"});
    typeRow(1, {"Ink", "2", "250"});
    QTemporaryDir folder;
    const QString path = folder.filePath("two rows.KVT");
    // The saved two-row file is what every FileOpened variant reopens.
    m_messages.saveAnswers = {path};
    QVERIFY(m_window->SaveTolvex(false));

    std::unique_ptr<TfrmTolvexMain> newWindow;
    // window is the one under test: m_window, or for FileOpenedInNewWindow a second window owned
    // by newWindow.
    TfrmTolvexMain *window = m_window;
    if (change == Change::FileOpenedInNewWindow) {
        newWindow = std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options());
        window = newWindow.get();
        // Not the window's setNumberLocale, which computes: nothing is computed before the file.
        window->document()->setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
    } else if (change == Change::FileOpenedOverUnsavedEdits) {
        // A third row is left unsaved; with the recorded answer No, the opened file still totals
        // 5,000, so that row is not kept.
        typeRow(2, {"Cup", "1", "100"});
        m_messages.answer = UserMessages::Answer::No;
    } else if (change == Change::EditUndone) {
        // Sets the quantity to 4 before the spies start, so the Ctrl+Z in the switch has an edit
        // to undo.
        typeCell(0, InvoiceItemsModel::ColQuantity, "4");
    }

    // The spies start after all setup, so only the single change is counted.
    QSignalSpy computed(window->document(), &InvoiceDocument::totalsChanged);
    QSignalSpy shown(window, &TfrmTolvexMain::totalsShown);
    switch (change) {
    case Change::FileOpened:
    case Change::FileOpenedInNewWindow:
    case Change::FileOpenedOverUnsavedEdits:
        m_messages.openAnswers = {path};
        // Ctrl+O takes its path from openAnswers.
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(window->document()->currentFile(), path);
        break;
    case Change::CellTyped:
        typeCell(0, InvoiceItemsModel::ColQuantity, "4");
        break;
    case Change::DiscountKeyTyped:
        edit("edtRO1")->setFocus();
        edit("edtRO1")->selectAll();
        QTest::keyClick(edit("edtRO1"), Qt::Key_5);
        break;
    case Change::RowDeleted:
        QTest::mouseClick(m_window->grid()->viewport(), Qt::LeftButton, {},
                          m_window->grid()->visualRect(items()->index(1, 1)).center());
        // Ctrl+Shift+Delete on a cell of the second row deletes that row, leaving 4,500.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(items()->rowCount(), 1);
        break;
    case Change::EditUndone:
        // The undo returns the quantity to 3, giving 5,000 again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(items()->cell(0, InvoiceItemsModel::ColQuantity), QString("3"));
        break;
    case Change::NewInvoice:
        QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
        // A new invoice is one empty row, not zero rows.
        QCOMPARE(items()->rowCount(), 1);
        break;
    }
    // Exactly one signal each, counted from the change alone.
    QCOMPARE(computed.count(), 1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(window->findChild<QLabel *>("lblSamAll")->text(), figures);
    // The label must match the document's own totals, not only the expected text.
    QCOMPARE(window->findChild<QLabel *>("lblSamAll")->text(), window->document()->totals().figures);
    // Cleared here because newWindow is destroyed when the function returns, outside cleanup.
    window->document()->setModified(false);
}

QTEST_MAIN(TestCalcAll)
#include "tst_calcall.moc"
