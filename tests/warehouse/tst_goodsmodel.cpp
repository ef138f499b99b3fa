/*
 * Builds a GoodsModel over a GoodsStore loaded from a four-goods file that init writes afresh
 * before every test. Each model is watched by a QAbstractItemModelTester, and A12 (order 2) and
 * كتاب (order 1) start out ordered. Tests switch the shown tab with show() and change the data
 * either through the store or through the model's stepOrderCount. They then check the column
 * texts, position(), which maps a shown row to its store position, and the dataChanged and
 * modelReset signals. After store->update the model must be told through goodsChanged, while
 * appends and deletes become visible only when the tab is shown again.
 */
#include "warehouse/GoodsModel.h"
#include "warehouse/GoodsStore.h"

#include <memory>
#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The goods as the warehouse window's table: which goods each tab shows, and rows that follow
// the store's changes. A model tester watches every step.

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// The display texts of one column, top row first.
QStringList column(const GoodsModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// "all", "selected", or "search:" and the text searched.
void show(GoodsModel &model, const QString &shown)
{
    if (shown == "all")
        model.showAll();
    else if (shown == "selected")
        model.showSelected();
    else
        model.showSearch(shown.mid(int(qstrlen("search:"))));
}

} // namespace

class TestGoodsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void shownGoods_data();
    void shownGoods();
    void cellsAreTheStoredValuesAsText_data();
    void cellsAreTheStoredValuesAsText();
    void changesReachTheRows_data();
    void changesReachTheRows();
    void orderCountSteps_data();
    void orderCountSteps();
    void listShortenedElsewhereBeforeShownAfresh();

private:
    QTemporaryDir m_folder;
    QString m_path;
    // The model holds a raw pointer to this store, and the tester watches the model.
    std::unique_ptr<GoodsStore> m_store;
    std::unique_ptr<GoodsModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestGoodsModel::init()
{
    m_path = m_folder.filePath("Data.kvdf");
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Store positions 0 to 3 are Pen, A12, كتاب and Ink; Pen's code 3120 and A12's name both
    // contain "12".
    file.write(GoodsStore::encode({{3120, "Pen", 25000000, 5, 0},
                                   {7, "A12", 5000, 3, 0},
                                   {8, "كتاب", 10000, 10, 0},
                                   {40, "Ink", 120000, 4, 0}}));
    file.close();
    // The tester goes before the model and the model before the store is replaced, so none is left
    // watching an object already destroyed.
    m_tester.reset();
    m_model.reset();
    m_store = std::make_unique<GoodsStore>(m_path, english);
    QString error;
    QVERIFY2(m_store->load(&error), qPrintable(error));
    // Ordered: A12 and كتاب.
    m_store->setOrderCount(1, 2);
    m_store->setOrderCount(2, 1);
    m_model = std::make_unique<GoodsModel>(m_store.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestGoodsModel::shownGoods_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("positions");
    // The positions column is the ColId text, and it must match position() row by row.
    QTest::newRow("all") << "all" << QStringList{"Pen", "A12", "كتاب", "Ink"}
                         << QStringList{"0", "1", "2", "3"};
    QTest::newRow("selected") << "selected" << QStringList{"A12", "كتاب"} << QStringList{"1", "2"};
    QTest::newRow("search in codes and names")
        << "search:12" << QStringList{"Pen", "A12"} << QStringList{"0", "1"};
    QTest::newRow("search by a later goods' code") << "search:40" << QStringList{"Ink"} << QStringList{"3"};
    // Searching is case-sensitive, so "pen" does not find Pen.
    QTest::newRow("search keeps letter case") << "search:pen" << QStringList{} << QStringList{};
    QTest::newRow("empty search finds nothing") << "search:" << QStringList{} << QStringList{};
    // The search typed with the Persian kaf finds the name stored with the Arabic one.
    QTest::newRow("persian keyboard finds code-page letters")
        << "search:کتاب" << QStringList{"كتاب"} << QStringList{"2"};
    // Persian digits ۳۱۲ match Pen's code 3120.
    QTest::newRow("persian digits") << "search:۳۱۲" << QStringList{"Pen"} << QStringList{"0"};
}

void TestGoodsModel::shownGoods()
{
    QFETCH(QString, shown);
    QFETCH(QStringList, names);
    QFETCH(QStringList, positions);
    // Shown after another tab, as the window switches them.
    m_model->showAll();
    // Set up after showAll, so only the reset of the switch under test is counted.
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    show(*m_model, shown);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(column(*m_model, GoodsModel::ColName), names);
    QCOMPARE(column(*m_model, GoodsModel::ColId), positions);
    for (int row = 0; row < m_model->rowCount(); ++row)
        QCOMPARE(m_model->position(row), positions.at(row).toInt());
    // A row one past the end has no position, and -1 is returned.
    QCOMPARE(m_model->position(m_model->rowCount()), -1);
}

void TestGoodsModel::cellsAreTheStoredValuesAsText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("cells"); // ID, order count, stock, price, name, code
    // 25000000 stored shows as 2500; 5000 shows as 0.5, and 120000 shows as 12.
    QTest::newRow("whole price") << english << 0 << QStringList{"0", "0", "5", "2500", "Pen", "3120"};
    QTest::newRow("ordered, price with a fraction")
        << english << 1 << QStringList{"1", "2", "3", "0.5", "A12", "7"};
    // Numbers as texts: a view would otherwise write them in its locale's digits.
    QTest::newRow("persian locale, whole price")
        << QLocale(QLocale::Persian, QLocale::Iran) << 3 << QStringList{"3", "0", "4", "12", "Ink", "40"};
    QTest::newRow("persian locale, a fraction")
        << QLocale(QLocale::Persian, QLocale::Iran) << 1 << QStringList{"1", "2", "3", "0٫5", "A12", "7"};
}

