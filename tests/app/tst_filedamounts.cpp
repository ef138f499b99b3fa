/*
 * Drives the main window as a user would: each data row picks an engine and a number locale, types
 * row totals into the grid and a discount and costs into two fields, and checks the computed final
 * amount. It then saves and reads the invoice's row back from the database. The expected final
 * amount comes from the hand-worked rows total, with the discount taken off and the costs added
 * after scaling by Totals::kScale. Each case gets a fresh database URL from the shared engines
 * object, which initTestCase starts and cleanupTestCase stops.
 */
#include "app/TfrmTolvexMain.h"
#include "archive/Database.h"
#include "invoice/Totals.h"
#include "support/BothEngines.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"

#include <memory>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// What a save files as the invoice's amounts: the sum of its row totals and its final amount,
// both as computed, in ten-thousandths, whatever separators the number locale writes them with.
class TestFiledAmounts : public QObject
{
    Q_OBJECT

private:
    // The final amount and the row totals' sum filed for the file, as the database holds them.
    QStringList filedAmounts(const QString &url, const QString &path)
    {
        Database db;
        // If the database cannot be opened, its error text comes back as the only item, so the
        // later comparison fails and shows the reason. An empty list means no matching row yet,
        // and the QTRY_VERIFY loop keeps polling on it.
        if (!db.open(url))
            return {db.errorString()};
        QSqlQuery select = db.query();
        select.prepare("SELECT final_amount, rows_total FROM invoices WHERE file_path = ?");
        select.addBindValue(path);
        if (!select.exec() || !select.next())
            return {};
        // Column 0 is final_amount and column 1 is rows_total, which is the order of the expected
        // list built in the test.
        return {select.value(0).toString(), select.value(1).toString()};
    }

    // Types a text into a cell of the grid, ending it with Enter.
    void typeCell(TfrmTolvexMain &main, int row, int column, const QString &text)
    {
        InvoiceGrid *grid = main.grid();
        // Clicking the cell's centre opens its editor, which then holds focus and receives the
        // typed text. The rectangle comes from the items model's index, so the grid's visual rows
        // must match the model's rows.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(main.document()->items()->index(row, column)).center());
        TestSupport::typeText(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // Selecting everything first makes the typed text replace what the field held instead of
        // being added to it.
        field->selectAll();
        TestSupport::typeText(field, text);
    }

    RecordingMessages m_messages;
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"amounts"};

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepare();
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    void filedAmountsAreTheComputedSums_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("rowTotals"); // typed in the row-total column
        // In ten-thousandths: the typed totals 123456789012345 and 0.25 sum to 123456789012345.25,
        // and times 10000 that gives 1234567890123452500.
        QTest::addColumn<qint64>("rowsTotal");      // their sum, worked out by hand
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("costs");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale persian(QLocale::Persian, QLocale::Iran);
        // Every case runs once per engine, and the engine name prefixes the row name so the names
        // stay distinct.
        for (const QString engine : {"sqlite", "postgresql"}) {
            const auto row = [&engine](const char *name) {
                return &QTest::newRow(qPrintable(engine + ", " + QLatin1String(name)));
            };
            // Whole sums of 15 digits are written in full in the footer.
            *row("15 digits, whole") << engine << english << QStringList{"370370367037035", "500"}
                                     << 3'703'703'670'375'350'000LL << "1000"
                                     << "250";
            // A fraction after 15 digits: the footer's figure keeps 15 significant digits.
            *row("15 digits and a quarter, '.' decimal")
                << engine << english << QStringList{"123456789012345", "0.25"} << 1'234'567'890'123'452'500LL
                << "1000"
                << "250";
            *row("15 digits and a quarter, '.' groups and ',' decimal")
                << engine << german << QStringList{"123456789012345", "0,25"} << 1'234'567'890'123'452'500LL
                << "1000"
                << "250";
            *row("15 digits and a quarter, Persian separators")
                << engine << persian << QStringList{"123456789012345", "0٫25"} << 1'234'567'890'123'452'500LL
                << "1000"
                << "250";
            *row("a negative fraction, Persian separators")
                << engine << persian << QStringList{"123456789012345", "-0٫75"} << 1'234'567'890'123'442'500LL
                << "0"
                << "0";
            *row("near the top of the range, ',' decimal")
                << engine << german << QStringList{"912345678901234", "0,5"} << 9'123'456'789'012'345'000LL
                << "2000000000"
                << "0";
        }
    }
    void filedAmountsAreTheComputedSums()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, rowTotals);
        QFETCH(qint64, rowsTotal);
        QFETCH(QString, discount);
        QFETCH(QString, costs);
        QString error;
        const QString url = m_engines.freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        TfrmTolvexMain::Options options = TestSupport::options();
        options.databaseUrl = url;
        TfrmTolvexMain main(&m_messages, options);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.setNumberLocale(locale);

        InvoiceItemsModel *items = main.document()->items();
        // Rows are added only when the model has fewer rows than totals to type; surplus rows are
        // left as they are.
        if (rowTotals.size() > items->rowCount())
            items->insertRows(items->rowCount(), int(rowTotals.size()) - items->rowCount());
        for (int row = 0; row < rowTotals.size(); ++row)
            typeCell(main, row, InvoiceItemsModel::ColTotal, rowTotals.at(row));
        typeInto(main.findChild<QLineEdit *>("edtRO1"), discount);
        typeInto(main.findChild<QLineEdit *>("edtRO2"), costs);
        // Discount and costs are typed as plain digits, so toLongLong reads them the same in every
        // locale. In the last case the rows total 9123456789012345000, minus 2000000000 scaled,
        // with no costs.
        const qint64 finalAmount =
            rowsTotal - discount.toLongLong() * Totals::kScale + costs.toLongLong() * Totals::kScale;
        QCOMPARE(main.document()->totals().finalAmount, std::optional<qint64>(finalAmount));

        // The engine count gives each save its own file name, and so its own invoices row to look
        // up.
        const QString path = m_folder.filePath(QString("amounts-%1.KVT").arg(m_engines.count()));
        // The save's request for a path is answered with this one from the recorded answers.
        m_messages.saveAnswers = {path};
        QVERIFY(main.SaveTolvex(false));
        // To a server, filed by the filing thread a moment after.
        QTRY_VERIFY(!filedAmounts(url, path).isEmpty());
        QCOMPARE(filedAmounts(url, path),
                 (QStringList{QString::number(finalAmount), QString::number(rowsTotal)}));
        // Any error reported through the recorded messages fails the case, and the message lists
        // them.
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    }
};

QTEST_MAIN(TestFiledAmounts)
#include "tst_filedamounts.moc"
