/*
 * Tests the invoice item grid model and the invoice document with Qt Test. Each test builds a
 * fresh InvoiceItemsModel or InvoiceDocument and drives it through its public API. It then reads
 * contents back through cell(), headerData() and flags(), and watches notifications with
 * QSignalSpy on cellsChanged, dataChanged, headerDataChanged and textChanged. Where a
 * QAbstractItemModelTester is attached, it checks while each change happens that the change keeps
 * Qt's model signal contract. Each data-driven test pairs a _data method that fills a table with a
 * test method that fetches one table row per run.
 */
#include "core/GridRoles.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceItemsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sets only cells[0] and leaves the other cells as InvoiceItem default-constructs them;
// rowOperations expects these texts back from descriptions(), so cells[0] is what the model shows
// under ColDescription.
InvoiceItem item(const QString &description)
{
    InvoiceItem result;
    result.cells[0] = description;
    return result;
}

// Collects the description column from top to bottom, so a whole row order can be checked in one
// QCOMPARE.
QStringList descriptions(const InvoiceItemsModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.cell(row, InvoiceItemsModel::ColDescription));
    return result;
}

// Collects the ColNumber column, which the model fills itself and which setData refuses to change.
QStringList rowNumbers(const InvoiceItemsModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.cell(row, InvoiceItemsModel::ColNumber));
    return result;
}

// Runs a row operation by name: insert b rows at a, remove b rows at a, or move row a to b.
bool apply(InvoiceItemsModel &model, const QString &operation, int a, int b)
{
    if (operation == "insert")
        return model.insertRows(a, b);
    if (operation == "remove")
        return model.removeRows(a, b);
    // Anything other than insert or remove is taken as moving one row; b uses moveRows destination
    // rules, the row before which it lands in the old numbering, so moving 0 to 3 in a, b, c, d
    // gives b, c, a, d.
    return model.moveRows(QModelIndex(), a, 1, QModelIndex(), b);
}

} // namespace

// Each private slot is run by QTEST_APPLESS_MAIN; a slot with a _data twin runs once per table
// row.
class TestInvoiceModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newModelHasOneEmptyRow();
    void headersAndFlags();
    void rowOperations_data();
    void rowOperations();
    void refusedOperationsChangeNothing_data();
    void refusedOperationsChangeNothing();
    void editsReportChangesButDerivedWritesDoNot();
    void footerIsHeaderData();
    void documentModifiedRule_data();
    void documentModifiedRule();
    void resetItemsGivesNewInvoiceRows();
};

void TestInvoiceModel::newModelHasOneEmptyRow()
{
    InvoiceItemsModel model;
    // In QtTest reporting mode any contract breach the tester finds fails the running test instead
    // of only printing a warning.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A new model is never empty: it holds one row whose number cell reads 1 and whose other five
    // cells are empty.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.cell(0, 0), QString("1"));
    for (int column = 1; column < 6; ++column)
        QVERIFY(model.cell(0, column).isEmpty());
}

void TestInvoiceModel::headersAndFlags()
{
    InvoiceItemsModel model;
    // Expected header texts, one per column in column order.
    const QStringList expected{"رديف", "شرح", "تعداد", "في", "قيمت كل", "ملاحظات"};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), expected.at(column));
    // Arabic yeh and kaf as the grid has always shown them.
    QVERIFY(model.headerData(0, Qt::Horizontal).toString().contains(QChar(0x064A)));
    QVERIFY(model.headerData(4, Qt::Horizontal).toString().contains(QChar(0x0643)));
    // The number column is derived, so it carries no editable flag and setData on it returns false
    // without touching the cell.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    for (int column = 1; column < 6; ++column)
        QVERIFY(model.flags(model.index(0, column)) & Qt::ItemIsEditable);
    QVERIFY(!model.setData(model.index(0, 0), "7"));
    QCOMPARE(model.cell(0, 0), QString("1"));
}

