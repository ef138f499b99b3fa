/*
 * Drives ArchiveWindow and the main window TfrmTolvexMain inside this process with simulated keys
 * and clicks, against fresh archive databases on both engines. The helpers build invoice content
 * and fill the archive in two ways: fileAll files a fixed set straight into it, and saveAndFile
 * writes real files and files them. Other helpers read the shown numbers back from the results
 * model and click header sections. RecordingMessages collects the errors, informations and
 * questions the windows raise and gives a preset answer. Each test files invoices, opens a window,
 * acts on it, then checks focus, field text, row order or the main window's document.
 */
#include "app/ArchiveWindow.h"
#include "app/TfrmTolvexMain.h"
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/InvoiceFile.h"
#include "invoice/Totals.h"
#include "support/BothEngines.h"
#include "support/KeyTyping.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The archive window as a user drives it by keys and clicks: key letters and typing in the
// search fields, the order of the list, and opening an invoice into the main window.

using Totals::kScale;
using Row = std::array<QString, 5>;

namespace {

// Only the row count varies. Each row is the same item, with quantity 1 and price 10, so row
// counts can be set apart from amounts.
InvoiceContent invoice(const QString &number, const QString &date, const QString &customer, int rows)
{
    InvoiceContent content;
    content.number = number;
    content.date = date;
    content.customerName = customer;
    content.discount = "0";
    content.costs = "0";
    for (int i = 0; i < rows; ++i)
        content.items.append(Row{"کالا", "1", "10", "10", ""});
    return content;
}

// Reads the model row by row, so the order checked is the model's own row order after sorting.
QStringList shownNumbers(ArchiveWindow &window)
{
    QStringList numbers;
    const ArchiveResultsModel *model = window.results();
    for (int row = 0; row < model->rowCount(); ++row)
        numbers.append(model->index(row, ArchiveResultsModel::Number).data().toString());
    return numbers;
}

// Persian digits in one number, an undated invoice, two on one day, amounts and row counts
// whose order as text differs from their order as figures, names whose Persian order differs
// from the order of their letters' codes.
struct Filed
{
    InvoiceContent content;
    // Whole units; fileAll multiplies them by kScale when filing.
    qint64 amount;
};
// Rows 12, 1, 2, 1, 1 sort with "12" before "2" as text. Amounts 900, 15000, 80, 2000, 50 sort as
// "15000" < "2000" < "50" < "80" < "900" as text. پرویز must come before جواد even though پ has
// the higher code. Invoice 7 has month 13, which the default order places with the undated ones,
// last.
const QList<Filed> kFiled{
    {invoice("9", "1403/01/05", "بهرام", 1), 900}, {invoice("10", "1403/01/05", "آرش", 12), 15000},
    {invoice("۱۱", "1402/12/29", "پرویز", 2), 80}, {invoice("100", "1403/02/01", "ژاله", 1), 2000},
    {invoice("7", "1403/13/01", "جواد", 1), 50},
};

// No files exist on disk: each path is folder/number.KVT, and the checksum is taken from the
// path's UTF-8 bytes, giving each entry a distinct one. It stops at the first failure, so the
// caller's errorString describes that entry.
bool fileAll(Archive &archive, const QString &folder)
{
    for (const Filed &filed : kFiled) {
        ArchiveEntry entry;
        entry.content = filed.content;
        entry.finalAmount = filed.amount * kScale;
        entry.filePath = folder + "/" + filed.content.number + ".KVT";
        entry.checksum = Archive::checksumOf(entry.filePath.toUtf8());
        if (!archive.fileInvoice(entry))
            return false;
    }
    return true;
}

// Files the invoice file at path as a save would: the checksum of the bytes it holds.
bool saveAndFile(Archive &archive, const QString &path, const InvoiceContent &content)
{
    QString reason;
    if (!InvoiceFile::saveToFile(path, content, &reason))
        return false;
    // The file is read back after saving, so the checksum matches its bytes on disk. A later
    // overwrite of the file then no longer matches what was filed.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ArchiveEntry entry;
    entry.content = content;
    // A fixed amount whatever the content, since these tests never check amounts.
    entry.finalAmount = 10 * kScale;
    entry.filePath = path;
    entry.checksum = Archive::checksumOf(file.readAll());
    return archive.fileInvoice(entry);
}

// Clicks the middle of the section. The comparison first confirms the point lands on the intended
// logical section.
void clickHeader(QTableView *view, int column)
{
    QHeaderView *header = view->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QCOMPARE(header->logicalIndexAt(middle), column);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

} // namespace

class TestArchiveKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestSupport::BothEngines m_engines{"keys"};

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepare();
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    void typingInFields_data();
    void typingInFields();
    void listOrder_data();
    void listOrder();
    void openingBringsTheInvoiceForward_data();
    void openingBringsTheInvoiceForward();
    void invoiceAlreadyOpen_data();
    void invoiceAlreadyOpen();
};

