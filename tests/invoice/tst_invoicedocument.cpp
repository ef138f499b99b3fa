/*
 * Exercises InvoiceDocument through Qt Test. Each case loads a fixed sample invoice or starts
 * empty, then drives it through its text fields, its items model, and undo and redo. It then
 * checks what content(), totals(), printedView() and the modified flag report. Row edits go
 * through the items model as a view would, and the totals are expected to follow them with no
 * further call. Data-driven cases pair a _data function of named rows with the test that fetches
 * them, and init runs before every case to pin the default locale.
 */
#include "invoice/InvoiceDocument.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

// The invoice document on its own: what it loads, gives to the file and to the printed page,
// and the totals it keeps in line with every change.
class TestInvoiceDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void contentComesBackAsLoaded();
    void shortFileGivesWhatWasRead_data();
    void shortFileGivesWhatWasRead();
    void totalsFollowEveryChange_data();
    void totalsFollowEveryChange();
    void autoMultiplyTakesEffectAtTheNextComputation();
    void printedViewCarriesTheComputedAmounts();
    void persianLettersOnLoadLeaveFiguresAlone();
    void appendRows_data();
    void appendRows();
    void advanceNumber_data();
    void advanceNumber();
    void startNewClearsAmountsFileAndModified();
    void randomEditsAndUndosComeBack_data();
    void randomEditsAndUndosComeBack();
};

using Field = InvoiceDocument::Field;

namespace {

// Builds the invoice most cases start from: two priced rows whose total cells are empty for the
// document to fill, a discount of 500 and costs of 100. That makes the loaded total 2 × 1500 + 3 ×
// 1000 − 500 + 100 = 5,600. The names use the Arabic forms of yeh and kaf, which the
// letter-conversion case expects to turn into their Persian forms.
InvoiceContent sampleContent()
{
    InvoiceContent content;
    content.customerName = QStringLiteral("علي رضايي");
    content.address = QStringLiteral("تهران");
    content.number = QStringLiteral("57");
    content.date = QStringLiteral("1403/05/09");
    content.company = QStringLiteral("پخش كالا");
    content.discount = QStringLiteral("500");
    content.costs = QStringLiteral("100");
    content.status = QStringLiteral("پرداخت شد");
    // Two lines, so a line break in the notes must pass through content() and the printed memo
    // unchanged.
    content.notes = QStringLiteral("سطر اول\nسطر دوم");
    content.items = {
        {QStringLiteral("كاغذ"), QStringLiteral("2"), QStringLiteral("1500"), QString(), QString()},
        {QStringLiteral("قلم"), QStringLiteral("3"), QStringLiteral("1000"), QString(),
         QStringLiteral("آبي")}};
    return content;
}

} // namespace

void TestInvoiceDocument::init()
{
    // Pins the process-wide default locale before each case so formatting does not depend on the
    // machine running the tests; cases that check grouped figures also give the document its own
    // number locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestInvoiceDocument::contentComesBackAsLoaded()
{
    InvoiceDocument document;
    document.setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const InvoiceContent stored = sampleContent();
    // Two records are enough for the discount and both rows to be taken in, as the short-file
    // cases also expect; false keeps the letters as stored, which the equal customer name below
    // confirms.
    document.load(stored, 2, false);
    const InvoiceContent content = document.content();
    QCOMPARE(content.customerName, stored.customerName);
    QCOMPARE(content.number, stored.number);
    QCOMPARE(content.date, stored.date);
    QCOMPARE(content.discount, stored.discount);
    QCOMPARE(content.notes, stored.notes);
    QCOMPARE(content.items.size(), 2);
    // The row totals are the document's own computation, and go into the file with the rows.
    QCOMPARE(content.items.at(0)[3], QStringLiteral("3000"));
    // Row two: 3 × 1000 gives 3000.
    QCOMPARE(content.items.at(1)[3], QStringLiteral("3000"));
    // Its note column comes back as loaded.
    QCOMPARE(content.items.at(1)[4], QStringLiteral("آبي"));
}

void TestInvoiceDocument::shortFileGivesWhatWasRead_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<int>("rows");

    // With no records read, the customer is empty, the discount keeps its default "0" and only the
    // single blank row remains. With the header alone, the customer arrives but amounts and rows
    // do not. With two records, the discount and both item rows are present.
    QTest::newRow("nothing read") << 0 << QString() << QStringLiteral("0") << 1;
    QTest::newRow("header only") << 1 << QStringLiteral("علي رضايي") << QStringLiteral("0") << 1;
    QTest::newRow("header and amounts") << 2 << QStringLiteral("علي رضايي") << QStringLiteral("500") << 2;
}