void TestInvoiceModel::rowOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QStringList>("expected");

    // Each row gives the descriptions expected after the operation on a, b, c, d; inserted rows
    // have empty descriptions, and inserting at 4, equal to rowCount, appends.
    QTest::newRow("insert in the middle") << "insert" << 1 << 1 << QStringList{"a", "", "b", "c", "d"};
    QTest::newRow("append") << "insert" << 4 << 2 << QStringList{"a", "b", "c", "d", "", ""};
    QTest::newRow("remove one") << "remove" << 2 << 1 << QStringList{"a", "b", "d"};
    QTest::newRow("remove all") << "remove" << 0 << 4 << QStringList{};
    QTest::newRow("move down") << "move" << 0 << 3 << QStringList{"b", "c", "a", "d"};
    // Destination 4 equals rowCount, the slot past the last row, so b ends up last.
    QTest::newRow("move to the end") << "move" << 1 << 4 << QStringList{"a", "c", "d", "b"};
    QTest::newRow("move up") << "move" << 3 << 0 << QStringList{"d", "a", "b", "c"};
}

void TestInvoiceModel::rowOperations()
{
    QFETCH(QString, operation);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QStringList, expected);

    InvoiceItemsModel model;
    model.setItems({item("a"), item("b"), item("c"), item("d")});
    // Attached after setItems, so it watches only the operation under test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each successful operation must emit cellsChanged exactly once, however many rows it touches.
    QSignalSpy changed(&model, &InvoiceItemsModel::cellsChanged);

    QVERIFY(apply(model, operation, a, b));
    QCOMPARE(descriptions(model), expected);
    QCOMPARE(changed.count(), 1);
    // Row numbers always count 1, 2, 3 ... whatever happened to the rows.
    QStringList numbers;
    // After "remove one" three rows remain, so the numbers must read 1, 2, 3 and not 1, 2, 4.
    for (int i = 1; i <= expected.size(); ++i)
        numbers.append(QString::number(i));
    QCOMPARE(rowNumbers(model), numbers);
}

void TestInvoiceModel::refusedOperationsChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    // Each row must be refused on four rows: 5 is past rowCount, zero rows is no insert, rows 3
    // and 4 run past the last row, moving row 1 before 1 or 2 would leave it in place, and 9 is
    // past the end.
    QTest::newRow("insert past the end") << "insert" << 5 << 1;
    QTest::newRow("insert no rows") << "insert" << 0 << 0;
    QTest::newRow("remove past the end") << "remove" << 3 << 2;
    QTest::newRow("remove negative row") << "remove" << -1 << 1;
    QTest::newRow("move onto itself") << "move" << 1 << 1;
    QTest::newRow("move just below itself") << "move" << 1 << 2;
    QTest::newRow("move past the end") << "move" << 1 << 9;
}

void TestInvoiceModel::refusedOperationsChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, a);
    QFETCH(int, b);
    InvoiceItemsModel model;
    model.setItems({item("a"), item("b"), item("c"), item("d")});
    QSignalSpy changed(&model, &InvoiceItemsModel::cellsChanged);
    // A refused operation returns false, keeps the order and emits no cellsChanged.
    QVERIFY(!apply(model, operation, a, b));
    QCOMPARE(descriptions(model), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(changed.count(), 0);
}

void TestInvoiceModel::editsReportChangesButDerivedWritesDoNot()
{
    InvoiceItemsModel model;
    QSignalSpy changed(&model, &InvoiceItemsModel::cellsChanged);
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);

    // An edit through setData counts as a user change and emits cellsChanged.
    QVERIFY(model.setData(model.index(0, InvoiceItemsModel::ColQuantity), "2"));
    QCOMPARE(changed.count(), 1);
    // The same text again is no change.
    QVERIFY(model.setData(model.index(0, InvoiceItemsModel::ColQuantity), "2"));
    QCOMPARE(changed.count(), 1);

    // A computed row total is shown but must not start another computation.
    data.clear();
    // setCell writes a derived value: it still emits dataChanged so views repaint, but no
    // cellsChanged, so a recalculation listening to cellsChanged is not started again by its own
    // output.
    model.setCell(0, InvoiceItemsModel::ColTotal, "200");
    QCOMPARE(model.cell(0, InvoiceItemsModel::ColTotal), QString("200"));
    QCOMPARE(data.count(), 1);
    QCOMPARE(changed.count(), 1);

    // RowEditedRole, read through column 0, stays false until markRowEdited is called for that
    // row.
    QVERIFY(!model.data(model.index(0, 0), GridRoles::RowEditedRole).toBool());
    model.markRowEdited(0);
    QVERIFY(model.data(model.index(0, 0), GridRoles::RowEditedRole).toBool());
}