void TestArchiveKeys::typingInFields_data()
{
    QTest::addColumn<int>("letter"); // with Alt, the caption's key letter
    QTest::addColumn<QString>("field");
    // typed goes in key by key, and shown is what the field holds after its own filtering.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("from date by its key letter") << int(Qt::Key_F) << "archiveDateFrom"
                                                 << "1402/02/01"
                                                 << "1402/02/01";
    QTest::newRow("to date by its key letter, Persian digits") << int(Qt::Key_T) << "archiveDateTo"
                                                               << "۱۴۰۲/۱۲/۲۹"
                                                               << "۱۴۰۲/۱۲/۲۹";
    // The amount fields keep digits only here, dropping letters and the minus sign: "1a2بx3-"
    // becomes "123".
    QTest::newRow("amount from: letters refused") << int(Qt::Key_A) << "archiveAmountFrom"
                                                  << "1a2بx3-"
                                                  << "123";
    // Persian digits are turned into ASCII in amount fields, while the date row above keeps them
    // as typed.
    QTest::newRow("amount to: Persian digits as ASCII") << int(Qt::Key_B) << "archiveAmountTo"
                                                        << "۱۲۰۰"
                                                        << "1200";
    // A second decimal point is refused and the digits after it still go in, so "12.5.0" becomes
    // "12.50".
    QTest::newRow("amount: one decimal point") << int(Qt::Key_A) << "archiveAmountFrom"
                                               << "12.5.0"
                                               << "12.50";
    QTest::newRow("amount: no grouping typed") << int(Qt::Key_B) << "archiveAmountTo"
                                               << "1,500"
                                               << "1500";
}

void TestArchiveKeys::typingInFields()
{
    QFETCH(int, letter);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // These rows carry no engine column, so each uses its own new SQLite file.
    Database db;
    QVERIFY2(db.open("sqlite:" + m_folder.filePath(QString("typing-%1.sqlite").arg(m_engines.next()))),
             qPrintable(db.errorString()));
    Archive archive(db);
    RecordingMessages messages;
    // A fixed US English locale is passed, so the expected field texts do not depend on the
    // system's locale.
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Alt with the caption's key letter must move focus to the matching field.
    QTest::keyClick(&window, Qt::Key(letter), Qt::AltModifier);
    QWidget *target = window.findChild<QWidget *>(field);
    QVERIFY(target);
    // The named widget may hand its focus to a proxy, so the line edit is the proxy if one is set,
    // else the widget itself.
    auto *edit = qobject_cast<QLineEdit *>(target->focusProxy() ? target->focusProxy() : target);
    QVERIFY(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    TestSupport::typeText(QApplication::focusWidget(), typed);
    QCOMPARE(edit->text(), shown);
    QVERIFY(messages.errors.isEmpty());
}

void TestArchiveKeys::listOrder_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QList<int>>("clicks"); // header sections clicked, in order
    QTest::addColumn<QStringList>("numbers");
    using M = ArchiveResultsModel;
    // A second click on the same section reverses its order. For the date it returns to the
    // default, newest first with undated last. In the default, "10" comes before "9" on the shared
    // day.
    const QList<std::tuple<const char *, QList<int>, QStringList>> cases{
        {"newest first, undated last", {}, {"100", "10", "9", "۱۱", "7"}},
        {"number ascending, as figures", {M::Number}, {"7", "9", "10", "۱۱", "100"}},
        {"number descending", {M::Number, M::Number}, {"100", "۱۱", "10", "9", "7"}},
        {"date ascending, undated first", {M::Date}, {"7", "۱۱", "9", "10", "100"}},
        {"date back to newest", {M::Date, M::Date}, {"100", "10", "9", "۱۱", "7"}},
        {"customer in Persian order", {M::Customer}, {"10", "9", "۱۱", "7", "100"}},
        {"rows as figures", {M::Rows}, {"7", "9", "100", "۱۱", "10"}},
        {"final amount as figures", {M::FinalAmount}, {"7", "۱۱", "9", "100", "10"}},
        {"final amount, largest first", {M::FinalAmount, M::FinalAmount}, {"10", "100", "9", "۱۱", "7"}},
    };
    for (const char *engine : {"sqlite", "postgresql"}) {
        for (const auto &[name, clicks, numbers] : cases)
            QTest::addRow("%s: %s", engine, name) << QString(engine) << clicks << numbers;
    }
}