void TestInvoiceDocument::shortFileGivesWhatWasRead()
{
    QFETCH(int, records);
    QFETCH(QString, customer);
    QFETCH(QString, discount);
    QFETCH(int, rows);
    InvoiceDocument document;
    // The full sample every time; only the record count limits what load takes from it.
    document.load(sampleContent(), records, false);
    QCOMPARE(document.text(Field::CustomerName), customer);
    QCOMPARE(document.text(Field::Discount), discount);
    QCOMPARE(document.items()->rowCount(), rows);
}

void TestInvoiceDocument::totalsFollowEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("figures");

    // Loaded: 2 × 1500 + 3 × 1000 − 500 + 100 = 5,600.
    QTest::newRow("quantity typed") << "quantity"
                                    << "6,600";
    // From the loaded 5,600, quantity 3 → 4 on row two gives 6,000 + 1,000 − 500 + 100 = 6,600. A
    // discount of 1000 gives 6,000 − 1,000 + 100 = 5,100. Costs of 1000 give 6,000 − 500 + 1,000 =
    // 6,500. Removing row two leaves 3,000 − 500 + 100 = 2,600, and an inserted blank row adds
    // nothing.
    QTest::newRow("discount typed") << "discount"
                                    << "5,100";
    QTest::newRow("costs typed") << "costs"
                                 << "6,500";
    QTest::newRow("row removed") << "remove"
                                 << "2,600";
    QTest::newRow("row inserted") << "insert"
                                  << "5,600";
    // 12.5 is not a whole number, so the discount counts as 0: 6,000 + 100 = 6,100, and totals()
    // marks the discount as not valid.
    QTest::newRow("not a whole discount counts 0") << "bad discount"
                                                   << "6,100";
}

void TestInvoiceDocument::totalsFollowEveryChange()
{
    QFETCH(QString, change);
    QFETCH(QString, figures);
    InvoiceDocument document;
    // Figures are grouped with commas because the document is given a US English number locale
    // here.
    document.setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    document.load(sampleContent(), 2, false);
    QCOMPARE(document.totals().figures, QStringLiteral("5,600"));
    // Attached after load, so only the change under test is counted.
    QSignalSpy changed(&document, &InvoiceDocument::totalsChanged);
    InvoiceItemsModel *items = document.items();
    // Row edits go through the model's setData, insertRows and removeRows, while header amounts go
    // through setText.
    if (change == QLatin1String("quantity"))
        items->setData(items->index(1, InvoiceItemsModel::ColQuantity), QStringLiteral("4"));
    else if (change == QLatin1String("discount"))
        document.setText(Field::Discount, QStringLiteral("1000"));
    else if (change == QLatin1String("costs"))
        document.setText(Field::Costs, QStringLiteral("1000"));
    else if (change == QLatin1String("remove"))
        items->removeRows(1, 1);
    else if (change == QLatin1String("insert"))
        items->insertRows(1, 1);
    else if (change == QLatin1String("bad discount"))
        document.setText(Field::Discount, QStringLiteral("12.5"));
    // Even the inserted blank row, which leaves the figure at 5,600, must emit totalsChanged at
    // least once.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(document.totals().figures, figures);
    // discountValid is false only for the fractional discount.
    QCOMPARE(document.totals().discountValid, change != QLatin1String("bad discount"));
}