void TestInvoiceModel::footerIsHeaderData()
{
    InvoiceItemsModel model;
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    // Footer texts live in the model and are read as horizontal header data under FooterRole; only
    // a real change emits headerDataChanged, and column 9 lies outside the six columns, so it is
    // ignored without a signal.
    model.setFooter(1, "مجموع");
    QCOMPARE(model.headerData(1, Qt::Horizontal, GridRoles::FooterRole).toString(), QString("مجموع"));
    QCOMPARE(header.count(), 1);
    model.setFooter(1, "مجموع");
    QCOMPARE(header.count(), 1);
    model.setFooter(9, "x");
    QCOMPARE(header.count(), 1);
}

void TestInvoiceModel::documentModifiedRule_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("marks");
    using F = InvoiceDocument::Field;
    // Only the number, customer, company and address fields mark the document modified; the others
    // still emit textChanged but leave isModified false.
    QTest::newRow("number") << int(F::Number) << true;
    QTest::newRow("customer") << int(F::CustomerName) << true;
    QTest::newRow("company") << int(F::Company) << true;
    QTest::newRow("address") << int(F::Address) << true;
    QTest::newRow("date") << int(F::Date) << false;
    QTest::newRow("logo") << int(F::LogoPath) << false;
    QTest::newRow("discount") << int(F::Discount) << false;
    QTest::newRow("costs") << int(F::Costs) << false;
    QTest::newRow("status") << int(F::Status) << false;
    QTest::newRow("notes") << int(F::Notes) << false;
    QTest::newRow("currency") << int(F::Currency) << false;
}

void TestInvoiceModel::documentModifiedRule()
{
    QFETCH(int, field);
    QFETCH(bool, marks);
    InvoiceDocument document;
    QSignalSpy text(&document, &InvoiceDocument::textChanged);
    // The table holds the field as int, cast back to InvoiceDocument::Field here.
    document.setText(InvoiceDocument::Field(field), "x");
    QCOMPARE(document.isModified(), marks);
    QCOMPARE(text.count(), 1);
    QCOMPARE(document.text(InvoiceDocument::Field(field)), QString("x"));

    // Setting the same text again is no change at all.
    document.setModified(false);
    document.setText(InvoiceDocument::Field(field), "x");
    QVERIFY(!document.isModified());
    QCOMPARE(text.count(), 1);
}

void TestInvoiceModel::resetItemsGivesNewInvoiceRows()
{
    InvoiceDocument document;
    // A new document starts with discount and costs at "0" and status at "-".
    QCOMPARE(document.text(InvoiceDocument::Field::Discount), QString("0"));
    QCOMPARE(document.text(InvoiceDocument::Field::Costs), QString("0"));
    QCOMPARE(document.text(InvoiceDocument::Field::Status), QString("-"));
    document.items()->setItems({item("a"), item("b")});
    document.items()->setFooter(1, "مجموع");
    // resetItems returns the grid to a new invoice's single empty row and also clears the footer
    // texts.
    document.resetItems();
    QCOMPARE(document.items()->rowCount(), 1);
    QVERIFY(document.items()->cell(0, 1).isEmpty());
    QVERIFY(document.items()->footer(1).isEmpty());
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestInvoiceModel)
#include "tst_invoicemodel.moc"