// Files the five kFiled invoices, selects "10" in the default order, clicks the headers, and
// checks both the new order and that "10" stays selected.
void TestArchiveKeys::listOrder()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, numbers);
    QString error;
    const QString url = m_engines.freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    QVERIFY2(fileAll(archive, "/order"), qPrintable(archive.errorString()));
    RecordingMessages messages;
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The invoice chosen before the clicks stays chosen wherever it moves.
    const QRect second =
        window.resultsView()->visualRect(window.results()->index(1, ArchiveResultsModel::Customer));
    QTest::mouseClick(window.resultsView()->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(window.selectedInvoice()->number, QString("10"));
    for (const int column : clicks)
        clickHeader(window.resultsView(), column);
    QCOMPARE(shownNumbers(window), numbers);
    QCOMPARE(window.selectedInvoice()->number, QString("10"));
    // The current index moves with the invoice, not only the selection.
    QCOMPARE(window.resultsView()->currentIndex().row(), numbers.indexOf("10"));

    // A new search keeps the order the user chose.
    TestSupport::typeText(window.findChild<QLineEdit *>("archiveNumber"), "1");
    numbers.removeAll("9");
    numbers.removeAll("7");
    QTRY_COMPARE(shownNumbers(window), numbers);
    QCOMPARE(window.selectedInvoice()->number, QString("10"));
}

void TestArchiveKeys::openingBringsTheInvoiceForward_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("how");
    for (const char *engine : {"sqlite", "postgresql"}) {
        // Four ways of opening the chosen invoice. Alt+O is sent to the window, the others to the
        // table.
        for (const char *how : {"Enter", "keypad Enter", "double click", "Alt+O"})
            QTest::addRow("%s: %s", engine, how) << QString(engine) << QString(how);
    }
}

// Files two saved invoices, opens the archive from the main window, and opens the older one. It
// then checks that the main window has the invoice, is in front with focus on the number field,
// and that the archive reopens with the same choice.
void TestArchiveKeys::openingBringsTheInvoiceForward()
{
    QFETCH(QString, how);
    QString error;
    const QString url = m_engines.freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const QString folder = m_folder.filePath(QString("forward-%1").arg(m_engines.count()));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(saveAndFile(archive, folder + "/31.KVT", invoice("31", "1403/05/05", "نسرین", 1)),
             qPrintable(archive.errorString()));
    QVERIFY2(saveAndFile(archive, folder + "/32.KVT", invoice("32", "1403/05/06", "کامران", 1)),
             qPrintable(archive.errorString()));

    RecordingMessages messages;
    TfrmTolvexMain main(&messages, TestSupport::options());
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Left elsewhere in the main window, so that only the hand-over can bring the focus back.
    main.findChild<QLineEdit *>("edtCustName")->setFocus();
    // showArchive takes a function returning the archive and returns the window it shows.
    ArchiveWindow *window = main.showArchive([&archive] { return &archive; });
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // Newest first, so row 1, clicked next, is invoice 31.
    QCOMPARE(shownNumbers(*window), QStringList({"32", "31"}));
    QTableView *view = window->resultsView();
    const QRect second = view->visualRect(window->results()->index(1, ArchiveResultsModel::Customer));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    // The view must hold focus for the Enter keys sent to it.
    QCOMPARE(QApplication::focusWidget(), view);

    if (how == "Enter")
        QTest::keyClick(view, Qt::Key_Return);
    else if (how == "keypad Enter")
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == "double click")
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
    else
        QTest::keyClick(window, Qt::Key_O, Qt::AltModifier);

    QTRY_COMPARE(main.document()->currentFile(), folder + "/31.KVT");
    QCOMPARE(main.document()->text(InvoiceDocument::Field::CustomerName), QString("نسرین"));
    // The main window in front, typing on its edit page; the archive keeps its search for Ctrl+B.
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    // The archive window is only hidden, which is why the second showArchive still has 31 chosen.
    QVERIFY(!window->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), main.findChild<QLineEdit *>("edtNumber"));
    QVERIFY2(messages.errors.isEmpty() && messages.informations.isEmpty(),
             qPrintable((messages.errors + messages.informations).join('\n')));
    main.showArchive([&archive] { return &archive; });
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QCOMPARE(window->selectedInvoice()->number, QString("31"));
}