void TestInvoiceDocument::autoMultiplyTakesEffectAtTheNextComputation()
{
    InvoiceDocument document;
    document.load(sampleContent(), 2, false);
    document.setAutoMultiply(false);
    // The switch alone changes nothing yet.
    QCOMPARE(document.items()->cell(0, InvoiceItemsModel::ColTotal), QStringLiteral("3000"));
    // Quantity 5 on row one would give 7500 if rows were multiplied.
    document.items()->setData(document.items()->index(0, InvoiceItemsModel::ColQuantity),
                              QStringLiteral("5"));
    // Without multiplication the row keeps its earlier total.
    QCOMPARE(document.items()->cell(0, InvoiceItemsModel::ColTotal), QStringLiteral("3000"));
    // Turning multiplication back on still needs an explicit recalculate before the row shows 5 ×
    // 1500.
    document.setAutoMultiply(true);
    document.recalculate();
    QCOMPARE(document.items()->cell(0, InvoiceItemsModel::ColTotal), QStringLiteral("7500"));
}

void TestInvoiceDocument::printedViewCarriesTheComputedAmounts()
{
    InvoiceDocument document;
    document.setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Set before load and expected to survive it, since the amount in words must end with this
    // currency.
    document.setText(Field::Currency, QStringLiteral("ريال"));
    document.load(sampleContent(), 2, false);
    // With these two flags the view is expected to report Persian digits on and Persian letters
    // off.
    const InvoiceView view = document.printedView(false, true);
    QCOMPARE(view.finalFigures, document.totals().figures);
    QCOMPARE(view.finalWords, document.totals().words);
    QVERIFY(view.finalWords.endsWith(QStringLiteral("ريال")));
    // The footer's total column is the sum of row totals, 3000 + 3000, before discount and costs
    // apply.
    QCOMPARE(view.footer[InvoiceItemsModel::ColTotal], QStringLiteral("6000"));
    // The second amount field carries the discount as loaded.
    QCOMPARE(view.amountFields[1], QStringLiteral("500"));
    // Header fields and memos are each looked up by string key in their own map.
    QCOMPARE(view.fields.value(QStringLiteral("edtNumber")), QStringLiteral("57"));
    QCOMPARE(view.memos.value(QStringLiteral("memNote")), QStringLiteral("سطر اول\nسطر دوم"));
    QCOMPARE(view.date, QStringLiteral("1403/05/09"));
    QVERIFY(view.persianDigits);
    QVERIFY(!view.persianLetters);
}

void TestInvoiceDocument::persianLettersOnLoadLeaveFiguresAlone()
{
    InvoiceDocument document;
    // Loading with true turns the Arabic yeh and kaf of the sample into Persian forms, both in
    // header fields and in item cells; digits in quantities and in the invoice number stay as they
    // were.
    document.load(sampleContent(), 2, true);
    QCOMPARE(document.text(Field::CustomerName), QStringLiteral("علی رضایی"));
    QCOMPARE(document.items()->cell(0, InvoiceItemsModel::ColDescription), QStringLiteral("کاغذ"));
    QCOMPARE(document.items()->cell(0, InvoiceItemsModel::ColQuantity), QStringLiteral("2"));
    QCOMPARE(document.text(Field::Number), QStringLiteral("57"));
}

void TestInvoiceDocument::appendRows_data()
{
    QTest::addColumn<bool>("lastRowFilled");
    QTest::addColumn<int>("goods");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("modified");

    // A new document starts with one empty row. Appending fills that row first, so two goods give
    // two rows. A filled last row is kept and the goods follow it, giving three. An empty list
    // leaves one row and the flag clear.
    QTest::newRow("empty last row takes the first goods") << false << 2 << 2 << true;
    QTest::newRow("filled last row stays") << true << 2 << 3 << true;
    QTest::newRow("nothing bought changes nothing") << false << 0 << 1 << false;
}