void TestGoodsModel::cellsAreTheStoredValuesAsText()
{
    QFETCH(QLocale, locale);
    QFETCH(int, position);
    QFETCH(QStringList, cells);
    // A store of its own, so the row's locale decides how prices are written.
    GoodsStore store(m_path, locale);
    QString error;
    QVERIFY(store.load(&error));
    store.setOrderCount(1, 2);
    GoodsModel model(&store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.showAll();
    QCOMPARE(model.columnCount(), cells.size());
    for (int column = 0; column < cells.size(); ++column) {
        const QVariant cell = model.index(position, column).data();
        // Every cell is a QString, never a number a view could reformat.
        QCOMPARE(cell.typeId(), int(QMetaType::QString));
        QCOMPARE(cell.toString(), cells.at(column));
    }
    QCOMPARE(model.headerData(GoodsModel::ColCount, Qt::Horizontal).toString(), QString("تعداد سفارش"));
    QCOMPARE(model.headerData(GoodsModel::ColName, Qt::Horizontal).toString(), QString("کالا /خدمات"));
}

void TestGoodsModel::changesReachTheRows_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("names");  // afterwards
    QTest::addColumn<QStringList>("counts"); // afterwards
    QTest::addColumn<int>("changedRow");     // in one dataChanged; -1: shown afresh
    QTest::addColumn<QList<int>>("columns"); // first and last column of that dataChanged
    const QList<int> whole{GoodsModel::ColId, GoodsModel::ColCode};
    const QList<int> count{GoodsModel::ColCount, GoodsModel::ColCount};
    // The update writes code 8, Pencil, price 1, stock 10 and order count 1. For example, كتاب at
    // row 2 becomes Pencil with count 1, and one dataChanged covers ColId through ColCode.
    QTest::newRow("update on all goods") << "all"
                                         << "update" << 2 << QStringList{"Pen", "A12", "Pencil", "Ink"}
                                         << QStringList{"0", "2", "1", "0"} << 2 << whole;
    // The row is not the position here: the goods at position 2 are the second selected.
    QTest::newRow("update on the selected goods")
        << "selected"
        << "update" << 1 << QStringList{"A12", "Pencil"} << QStringList{"2", "1"} << 1 << whole;
    QTest::newRow("update on a search hit")
        << "search:40"
        << "update" << 0 << QStringList{"Pencil"} << QStringList{"1"} << 0 << whole;
    // Glue appears only after the tab is shown again, as a reset without any dataChanged.
    QTest::newRow("append") << "all"
                            << "append" << 0 << QStringList{"Pen", "A12", "كتاب", "Ink", "Glue"}
                            << QStringList{"0", "2", "1", "0", "0"} << -1 << QList<int>{};
    // Row 0 of the selected tab is A12 at position 1. After deleting it, كتاب is the only ordered
    // goods left.
    QTest::newRow("delete on the selected goods")
        << "selected"
        << "delete" << 0 << QStringList{"كتاب"} << QStringList{"1"} << -1 << QList<int>{};
    // Ink at row 3 goes from 0 to 1 within its stock of 4, and the signal covers only ColCount.
    QTest::newRow("step up on all goods") << "all"
                                          << "step up" << 3 << QStringList{"Pen", "A12", "كتاب", "Ink"}
                                          << QStringList{"0", "2", "1", "1"} << 3 << count;
    // Ordered down to none, the goods stay in view until the tab is shown afresh.
    QTest::newRow("step down to none on the selected goods")
        << "selected"
        << "step down" << 1 << QStringList{"A12", "كتاب"} << QStringList{"2", "0"} << 1 << count;
    QTest::newRow("step down on a search hit")
        << "search:12"
        << "step down" << 1 << QStringList{"Pen", "A12"} << QStringList{"0", "1"} << 1 << count;
}

