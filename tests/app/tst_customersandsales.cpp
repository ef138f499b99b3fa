/*
 * Tests the customers window, the customer-name completion in the main window's header and the
 * sales view, all against a freshly made database that is filled through Archive::fileInvoice.
 * Each test files a few invoices with the entry helper and opens a real window over that data. It
 * then drives the window with key presses and mouse clicks. It checks what the lists show, read
 * through column or the completion model with direction marks removed. It also checks what the
 * database holds afterwards and which errors and questions reached the recording message sink,
 * which init resets before each test.
 */
#include "app/CustomerCompletion.h"
#include "app/CustomersWindow.h"
#include "app/SalesWindow.h"
#include "app/TfrmTolvexMain.h"
#include "archive/Archive.h"
#include "archive/Customers.h"
#include "archive/Database.h"
#include "core/PersianText.h"
#include "invoice/Totals.h"
#include "report/PreparedReport.h"
#include "report/ReportPreview.h"
#include "services/SalesCsv.h"
#include "support/BothEngines.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/TKVCalendarEdit.h"

#include <memory>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

using Totals::kScale;

namespace {

using Row = std::array<QString, 5>;

// Builds an archive entry whose rows total and final amount are the same value; an empty optional
// stands for an invoice with no readable total. The file path comes from the invoice number, so
// entries with distinct numbers get distinct paths and checksums.
ArchiveEntry entry(const QString &number, const QString &date, const QString &customer,
                   const QString &company, const QString &address, std::optional<qint64> finalAmount,
                   const QList<Row> &rows = {})
{
    ArchiveEntry e;
    e.content.number = number;
    e.content.date = date;
    e.content.customerName = customer;
    e.content.company = company;
    e.content.address = address;
    e.content.items = rows;
    e.finalAmount = finalAmount;
    e.rowsTotal = finalAmount;
    e.filePath = "/invoices/" + number + ".KVT";
    e.checksum = Archive::checksumOf(e.filePath.toUtf8());
    return e;
}

// A list's text without the direction marks that only shape how it is shown.
QString withoutMarks(QString text)
{
    // Removes LRM, RLM and the four isolate characters U+2066 to U+2069. The delegates add these
    // around figures and Latin text, and comparisons would fail on them.
    static const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]");
    return text.remove(marks);
}

// A column of a list as its delegate shows it (figures in the chosen digits), without marks.
QStringList column(const QTableView *table, int column)
{
    QStringList texts;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        // Without a styled delegate the raw model text is used, so digit choice and marks then
        // come from the model alone.
        const auto *delegate = qobject_cast<const QStyledItemDelegate *>(table->itemDelegateForIndex(index));
        texts.append(withoutMarks(delegate ? delegate->displayText(index.data(), table->locale())
                                           : index.data().toString()));
    }
    return texts;
}