void TestInvoiceDocument::appendRows()
{
    QFETCH(bool, lastRowFilled);
    QFETCH(int, goods);
    QFETCH(int, rows);
    QFETCH(bool, modified);
    InvoiceDocument document;
    if (lastRowFilled)
        document.items()->setData(document.items()->index(0, InvoiceItemsModel::ColDescription),
                                  QStringLiteral("دفتر"));
    // Cleared after the optional typing so the modified flag reflects appendRows alone.
    document.setModified(false);
    QList<std::array<QString, 5>> bought;
    for (int i = 0; i < goods; ++i)
        bought.append({QStringLiteral("کالا %1").arg(i), QStringLiteral("2"), QStringLiteral("10"),
                       QStringLiteral("20"), QString()});
    document.appendRows(bought);
    QCOMPARE(document.items()->rowCount(), rows);
    QCOMPARE(document.isModified(), modified);
    if (goods > 0) {
        // The last row holds the last good in every case that adds goods.
        QCOMPARE(document.items()->cell(rows - 1, InvoiceItemsModel::ColDescription),
                 QStringLiteral("کالا %1").arg(goods - 1));
        QCOMPARE(document.totals().footerTotal, QString::number(20 * goods));
    }
}

void TestInvoiceDocument::advanceNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("next");

    // Persian and Arabic-Indic digits are read as numbers and the next number is written in ASCII
    // digits. Text that is not a number is kept as it is. The largest 32-bit value still advances,
    // to 2147483648, instead of wrapping.
    QTest::newRow("ascii") << "57"
                           << "58";
    QTest::newRow("persian digits") << "۵۷"
                                    << "58";
    QTest::newRow("arabic-indic digits") << "٥٧"
                                         << "58";
    QTest::newRow("not a number stays") << "A-12"
                                        << "A-12";
    QTest::newRow("largest whole number") << "2147483647"
                                          << "2147483648";
}

void TestInvoiceDocument::advanceNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, next);
    InvoiceDocument document;
    document.setText(Field::Number, number);
    document.advanceNumber();
    QCOMPARE(document.text(Field::Number), next);
}

void TestInvoiceDocument::startNewClearsAmountsFileAndModified()
{
    InvoiceDocument document;
    document.load(sampleContent(), 2, false);
    document.setCurrentFile(QStringLiteral("/tmp/a.KVT"));
    document.setModified(true);
    // Called on a loaded, file-backed, modified document, so every value it must reset starts out
    // set.
    document.startNew();
    QCOMPARE(document.text(Field::Discount), QStringLiteral("0"));
    QCOMPARE(document.text(Field::Costs), QStringLiteral("0"));
    QCOMPARE(document.text(Field::Status), QStringLiteral("-"));
    QCOMPARE(document.items()->rowCount(), 1);
    QVERIFY(document.currentFile().isEmpty());
    QVERIFY(!document.isModified());
    // The header stays for the caller: the customer of the last invoice is kept until replaced.
    QCOMPARE(document.text(Field::CustomerName), QStringLiteral("علي رضايي"));
    // One blank row and zero amounts give a total of 0.
    QCOMPARE(document.totals().figures, QStringLiteral("0"));
}

namespace {

// Everything the file keeps and the computed amounts, in one text to compare.
QString snapshot(const InvoiceDocument &document)
{
    // content() includes the computed row totals, so equal snapshots also mean equal computations.
    const InvoiceContent content = document.content();
    QStringList rows;
    for (const auto &cells : content.items)
        rows.append(QStringList(cells.begin(), cells.end()).join(u'\t'));
    // The figure follows "=" at the end, so a change in the amounts alone is caught as well.
    return rows.join(u'\n') + QStringLiteral("\n=") + document.totals().figures;
}

} // namespace