void TestArchiveKeys::invoiceAlreadyOpen_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("fromCopy");    // opened from the archive's copy: its file changed since
    QTest::addColumn<QString>("second");   // the invoice opened next
    QTest::addColumn<bool>("edited");      // the customer changed in between, not saved
    QTest::addColumn<QString>("notice");   // what the user is told; empty: nothing
    QTest::addColumn<QString>("customer"); // in the main window afterwards
    // Told when invoice 41 is opened again while already open. kept adds that it was not reread,
    // so the unsaved edits remain.
    const QString open =
        "صورتحساب شماره «41» هم‌اکنون در پنجره اصلی باز است";
    const QString kept =
        open +
        " و دوباره خوانده نشد تا تغییرهای ذخیره‌نشده آن از دست نرود.";
    // Re-opening 41 only informs. With edits, it informs that nothing was reread. Opening 42 over
    // edits asks a question, and Cancel keeps the edits with no notice.
    const QList<std::tuple<const char *, bool, const char *, bool, QString, const char *>> cases{
        {"from its file, unchanged", false, "41", false, open + ".", "فرهاد"},
        {"from its file, edits kept", false, "41", true, kept, "فرهاد نو"},
        {"from the archive's copy, edits kept", true, "41", true, kept, "فرهاد نو"},
        {"another invoice, Cancel keeps the edits", false, "42", true, "", "فرهاد نو"},
        {"another invoice after the copy, Cancel keeps the edits", true, "42", true, "", "فرهاد نو"},
    };
    for (const char *engine : {"sqlite", "postgresql"}) {
        for (const auto &[name, fromCopy, second, edited, notice, customer] : cases)
            QTest::addRow("%s: %s", engine, name)
                << QString(engine) << fromCopy << QString(second) << edited << notice << QString(customer);
    }
}

// Opens 41 from the archive, may edit its customer, then opens second with every question answered
// Cancel. It checks the customer, the modified flag, the document's file, and what was told or
// asked.
void TestArchiveKeys::invoiceAlreadyOpen()
{
    QFETCH(bool, fromCopy);
    QFETCH(QString, second);
    QFETCH(bool, edited);
    QFETCH(QString, notice);
    QFETCH(QString, customer);
    QString error;
    const QString url = m_engines.freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const QString folder = m_folder.filePath(QString("again-%1").arg(m_engines.count()));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(saveAndFile(archive, folder + "/41.KVT", invoice("41", "1403/06/01", "فرهاد", 1)),
             qPrintable(archive.errorString()));
    QVERIFY2(saveAndFile(archive, folder + "/42.KVT", invoice("42", "1403/06/02", "لیلا", 1)),
             qPrintable(archive.errorString()));
    // Overwrites 41.KVT with another customer and two rows, so its bytes no longer match the filed
    // checksum. The customer still shown afterwards is فرهاد, from the archive's copy.
    if (fromCopy) {
        QString reason;
        QVERIFY(
            InvoiceFile::saveToFile(folder + "/41.KVT", invoice("41", "1403/06/01", "دیگری", 2), &reason));
    }

    RecordingMessages messages;
    TfrmTolvexMain main(&messages, TestSupport::options());
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Shows the archive each time and finds the row by number, since the list is ordered by date,
    // then chooses it and presses Return.
    const auto openFromArchive = [&](const QString &number) {
        ArchiveWindow *window = main.showArchive([&archive] { return &archive; });
        QTRY_COMPARE(QApplication::activeWindow(), window);
        const int row = shownNumbers(*window).indexOf(number);
        QVERIFY(row >= 0);
        const QRect cell = window->resultsView()->visualRect(window->results()->index(row, 0));
        QTest::mouseClick(window->resultsView()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(window->resultsView(), Qt::Key_Return);
    };
    openFromArchive("41");
    QCOMPARE(main.document()->text(InvoiceDocument::Field::CustomerName), QString("فرهاد"));
    // Cleared so the comparison below sees only what the second opening said.
    messages.informations.clear();
    if (edited) {
        auto *name = main.findChild<QLineEdit *>("edtCustName");
        QVERIFY(name);
        name->setFocus();
        // Moves the cursor to the end without selecting, so the typed text is appended and the
        // name becomes "فرهاد نو".
        name->end(false);
        TestSupport::typeText(name, " نو");
        QVERIFY(main.document()->isModified());
    }

    messages.answer = UserMessages::Answer::Cancel;
    openFromArchive(second);
    QCOMPARE(main.document()->text(InvoiceDocument::Field::CustomerName), customer);
    QCOMPARE(main.document()->isModified(), edited);
    // Opened from the archive's copy, the document has no current file; opened from its file, it
    // keeps that path.
    QCOMPARE(main.document()->currentFile(), fromCopy ? QString() : folder + "/41.KVT");
    QCOMPARE(messages.informations, notice.isEmpty() ? QStringList() : QStringList{notice});
    // Asked only when another invoice would take the edited one's place.
    QCOMPARE(messages.questions.size(), second == "41" ? 0 : 1);
    QVERIFY(messages.errors.isEmpty());
}

// A full application with widgets, unlike the GUI-less import test.
QTEST_MAIN(TestArchiveKeys)
#include "tst_archivekeys.moc"