void TestGoodsModel::changesReachTheRows()
{
    QFETCH(QString, shown);
    QFETCH(QString, change);
    QFETCH(int, row);
    QFETCH(QStringList, names);
    QFETCH(QStringList, counts);
    QFETCH(int, changedRow);
    QFETCH(QList<int>, columns);
    show(*m_model, shown);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    // Looked up before the change, because update and remove take store positions while
    // stepOrderCount takes the shown row.
    const int position = m_model->position(row);
    QString error;
    if (change == "update") {
        QVERIFY2(m_store->update(position, {"8", "Pencil", "1", "10", "1"}, &error), qPrintable(error));
        // Without this call the store holds the new values but the model emits no dataChanged.
        m_model->goodsChanged(position);
    } else if (change == "append") {
        QVERIFY2(m_store->append({"9", "Glue", "300", "6", "0"}, &error), qPrintable(error));
        show(*m_model, shown);
    } else if (change == "delete") {
        QVERIFY2(m_store->remove(position, &error), qPrintable(error));
        show(*m_model, shown);
    } else {
        m_model->stepOrderCount(row, change == "step up");
    }
    QCOMPARE(column(*m_model, GoodsModel::ColName), names);
    QCOMPARE(column(*m_model, GoodsModel::ColCount), counts);
    if (changedRow < 0) {
        QCOMPARE(resets.size(), 1);
        QVERIFY(changed.isEmpty());
        return;
    }
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changed.size(), 1);
    const auto topLeft = changed.first().at(0).value<QModelIndex>();
    const auto bottomRight = changed.first().at(1).value<QModelIndex>();
    QCOMPARE(topLeft.row(), changedRow);
    QCOMPARE(bottomRight.row(), changedRow);
    QCOMPARE((QList<int>{topLeft.column(), bottomRight.column()}), columns);
    // What the row shows is what the store holds.
    QCOMPARE(m_model->index(changedRow, GoodsModel::ColCount).data().toString(),
             QString::number(m_store->goods().at(m_model->position(changedRow)).Count));
}

void TestGoodsModel::orderCountSteps_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stock");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("after");
    // Stepping up stops at the stock; stepping down stops at 0. A count above the stock may go
    // down one but not up, and a stock of 0 or below allows no order.
    QTest::newRow("up") << 0 << 3 << true << 1;
    QTest::newRow("up held to the stock") << 3 << 3 << true << 3;
    QTest::newRow("down") << 2 << 3 << false << 1;
    QTest::newRow("down held to none") << 0 << 3 << false << 0;
    QTest::newRow("none in stock") << 0 << 0 << true << 0;
    QTest::newRow("over the stock goes down") << 5 << 3 << false << 4;
    QTest::newRow("over the stock does not go up") << 5 << 3 << true << 5;
    QTest::newRow("negative stock") << 0 << -2 << true << 0;
}

void TestGoodsModel::orderCountSteps()
{
    QFETCH(int, count);
    QFETCH(int, stock);
    QFETCH(bool, up);
    QFETCH(int, after);
    const TDataMem goods = m_store->goods().at(3);
    QString error;
    // Rewrites Ink at position 3 with its own code, name and price, the price given back through
    // priceText so it stays as it was. Only the stock and count are set to the row's values.
    QVERIFY2(m_store->update(3,
                             {QString::number(goods.Code), goods.Name, m_store->priceText(goods.Price),
                              QString::number(stock), QString::number(count)},
                             &error),
             qPrintable(error));
    m_model->showAll();
    // stepOrderCount returns the count it leaves.
    QCOMPARE(m_model->stepOrderCount(3, up), after);
    QCOMPARE(m_store->goods().at(3).Count, qint16(after));
    QCOMPARE(m_model->index(3, GoodsModel::ColCount).data().toString(), QString::number(after));
    // The others are left as they were.
    QCOMPARE(column(*m_model, GoodsModel::ColCount).mid(0, 3), (QStringList{"0", "2", "1"}));
}

void TestGoodsModel::listShortenedElsewhereBeforeShownAfresh()
{
    m_model->showAll();
    // Another copy deletes the first goods; this one's next change reloads the shorter list.
    GoodsStore other(m_path, english);
    QString error;
    QVERIFY(other.load(&error));
    // The other store writes the file without position 0. m_store learns of this only at its next
    // write, which reloads the file and reports it once through takeReloaded.
    QVERIFY(other.remove(0, &error));
    QVERIFY2(m_store->update(3, {"40", "Ink", "12", "8", "0"}, &error), qPrintable(error));
    QVERIFY(m_store->takeReloaded());
    QCOMPARE(m_store->goods().size(), 3);
    // Until the window shows the list afresh, the row past its end shows nothing.
    QCOMPARE(m_model->rowCount(), 4);
    QVERIFY(!m_model->index(3, GoodsModel::ColName).data().isValid());
    m_model->showAll();
    QCOMPARE(column(*m_model, GoodsModel::ColName), (QStringList{"A12", "كتاب", "Ink"}));
    // Ink's stock is 8 from the update made after the reload.
    QCOMPARE(column(*m_model, GoodsModel::ColStock), (QStringList{"3", "10", "8"}));
    // The order counts followed their goods.
    QCOMPARE(column(*m_model, GoodsModel::ColCount), (QStringList{"2", "1", "0"}));
}

// Runs without widgets.
QTEST_GUILESS_MAIN(TestGoodsModel)
#include "tst_goodsmodel.moc"