void TestInvoiceDocument::randomEditsAndUndosComeBack_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make each data row replay the same sequence on every run.
    for (quint32 seed : {1u, 2u, 3u, 20u, 404u, 2026u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random cell edits, row insertions, removals and moves, with undos and redos in between:
// every undo and redo brings back exactly the content and amounts the invoice had at that
// step, and the saved step is the only unmodified one.
void TestInvoiceDocument::randomEditsAndUndosComeBack()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Cell values include empty, zero, non-numbers, Persian text and a comma-grouped figure, so
    // the totals meet inputs that do not parse as well as ones that do.
    const QStringList texts{QString(),
                            QStringLiteral("0"),
                            QStringLiteral("7"),
                            QStringLiteral("250"),
                            QStringLiteral("12000"),
                            QStringLiteral("x"),
                            QStringLiteral("قلم آبی"),
                            QStringLiteral("1,5")};
    InvoiceDocument document;
    // Loaded with four records and marked unmodified, so stack index 0 is the saved state.
    document.load(sampleContent(), 4, false);
    document.setModified(false);
    QUndoStack *stack = document.undoStack();
    QStringList states{snapshot(document)}; // the state at each index of the stack
    // Stack index at which the document was last marked unmodified, or -1 once that index can no
    // longer be reached.
    int saved = 0;

    for (int step = 0; step < 1000; ++step) {
        InvoiceItemsModel *items = document.items();
        const int rows = items->rowCount();
        // Three in ten steps undo or redo; the rest edit a cell, insert, remove or move rows, or
        // mark the invoice saved.
        const int choice = int(random.bounded(10));
        if (choice < 3) {
            if (choice < 2 && stack->canUndo())
                document.undo();
            else if (choice == 2 && stack->canRedo())
                document.redo();
            else
                continue;
        } else {
            const int before = stack->index();
            if (choice < 6 && rows > 0) {
                const int row = int(random.bounded(rows));
                // Only columns 1 to 5 are edited; column 0 never is.
                const int column = 1 + int(random.bounded(5));
                items->setData(items->index(row, column), texts.at(int(random.bounded(int(texts.size())))));
            } else if (choice == 6) {
                // One or two rows, anywhere from the top to after the last row.
                items->insertRows(int(random.bounded(rows + 1)), 1 + int(random.bounded(2)));
            } else if (choice == 7 && rows > 0) {
                const int row = int(random.bounded(rows));
                // The count never runs past the last row: with 5 rows and row 3, one or two rows
                // go.
                items->removeRows(row, 1 + int(random.bounded(rows - row)));
            } else if (choice == 8 && rows > 1) {
                // Destinations range from before the first row to after the last, so moves onto a
                // row's own place occur too.
                items->moveRows(QModelIndex(), int(random.bounded(rows)), 1, QModelIndex(),
                                int(random.bounded(rows + 1)));
            } else if (choice == 9) {
                // The current stack index becomes the one unmodified state.
                document.setModified(false);
                saved = stack->index();
            }
            // Only an edit that pushed a command moves the index; an edit that pushed none leaves
            // the recorded states as they were.
            if (stack->index() != before) {
                // A push after undos drops the redo branch, so states beyond the old index are
                // dropped the same way before the new one is recorded.
                states = states.mid(0, before + 1);
                states.append(snapshot(document));
                // A step done after an undo leaves the saved state out of reach.
                if (saved > before)
                    saved = -1;
            }
            // Each stack entry matches exactly one recorded state after the first, so each step
            // may push at most one command.
            QCOMPARE(stack->count(), int(states.size()) - 1);
            continue;
        }
        // Checked only after an undo or redo, where content and amounts must equal the state
        // recorded for the new index.
        QCOMPARE(snapshot(document), states.at(stack->index()));
        // With saved at -1 the document must read as modified at every index.
        QCOMPARE(document.isModified(), stack->index() != saved);
    }
    // All the way back: the invoice as loaded.
    while (stack->canUndo())
        document.undo();
    // The first state is the snapshot taken right after load.
    QCOMPARE(snapshot(document), states.first());
}

// Runs the cases under a core application object with no GUI.
QTEST_GUILESS_MAIN(TestInvoiceDocument)
#include "tst_invoicedocument.moc"