// Where a character of a cell's text is drawn, as the view paints it: the delegate's text
// laid out in the view's direction. The left edge, in pixels from the cell's left.
qreal drawnAt(const QAbstractItemView *view, const QModelIndex &index, qsizetype position)
{
    const auto *delegate = qobject_cast<const QStyledItemDelegate *>(view->itemDelegateForIndex(index));
    const QString shown =
        delegate ? delegate->displayText(index.data(), view->locale()) : index.data().toString();
    const QString stored = index.data().toString();
    // The text is laid out in the view's font and direction so that cursorToX answers the same way
    // the painted cell would.
    QTextLayout layout(shown, view->font());
    QTextOption option;
    option.setTextDirection(view->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width of 2000 pixels keeps even a long name on one line, so a single QTextLine covers
    // every position.
    line.setLineWidth(2000);
    layout.endLayout();
    // The stored text sits whole inside the shown one.
    return line.cursorToX(int(shown.indexOf(stored) + position));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so a failed export shows up as a byte
    // mismatch rather than a crash.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The date the sales view takes for today: 1405/09/21.
QDate salesDay()
{
    // Passed to SalesWindow as its clock, so the default range does not depend on the day the
    // tests run.
    return QDate(2026, 12, 12);
}

} // namespace

// The customers window, the completion of the header's customer field and the sales view,
// each over a real database on both engines, driven by keys and clicks.
class TestCustomersAndSales : public QObject
{
    Q_OBJECT

private:
    // Adds one data row per database engine, so each test with this _data runs once on each
    // engine.
    void addEngines() { TestSupport::BothEngines::addEngines(); }

    QString freshUrl(QString *error) { return m_engines.freshUrl(error); }

    // Files the entries in order and stops at the first failure, printing the archive's error. A
    // false result then fails the caller's QVERIFY.
    bool fileAll(Database &db, const QList<ArchiveEntry> &entries)
    {
        // Each call builds its own Archive over the given database; nothing is kept between calls.
        Archive archive(db);
        for (const ArchiveEntry &e : entries) {
            if (!archive.fileInvoice(e)) {
                qWarning() << archive.errorString();
                return false;
            }
        }
        return true;
    }

    // Captures errors and questions instead of showing dialogs. It also supplies the prepared
    // answer and the queue of save-dialog paths.
    RecordingMessages m_messages;
    // Holds the CSV, PNG and SQLite files and the folders used to make writes and opens fail.
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"windows"};

private Q_SLOTS:
    // The temporary folder must exist and the engines must be started before any test asks for a
    // fresh database URL.
    void initTestCase()
    {
        TestSupport::prepare();
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    // Each test starts with no recorded errors or questions and with default answers.
    void init() { m_messages = RecordingMessages(); }

    void customersWindowEditsCustomers_data() { addEngines(); }
    void customersWindowEditsCustomers()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        QVERIFY(fileAll(db, {entry("1", "1405/01/10", "علي كريمي", "شركت نور", "تهران", kScale),
                             entry("2", "1405/01/11", "مینا", "", "کرج", kScale),
                             entry("3", "1405/01/12", "رضا", "", "قم", kScale)}));
        {
            Customers customers(db);
            // Filing the invoices created the customers. Giving Reza a company containing the
            // search text later shows that the search also looks at the company.
            Customer reza = customers.find("رضا")->first();
            reza.company = "کریم‌آباد";
            QVERIFY2(customers.save(reza), qPrintable(customers.errorString()));
        }

        CustomersWindow window(db, &m_messages);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = window.findChild<QTableView *>("tblCustomers");
        auto *search = window.findChild<QLineEdit *>("edtSearch");
        // The list order is Persian-aware, so "رضا" comes before the Arabic-lettered "علي كريمي".
        QCOMPARE(column(list, 0), (QStringList{"رضا", "علي كريمي", "مینا"}));

        // Persian letters typed find the Arabic forms, in the name or the company.
        TestSupport::typeText(search, "کریم");
        QCOMPARE(column(list, 0), (QStringList{"رضا", "علي كريمي"}));
        // The count in the digits the setting chooses: ASCII ones by default.
        QCOMPARE(window.findChild<QLabel *>("lblCount")->text(), QString("2 مشتری"));

        // Row 1 of the filtered list is "علي كريمي", the second of the two rows left.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        auto *name = window.findChild<QLineEdit *>("edtName");
        QCOMPARE(name->text(), QString("علي كريمي"));
        // Filed by name only: the invoice's company and address were the shop's.
        QVERIFY(window.findChild<QLineEdit *>("edtCompany")->text().isEmpty());
        QVERIFY(window.findChild<QLineEdit *>("edtAddress")->text().isEmpty());

        // A national ID of nine digits is refused with the reason; nothing is stored.
        auto *nationalId = window.findChild<QLineEdit *>("edtNationalId");
        auto *phone = window.findChild<QLineEdit *>("edtPhone");
        QTest::keyClicks(phone, "021-88776655");
        TestSupport::typeText(nationalId, "۰۰۱۲۳۴۵۶۷");
        QTest::mouseClick(window.findChild<QPushButton *>("btnSave"), Qt::LeftButton);
        QCOMPARE(m_messages.errors, QStringList{"مشتری ذخیره نشد: شناسه ملی باید ده رقم باشد."});
        Customers customers(db);
        QVERIFY(customers.find("كريمي")->first().phone.isEmpty());
        // The refused form keeps what was typed, in Persian digits, so the user can correct it.
        QCOMPARE(nationalId->text(), QString("۰۰۱۲۳۴۵۶۷"));

        // One digit more, and Enter saves.
        TestSupport::typeText(nationalId, "۸");
        QTest::keyClicks(window.findChild<QLineEdit *>("edtPostalCode"), "8143613111");
        // Enter in the national ID field saves, like the Save button; the error count stays at 1,
        // so no new error was raised.
        QTest::keyClick(nationalId, Qt::Key_Return);
        QCOMPARE(m_messages.errors.size(), 1);
        Customer stored = customers.find("كريمي")->first();
        QCOMPARE(stored.phone, QString("021-88776655"));
        QCOMPARE(stored.nationalId, QString("۰۰۱۲۳۴۵۶۷۸"));
        QCOMPARE(stored.postalCode, QString("8143613111"));
        // After a successful save the form counts as unchanged, so leaving it would ask nothing.
        QVERIFY(!window.isFormModified());

        // Renamed to another customer's name, with another company and letter form: refused
        // in Persian, one person being one entry.
        name->selectAll();
        // "مينا" is typed with Arabic yeh, yet it matches the stored "مینا"; the duplicate check
        // compares normalized letters.
        TestSupport::typeText(name, "مينا");
        TestSupport::typeText(window.findChild<QLineEdit *>("edtCompany"), "شرکت مینا");
        QTest::mouseClick(window.findChild<QPushButton *>("btnSave"), Qt::LeftButton);
        QCOMPARE(m_messages.errors.last(), QString("مشتری ذخیره نشد: مشتری دیگری با همین نام ثبت شده است."));
        // The refused rename leaves the stored record exactly as it was saved before, field by
        // field.
        QCOMPARE(customers.customer(stored.id), std::optional<Customer>(stored));

        // Leaving the changed form asks; "No" drops the changes.
        m_messages.answer = UserMessages::Answer::No;
        // New on a changed form raises the save question; the prepared No answer clears the form
        // without writing.
        QTest::mouseClick(window.findChild<QPushButton *>("btnNew"), Qt::LeftButton);
        QCOMPARE(m_messages.questions, QStringList{"تغییرات این مشتری ذخیره شود؟"});
        QVERIFY(name->text().isEmpty());
        QCOMPARE(customers.customer(stored.id), std::optional<Customer>(stored));

        // A new customer typed in and saved; then deleted after a yes.
        TestSupport::typeText(name, "زهرا");
        QTest::mouseClick(window.findChild<QPushButton *>("btnSave"), Qt::LeftButton);
        // Still two errors, the nine-digit ID and the duplicate name, so saving "زهرا" raised
        // none.
        QCOMPARE(m_messages.errors.size(), 2);
        search->clear();
        QCOMPARE(column(list, 0), (QStringList{"رضا", "زهرا", "علي كريمي", "مینا"}));
        m_messages.answer = UserMessages::Answer::Yes;
        QTest::mouseClick(window.findChild<QPushButton *>("btnDelete"), Qt::LeftButton);
        QVERIFY(m_messages.questions.last().contains("زهرا"));
        QCOMPARE(column(list, 0), (QStringList{"رضا", "علي كريمي", "مینا"}));
        // An empty search term returns every customer: the three filed ones, with "زهرا" gone.
        QCOMPARE(customers.find("")->size(), 3);
    }

    void completionFillsTheCustomerOnly_data() { addEngines(); }
    void completionFillsTheCustomerOnly()
    {
        // The shop's own name and address, the header's defaults: the page's title and footer.
        const QString shop = "فروشگاه مهر";
        const QString shopAddress = "تبریز، بازار";
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        {
            Database db;
            QVERIFY2(db.open(url), qPrintable(db.errorString()));
            // All three invoices carry the shop's company and address, as the header defaults
            // would put them.
            QVERIFY(fileAll(db, {entry("1", "1405/01/10", "علي كريمي", shop, shopAddress, kScale),
                                 entry("2", "1405/01/11", "علی محمدی", shop, shopAddress, kScale),
                                 entry("3", "1405/01/12", "مینا", shop, shopAddress, kScale)}));
            // The customer's own company and address, as typed in the customers window.
            Customers customers(db);
            // The customer's own company and address differ from the shop's. This tells whether a
            // completion choice copies them into the header.
            Customer karimi = customers.find("کریمی")->first();
            karimi.company = "شركت نور";
            karimi.address = "تهران، میدان ونک";
            QVERIFY2(customers.save(karimi), qPrintable(customers.errorString()));
        }
        TfrmTolvexMain::Options options = TestSupport::options();
        options.databaseUrl = url;
        QVERIFY(QDir().mkpath(QFileInfo(options.settingsPath).absolutePath()));
        QFile settings(options.settingsPath);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // A UTF-8 settings file with a byte order mark, CRLF line ends and a Defaults section. Its
        // keys name the header edits, which start out holding the shop's name and address.
        settings.write("\xEF\xBB\xBF[Defaults]\r\nedtCompany.Text=" + shop.toUtf8() +
                       "\r\nedtAdr.Text=" + shopAddress.toUtf8() + "\r\n");
        settings.close();
        TfrmTolvexMain main(&m_messages, options);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *customerEdit = main.findChild<QLineEdit *>("edtCustName");
        auto *companyEdit = main.findChild<QLineEdit *>("edtCompany");
        auto *addressEdit = main.findChild<QLineEdit *>("edtAdr");
        auto *completer = main.findChild<QCompleter *>("edtCustNameCompleter");
        QVERIFY(completer);
        QCOMPARE(companyEdit->text(), shop);
        QCOMPARE(addressEdit->text(), shopAddress);
        customerEdit->setFocus();
        // Loading the defaults does not mark the document as changed.
        QVERIFY(!main.document()->isModified());

        // Persian yeh typed; the Arabic yeh of the archive is found, names starting with it.
        TestSupport::typeText(customerEdit, "علی");
        QTRY_VERIFY(completer->popup()->isVisible());
        QStringList offered;
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
            offered.append(withoutMarks(completer->completionModel()->index(row, 0).data().toString()));
        // Only names beginning with the typed text are offered. A customer with a company is shown
        // with it in parentheses, and one without has the bare name.
        QCOMPARE(offered, (QStringList{"علي كريمي (شركت نور)", "علی محمدی"}));

        // Down selects the first offer and Return accepts it. The edit gets the name alone,
        // without the parenthesized company.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QVERIFY(!completer->popup()->isVisible());
        QCOMPARE(customerEdit->text(), QString("علي كريمي"));
        QCOMPARE(companyEdit->text(), shop);
        QCOMPARE(addressEdit->text(), shopAddress);
        using Field = InvoiceDocument::Field;
        QCOMPARE(main.document()->text(Field::CustomerName), QString("علي كريمي"));
        QCOMPARE(main.document()->text(Field::Company), shop);
        QCOMPARE(main.document()->text(Field::Address), shopAddress);
        // Choosing a customer is an edit of the document, so it is now modified.
        QVERIFY(main.document()->isModified());

        // On paper the title and the footer are the shop's; the customer's company is nowhere.
        main.action("acPreview")->trigger();
        QStringList printed;
        for (const Report::TextItem &item : main.preview()->report().pages.first().texts)
            printed.append(item.text());
        QVERIFY2(printed.contains(shop), qPrintable(printed.join(" | ")));
        QVERIFY2(printed.contains(shopAddress), qPrintable(printed.join(" | ")));
        // The printed header uses Persian letter forms even though the name was chosen in its
        // stored Arabic form.
        QVERIFY(printed.contains("صورتحساب : علی کریمی"));
        for (const QString &text : std::as_const(printed))
            QVERIFY2(!text.contains("نور") && !text.contains("ونک"), qPrintable(text));
        main.action("acExitPreview")->trigger();

        // Typing on after a choice asks again; nothing matching shows nothing.
        customerEdit->setFocus();
        // Typing after a choice runs a new lookup; with no name starting with "ز", the model is
        // empty and the popup stays hidden.
        TestSupport::typeText(customerEdit, "ز");
        QVERIFY(!completer->popup()->isVisible());
        QCOMPARE(completer->completionModel()->rowCount(), 0);
        QVERIFY(m_messages.errors.isEmpty());
    }

    // Four rows: each engine with each of the two lists that show customer names.
    void listsArePersianOrderedAndReadAsTyped_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("list");
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const char *list : {"customers window", "completion"})
                QTest::addRow("%s, %s", engine, list) << QString(engine) << QString(list);
        }
    }
    void listsArePersianOrderedAndReadAsTyped()
    {
        QFETCH(QString, list);
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        // Filed in code point order, which is not the Persian one.
        const QStringList names{"50% off shop", "شعبه 10", "شعبه 2", "شعبه بازار", "شعبه پونک", "شعبه ۳"};
        {
            Database db;
            QVERIFY2(db.open(url), qPrintable(db.errorString()));
            QList<ArchiveEntry> entries;
            for (int n = 0; n < names.size(); ++n)
                entries.append(entry(QString::number(n + 1), "1405/01/10", names.at(n), "", "", kScale));
            QVERIFY(fileAll(db, entries));
        }
        // The expected Persian order: digit runs compare by value whichever digit set they use (2,
        // ۳, 10), and they come before letters. "بازار" comes before "پونک".
        const QStringList branches{"شعبه 2", "شعبه ۳", "شعبه 10", "شعبه بازار", "شعبه پونک"};
        const auto namesIn = [](const QAbstractItemView *view) {
            QStringList shown;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                shown.append(view->model()->index(row, 0).data().toString());
            return shown;
        };
        // Only one of window and main is made. Both outlive the branch so that the view stays
        // valid for the checks below.
        QAbstractItemView *view = nullptr;
        Database db;
        std::unique_ptr<CustomersWindow> window;
        std::unique_ptr<TfrmTolvexMain> main;
        if (list == "customers window") {
            QVERIFY2(db.open(url), qPrintable(db.errorString()));
            window = std::make_unique<CustomersWindow>(db, &m_messages);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            view = window->findChild<QTableView *>("tblCustomers");
            // In the customers window the Latin name sorts ahead of all the Persian ones.
            QCOMPARE(namesIn(view), QStringList{"50% off shop"} + branches);
        } else {
            TfrmTolvexMain::Options options = TestSupport::options();
            options.databaseUrl = url;
            main = std::make_unique<TfrmTolvexMain>(&m_messages, options);
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main.get()));
            auto *customerEdit = main->findChild<QLineEdit *>("edtCustName");
            customerEdit->setFocus();
            view = main->findChild<QCompleter *>("edtCustNameCompleter")->popup();
            TestSupport::typeText(customerEdit, "شعبه");
            QTRY_VERIFY(view->isVisible());
            QCOMPARE(namesIn(view), branches);
            customerEdit->selectAll();
            // "off" is in the middle of "50% off shop", so the completion matches inside the name
            // and not only at its start.
            TestSupport::typeText(customerEdit, "off");
            QTRY_VERIFY(view->isVisible());
            QCOMPARE(namesIn(view), QStringList{"50% off shop"});
        }
        // Both lists are right-to-left, which is what could reverse a Latin name's runs if it were
        // not isolated.
        QCOMPARE(view->layoutDirection(), Qt::RightToLeft);
        const QModelIndex latin = view->model()->index(0, 0);
        // In the right-to-left cell the Latin name still reads left to right as typed.
        const qreal fifty = drawnAt(view, latin, 1);
        const qreal off = drawnAt(view, latin, 5);
        const qreal shop = drawnAt(view, latin, 9);
        QVERIFY2(fifty < off && off < shop,
                 qPrintable(QString("50 at %1, off at %2, shop at %3").arg(fifty).arg(off).arg(shop)));
        // The typing above changed the document; clearing the flag here leaves it unmodified when
        // main is destroyed.
        if (main)
            main->document()->setModified(false);
    }

    void completionWithoutArchiveStaysQuiet()
    {
        TfrmTolvexMain::Options options = TestSupport::options();
        // A SQLite URL that names a directory, which cannot be opened as a database file.
        options.databaseUrl = "sqlite:" + m_folder.filePath("a folder in the way");
        // The folder is made before the window opens, so the window's attempt to open the database
        // meets it.
        QDir().mkpath(m_folder.filePath("a folder in the way"));
        TfrmTolvexMain main(&m_messages, options);
        main.show();
        auto *customerEdit = main.findChild<QLineEdit *>("edtCustName");
        customerEdit->setFocus();
        TestSupport::typeText(customerEdit, "علی");
        // With no archive, typing still reaches the edit and the document, and no completion or
        // error message appears.
        QCOMPARE(customerEdit->text(), QString("علی"));
        QCOMPARE(main.document()->text(InvoiceDocument::Field::CustomerName), QString("علی"));
        QVERIFY(!main.findChild<QCompleter *>("edtCustNameCompleter")->popup()->isVisible());
        QVERIFY(m_messages.errors.isEmpty());
    }

    void salesViewShowsTheRange_data() { addEngines(); }
    void salesViewShowsTheRange()
    {
        QString error;
        const QString url = freshUrl(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(url), qPrintable(db.errorString()));
        // Invoice 1 lies before the default range and invoice 4 has no final amount. The kaf/yeh
        // forms of "كتاب" and the Persian-digit count "۳" test merging and parsing in the goods
        // table.
        QVERIFY(fileAll(
            db, {entry("1", "1404/12/20", "a", "", "", 999 * kScale, {{"میز", "1", "999", "999", ""}}),
                 entry("2", "1405/01/05", "b", "", "", 1234567 * kScale + 5000,
                       {{"كتاب", "2", "500000", "1000000", ""}, {"قلم", "۳", "78189", "234567", ""}}),
                 entry("3", "1405/01/20", "c", "", "", 1000 * kScale, {{"کتاب", "1", "1000", "1000", ""}}),
                 entry("4", "1405/03/01", "d", "", "", std::nullopt, {{"قلم", "1", "10", "10", ""}})}));
        Archive archive(db);
        QLocale locale(QLocale::English, QLocale::UnitedStates);
        // The English locale keeps formatting independent of the machine. salesDay fixes "today"
        // for the default range.
        SalesWindow window(archive, &m_messages, locale, nullptr, salesDay);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // From the first day of this year to today, by month.
        QCOMPARE(window.findChild<TKVCalendarEdit *>("edtFrom")->GetDate(), QString("1405/01/01"));
        QCOMPARE(window.findChild<TKVCalendarEdit *>("edtTo")->GetDate(), QString("1405/09/21"));
        auto *table = window.findChild<QTableView *>("tblSales");
        // Every figure of a row in the same digits: ASCII ones, as the setting is by default.
        QCOMPARE(column(table, 0), (QStringList{"1405/01", "1405/03"}));
        QCOMPARE(column(table, 1), (QStringList{"2", "1"}));
        // 1405/01 sums invoices 2 and 3. The extra 5000 on invoice 2 is shown rounded up
        // (1,234,568 by day), and adding 1,000 gives 1,235,568. The month holding only the
        // amountless invoice 4 shows the out-of-range mark.
        QCOMPARE(column(table, 2), (QStringList{"1,235,568", Totals::outOfRangeFigures()}));
        auto *goods = window.findChild<QTableView *>("tblGoods");
        // The two spellings of "كتاب" are one good shown in its first form; "میز" is absent
        // because invoice 1 is outside the range.
        QCOMPARE(column(goods, 0), (QStringList{"كتاب", "قلم"}));
        // Counts add across invoices: "كتاب" 2+1 = 3, and "قلم" ۳+1 = 4, the Persian digit read as
        // a number.
        QCOMPARE(column(goods, 2), (QStringList{"3", "4"}));
        // The totals are the row totals: 1,000,000 + 1,000 = 1,001,000 and 234,567 + 10 = 234,577.
        QCOMPARE(column(goods, 3), (QStringList{"1,001,000", "234,577"}));

        // By day, from the typed date on: a key press in the period box, then Show.
        auto *from = window.findChild<TKVCalendarEdit *>("edtFrom");
        from->lineEdit()->selectAll();
        QTest::keyClicks(from->lineEdit(), "1404/12/01");
        auto *period = window.findChild<QComboBox *>("cmbPeriod");
        // Up from the default by-month choice selects index 0, which the daily rows below show is
        // "by day".
        QTest::keyClick(period, Qt::Key_Up);
        QCOMPARE(period->currentIndex(), 0);
        QTest::mouseClick(window.findChild<QPushButton *>("btnShow"), Qt::LeftButton);
        // The earlier From date now includes invoice 1, and each invoice gets its own day row.
        QCOMPARE(column(table, 0), (QStringList{"1404/12/20", "1405/01/05", "1405/01/20", "1405/03/01"}));
        QCOMPARE(column(table, 2), (QStringList{"999", "1,234,568", "1,000", Totals::outOfRangeFigures()}));
        QVERIFY(m_messages.errors.isEmpty());

        // The table as CSV, the same as the command line writes; the chart as a PNG.
        const QString csv = m_folder.filePath(QString("sales-%1.csv").arg(m_engines.count()));
        // The next save dialog is answered with this path.
        m_messages.saveAnswers = {csv};
        QTest::mouseClick(window.findChild<QPushButton *>("btnCsv"), Qt::LeftButton);
        // Totals are written as plain rounded integers with no grouping, and an invoice without an
        // amount leaves its total field empty.
        QCOMPARE(fileBytes(csv), QByteArray("period,invoices,total\n1404/12/20,1,999\n1405/01/05,1,1234568\n"
                                            "1405/01/20,1,1000\n1405/03/01,1,\n"));
        QCOMPARE(fileBytes(csv), SalesCsv::encode(window.lines()));
        const QString png = m_folder.filePath(QString("sales-%1.png").arg(m_engines.count()));
        m_messages.saveAnswers = {png};
        QTest::mouseClick(window.findChild<QPushButton *>("btnPng"), Qt::LeftButton);
        const QImage image(png);
        QVERIFY(!image.isNull());
        // Only a size lower bound is checked: the chart was drawn and saved, and it is not a
        // placeholder.
        QVERIFY(image.width() > 300 && image.height() > 200);
        QVERIFY(m_messages.errors.isEmpty());
    }

    void salesViewReportsFailures()
    {
        Database db;
        // A fresh SQLite file in the temporary folder, so the archive has no invoices; this runs
        // once, not per engine.
        QVERIFY2(db.open("sqlite:" + m_folder.filePath("failures.sqlite")), qPrintable(db.errorString()));
        Archive archive(db);
        SalesWindow window(archive, &m_messages, QLocale::c(), nullptr, salesDay);
        // Constructing the window loads the default range right away, before it is shown.
        QCOMPARE(window.findChild<QTableView *>("tblSales")->model()->rowCount(), 0);
        QCOMPARE(window.findChild<QLabel *>("lblSummary")->text(),
                 QString("در این بازه صورتحساب بایگانی‌شده‌ای نیست."));

        // An impossible date is refused with the reason.
        auto *to = window.findChild<TKVCalendarEdit *>("edtTo");
        // Month 13 does not exist, so reading the range fails before any query.
        to->lineEdit()->setText("1405/13/01");
        // showSales returns false and reports the reason once, with the "sales not read" prefix.
        QVERIFY(!window.showSales());
        QCOMPARE(m_messages.errors.size(), 1);
        QVERIFY(m_messages.errors.first().startsWith("فروش خوانده نشد: "));

        // A file that cannot be written: told, and nothing left behind; a cancelled dialog writes
        // nothing and says nothing.
        const QString folder = m_folder.filePath("a folder");
        QDir().mkpath(folder);
        // A directory path answers the save dialog, so creating the file there fails.
        m_messages.saveAnswers = {folder};
        QVERIFY(!window.exportCsv());
        QCOMPARE(m_messages.errors.size(), 2);
        // The message names the path in display form, as PersianText::displayPath gives it.
        QVERIFY(m_messages.errors.last().startsWith(
            QString("پرونده «%1» ساخته نشد: ").arg(PersianText::displayPath(folder))));
        m_messages.saveAnswers = {folder};
        // The chart export fails the same way and adds one error. The CSV export after it finds no
        // prepared answer left, which acts as a cancelled dialog: false, and no message.
        QVERIFY(!window.exportChart());
        QCOMPARE(m_messages.errors.size(), 3);
        QVERIFY(!window.exportCsv());
        QCOMPARE(m_messages.errors.size(), 3);
    }
};

// Builds a test application and runs every private slot in TestCustomersAndSales, each data row in
// turn.
QTEST_MAIN(TestCustomersAndSales)
#include "tst_customersandsales.moc"
