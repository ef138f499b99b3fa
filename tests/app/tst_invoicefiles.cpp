/*
 * Tests saving, opening and starting invoices through the real main window, with message boxes and
 * file dialogs answered by a RecordingMessages recorder. The recorder returns queued paths to the
 * save, open and picture dialogs, and records each dialog, question, error and information text
 * for the checks. Saved files are read back with InvoiceFile::loadFromFile or byte by byte, and
 * each test gets a new window that uses a fresh settings file. The window is owned by a
 * unique_ptr, and cleanup clears the modified flag before releasing it.
 */
#include "app/TfrmTolvexMain.h"
#include "core/PersianText.h"
#include "invoice/InvoiceFile.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonAppMenu.h"
#include "widgets/TKVCalendarEdit.h"

#include <memory>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextLayout>

namespace {

// Start of the error text after a failed save, followed by a newline.
const QString kFailure = "خطا در ذخيره";
// Start of the error text when opening a file fails, again followed by a newline.
const QString kOpenFailure = "خطا در باز کردن";
// The question asked about unsaved changes before Open, and also before New.
const QString kOpenQuestion = "فايل كنوني تغيير كرده است. آيا مايليد قبل از بستن آن فايل را ذخيره كنيد؟";
// The question asked about unsaved changes before the window closes.
const QString kCloseQuestion = "فايل كنوني تغيير كرده است. آيا مايليد قبل از بستن آن را ذخيره كنيد؟";
// The filter shown in the open and save dialogs. Each recorded dialog is "title|filter", with
// "|proposed name" added for saves.
const QString kFilter = "فايل تولوکس |*.KVT";

} // namespace

// Saving, opening and starting invoices through the real window.
class TestInvoiceFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void saveProposesANameAndForcesTheExtension_data();
    void saveProposesANameAndForcesTheExtension();
    void proposedNameWithoutACustomer_data();
    void proposedNameWithoutACustomer();
    void saveWithAFileAsksNothing();
    void failedSaveChangesNothing();
    void saveTellsOfLostCharacters_data();
    void saveTellsOfLostCharacters();
    void openGivesBackTheInvoice();
    void openFromTheRecentList();
    void openOfAMissingRecentFile();
    void pathsReadLeftToRight_data();
    void pathsReadLeftToRight();
    void openQuestion_data();
    void openQuestion();
    void openDialogCancelledOrMissing();
    void newStartsTheNextInvoice();
    void newQuestion_data();
    void newQuestion();
    void closeQuestionYesSaves();
    void commandLineOpensTheFile();
    void logoPicker();

private:
    // Finds a header field by object name. The result is null if no QLineEdit has that name.
    QLineEdit *edit(const char *name) { return m_window->findChild<QLineEdit *>(name); }
    // Fills every header field and three rows, then computes totals. The line totals come to 3 ×
    // 1500 + 2 × 250 + 1 × 1000 = 6,000.
    void fillInvoice();

    RecordingMessages m_messages;
    // A fresh settings file for each test, so no recent files carry over. commandLineOpensTheFile
    // shares it with the windows it builds.
    QString m_settings;
    std::unique_ptr<TfrmTolvexMain> m_window;
    // Every file saved in a test goes under this folder, which is removed when the test object is
    // destroyed.
    QTemporaryDir m_folder;
};

void TestInvoiceFiles::initTestCase()
{
    TestSupport::prepare();
}

void TestInvoiceFiles::init()
{
    m_messages = RecordingMessages();
    m_settings = TestSupport::freshSettingsPath();
    // Built on the same recorder, so every dialog the window opens is answered from the queued
    // lists.
    m_window = std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options({}, false, m_settings));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestInvoiceFiles::cleanup()
{
    // Clears the modified flag before the window is released, so tearing down does not meet an
    // unsaved invoice.
    m_window->document()->setModified(false);
    m_window.reset();
}

void TestInvoiceFiles::fillInvoice()
{
    edit("edtNumber")->setText("57");
    m_window->findChild<TKVCalendarEdit *>("edtDate")->SetDate("1390/11/04");
    edit("edtCustName")->setText("Sara");
    edit("edtCompany")->setText("Mehr");
    edit("edtAdr")->setText("Tehran");
    edit("edtRO1")->setText("500");
    edit("edtRO2")->setText("20");
    edit("edtRO3")->setText("paid");
    m_window->findChild<QPlainTextEdit *>("memNote")->setPlainText("first\nsecond");
    // Three default items. Each item's cell array is then set in column order: description,
    // quantity, price, total and remarks.
    QList<InvoiceItem> items(3);
    items[0].cells = {"Pen", "3", "1500", "", "blue"};
    items[1].cells = {"Ink", "2", "250", "", ""};
    items[2].cells = {"خودکار", "1", "1000", "", ""};
    m_window->document()->items()->setItems(items);
    // Fills the totals left empty, for example 4500 for the first row.
    m_window->CalcAll();
}

void TestInvoiceFiles::saveProposesANameAndForcesTheExtension_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("saved");
    QTest::newRow("proposed name") << "1390-11-04-Sara"
                                   << "1390-11-04-Sara.KVT";
    // A name that already ends in ".KVT" is used as it is.
    QTest::newRow("with the extension") << "x.KVT"
                                        << "x.KVT";
    // The extension check is case-sensitive, so ".kvt" is not recognised and ".KVT" is added after
    // it.
    QTest::newRow("lower-case extension") << "x.kvt"
                                          << "x.kvt.KVT";
}

void TestInvoiceFiles::saveProposesANameAndForcesTheExtension()
{
    QFETCH(QString, answer);
    QFETCH(QString, saved);
    fillInvoice();
    QVERIFY(m_window->document()->isModified());
    m_messages.saveAnswers.append(m_folder.filePath(answer));
    m_window->action("acSave")->trigger();
    // Only one dialog is shown. Its proposed name is the date field with dashes instead of
    // slashes, then a dash and the customer name.
    QCOMPARE(m_messages.dialogs, QStringList{"ذخيره|" + kFilter + "|1390-11-04-Sara"});
    const QString path = m_folder.filePath(saved);
    QVERIFY(QFileInfo::exists(path));
    // A saved invoice always has the same size here: five records of 265 bytes.
    QCOMPARE(QFileInfo(path).size(), 5 * 265);
    QCOMPARE(m_window->document()->currentFile(), path);
    QVERIFY(!m_window->document()->isModified());
    // The saved file becomes the only entry in the recent list.
    QCOMPARE(m_window->recentFiles(), QStringList{path});
    // The ribbon caption follows the file at the next computation.
    m_window->CalcAll();
    // The caption ends with the path in its display form, as PersianText::displayPath gives it.
    QVERIFY(m_window->ribbon()->caption().endsWith("-" + PersianText::displayPath(saved)));
    QVERIFY(m_messages.errors.isEmpty());
}

void TestInvoiceFiles::proposedNameWithoutACustomer_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("a customer") << "Sara"
                                << "1390-11-04-Sara";
    // An empty customer drops both the dash and the name, leaving only the date.
    QTest::newRow("no customer") << ""
                                 << "1390-11-04";
    // The customer is trimmed, so spaces alone count as no customer.
    QTest::newRow("spaces only") << "   "
                                 << "1390-11-04";
    QTest::newRow("spaces around") << " Sara "
                                   << "1390-11-04-Sara";
    // A slash in the customer name becomes a dash.
    QTest::newRow("a slash in the name") << "a/b"
                                         << "1390-11-04-a-b";
}

void TestInvoiceFiles::proposedNameWithoutACustomer()
{
    QFETCH(QString, customer);
    QFETCH(QString, proposed);
    m_window->findChild<TKVCalendarEdit *>("edtDate")->SetDate("1390/11/04");
    // No save answer is queued, so the dialog is cancelled.
    edit("edtCustName")->setText(customer);
    // The dialog is cancelled: only the name it proposed matters.
    m_window->action("acSave")->trigger();
    QCOMPARE(m_messages.dialogs, QStringList{"ذخيره|" + kFilter + "|" + proposed});
}

void TestInvoiceFiles::saveWithAFileAsksNothing()
{
    fillInvoice();
    const QString path = m_folder.filePath("sara.KVT");
    m_messages.saveAnswers.append(path);
    // SaveTolvex(false) asks for a name only while the invoice has no current file. This first
    // call uses up the queued path.
    QVERIFY(m_window->SaveTolvex(false));
    edit("edtCustName")->setText("Sara Ahmadi");
    // Typed over the cell's text but not yet taken into the cell: saved all the same.
    InvoiceGrid *grid = m_window->grid();
    // Column 5 is remarks. "dark" stays in the open editor without Return.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 5)).center());
    QTest::keyClicks(QApplication::focusWidget(), "dark");
    m_window->action("acSave")->trigger();
    // Save with a current file opens no new dialog, so the count stays at the one from the first
    // save.
    QCOMPARE(m_messages.dialogs.size(), 1);
    InvoiceContent content;
    int records = 0;
    QString error;
    QVERIFY(InvoiceFile::loadFromFile(path, content, &records, &error));
    QCOMPARE(content.customerName, QString("Sara Ahmadi"));
    // The loaded content counts columns from 0, so index 4 is remarks where the grid uses column
    // 5.
    QCOMPARE(content.items[0][4], QString("dark"));

    // Save As always asks.
    m_messages.saveAnswers.append(m_folder.filePath("copy"));
    m_window->action("acSaveAs")->trigger();
    QCOMPARE(m_messages.dialogs.size(), 2);
    // A name without an extension gets ".KVT" on Save As too, and the copy becomes the current
    // file.
    QCOMPARE(m_window->document()->currentFile(), m_folder.filePath("copy.KVT"));
    // A cancelled dialog changes nothing.
    edit("edtCustName")->setText("Changed");
    m_window->action("acSaveAs")->trigger();
    QCOMPARE(m_window->document()->currentFile(), m_folder.filePath("copy.KVT"));
    // The header change made before the cancelled dialog is still unsaved.
    QVERIFY(m_window->document()->isModified());
}

void TestInvoiceFiles::failedSaveChangesNothing()
{
    fillInvoice();
    // An ordinary file named blocker is then used as a folder in the save path, so the save cannot
    // succeed.
    QFile blocker(m_folder.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_messages.saveAnswers.append(m_folder.filePath("blocker/x.KVT"));
    // Returns false, and exactly one error is recorded.
    QVERIFY(!m_window->SaveTolvex(false));
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_messages.errors.first().startsWith(kFailure + "\n"));
    QVERIFY(m_messages.errors.first().contains("x.KVT"));
    // The reason in Persian ("a part of the path is not a folder"), not the system's English.
    QString reason = m_messages.errors.first();
    // The path is removed first, so its Latin letters do not count against the reason.
    reason.remove(PersianText::displayPath(m_folder.filePath("blocker/x.KVT")));
    QVERIFY2(reason.contains("پوشه نیست"), qPrintable(reason));
    for (const QChar c : std::as_const(reason))
        QVERIFY2(!(c.isLetter() && c.unicode() < 0x0100), qPrintable(reason));
    // A failed save leaves the current file, the modified flag and the recent list as they were.
    QVERIFY(m_window->document()->currentFile().isEmpty());
    QVERIFY(m_window->document()->isModified());
    QVERIFY(m_window->recentFiles().isEmpty());
}

void TestInvoiceFiles::saveTellsOfLostCharacters_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("customerBytes");
    QTest::addColumn<QByteArray>("descriptionBytes");
    QTest::addColumn<QStringList>("informations");
    // Characters that cannot be stored are written as "?". A single information text names them,
    // field by field and row by row, and each distinct character is listed once per field.
    QTest::newRow("lost characters named once")
        << "Sara ☺"
        << "Pen 中☺" << QByteArray("Sara ?") << QByteArray("Pen ??")
        << QStringList{
               "فاکتور ذخیره شد، ولی این نویسه‌ها در پرونده فاکتور جایی ندارند "
               "و به جای هر یک «?» نوشته شد:\n"
               "نام مشتری: «☺»\n"
               "ردیف 1، شرح: «中»، «☺»"};
    // This text can be stored with the expected bytes given here, so no information message is
    // expected.
    QTest::newRow("best fits only, nothing to tell")
        << "خانۀ کتاب"
        << "قلم ۲۰۰۰﷼" << QByteArray::fromHex("cec7e4e5 20 98cac7c8")
        << QByteArray::fromHex("dee1e3 20 32303030 d1edc7e1") << QStringList{};
}

void TestInvoiceFiles::saveTellsOfLostCharacters()
{
    QFETCH(QString, customer);
    QFETCH(QString, description);
    QFETCH(QByteArray, customerBytes);
    QFETCH(QByteArray, descriptionBytes);
    QFETCH(QStringList, informations);
    fillInvoice();
    edit("edtCustName")->setText(customer);
    // Column 1 of row 0 is the description that the file stores in its third record.
    m_window->document()->items()->setCell(0, 1, description);
    const QString path = m_folder.filePath("letters.KVT");
    m_messages.saveAnswers.append(path);
    m_window->action("acSave")->trigger();
    // The save goes ahead whatever it tells.
    QVERIFY(m_messages.errors.isEmpty());
    QVERIFY(!m_window->document()->isModified());
    QCOMPARE(m_window->document()->currentFile(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 5 * 265);
    // Each stored string starts with a length byte followed by that many bytes. The customer is
    // the first string of record 0.
    QCOMPARE(bytes.mid(1, quint8(bytes.at(0))), customerBytes);
    // Record 2 begins at byte 2 × 265 = 530 and starts with the first row's description.
    QCOMPARE(bytes.mid(2 * 265 + 1, quint8(bytes.at(2 * 265))), descriptionBytes);
    QCOMPARE(m_messages.informations, informations);
}

void TestInvoiceFiles::openGivesBackTheInvoice()
{
    fillInvoice();
    const QString path = m_folder.filePath("full.KVT");
    m_messages.saveAnswers.append(path);
    QVERIFY(m_window->SaveTolvex(false));
    // New leaves a single empty row, so the counts after Open come only from the file.
    m_window->action("acNew")->trigger();
    QCOMPARE(m_window->document()->items()->rowCount(), 1);

    m_messages.openAnswers.append(path);
    m_window->action("acOpen")->trigger();
    // The open dialog records a title and the filter, with no proposed name.
    QCOMPARE(m_messages.dialogs.last(), "فراخواني|" + kFilter);
    QCOMPARE(edit("edtNumber")->text(), QString("57"));
    QCOMPARE(m_window->findChild<TKVCalendarEdit *>("edtDate")->GetDate(), QString("1390/11/04"));
    QCOMPARE(edit("edtCustName")->text(), QString("Sara"));
    QCOMPARE(edit("edtCompany")->text(), QString("Mehr"));
    QCOMPARE(edit("edtAdr")->text(), QString("Tehran"));
    QCOMPARE(edit("edtRO1")->text(), QString("500"));
    QCOMPARE(edit("edtRO2")->text(), QString("20"));
    QCOMPARE(edit("edtRO3")->text(), QString("paid"));
    QCOMPARE(m_window->findChild<QPlainTextEdit *>("memNote")->toPlainText(), QString("first\nsecond"));
    QCOMPARE(m_window->document()->items()->rowCount(), 3);
    QCOMPARE(m_window->document()->items()->cell(2, 1), QString("خودکار"));
    // The row total is recomputed as 3 × 1500 = 4500.
    QCOMPARE(m_window->document()->items()->cell(0, 4), QString("4500"));
    // The footer of column 0 shows the row count: 3 here and 1 after New.
    QCOMPARE(m_window->document()->items()->footer(0), QString("3"));
    QCOMPARE(m_window->findChild<QLabel *>("lblSamAll")->text(), QString("5,520"));
    // The title contains the full path as given, not the display form used in the caption.
    QCOMPARE(m_window->windowTitle(), "تولوکس  - " + path);
    QCOMPARE(m_window->document()->currentFile(), path);
    QVERIFY(!m_window->document()->isModified());
}

void TestInvoiceFiles::openFromTheRecentList()
{
    fillInvoice();
    const QString first = m_folder.filePath("first.KVT");
    const QString second = m_folder.filePath("second.KVT");
    m_messages.saveAnswers = {first, second};
    // SaveTolvex(true) asks for a name every time, so these two calls use the two queued paths in
    // turn.
    QVERIFY(m_window->SaveTolvex(true));
    edit("edtCustName")->setText("Ali");
    QVERIFY(m_window->SaveTolvex(true));
    // The most recent file comes first.
    QCOMPARE(m_window->ribbon()->applicationMenu()->recentItems(), (QStringList{second, first}));

    RibbonAppMenu *menu = m_window->ribbon()->applicationMenu();
    m_window->ribbon()->showApplicationMenu();
    QListWidget *list = menu->recentList();
    // The list item shows the path in display form in its tooltip.
    QCOMPARE(list->item(1)->toolTip(), PersianText::displayPath(first));
    // Clicking the second entry opens the older file, closes the menu and moves that file to the
    // front of the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QVERIFY(!menu->isVisible());
    QCOMPARE(edit("edtCustName")->text(), QString("Sara"));
    QCOMPARE(m_window->document()->currentFile(), first);
    QCOMPARE(menu->recentItems(), (QStringList{first, second}));
}

void TestInvoiceFiles::openOfAMissingRecentFile()
{
    edit("edtNumber")->setText("41");
    m_messages.saveAnswers.append(m_folder.filePath("gone.KVT"));
    QVERIFY(m_window->SaveTolvex(false));
    QFile::remove(m_folder.filePath("gone.KVT"));
    edit("edtCustName")->setText("Kept");
    // Clears the modified flag so that opening asks no question.
    m_window->document()->setModified(false);
    // Calls the recent-item handler directly with a path that no longer exists.
    m_window->rbn1RecentItemClick(m_folder.filePath("gone.KVT"));
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().startsWith(kOpenFailure + "\n"),
             qPrintable(m_messages.errors.first()));
    QVERIFY(m_messages.errors.first().contains("gone.KVT"));
    // As New left it: one empty row, the next number, the other fields unchanged.
    QCOMPARE(m_window->document()->items()->rowCount(), 1);
    // The failed open left the window as New does: one row, the number raised from 41 to 42, and
    // the customer field kept.
    QCOMPARE(edit("edtNumber")->text(), QString("42"));
    QCOMPARE(edit("edtCustName")->text(), QString("Kept"));
    QVERIFY(m_window->document()->currentFile().isEmpty());
    // The entry stays in the list.
    QCOMPARE(m_window->recentFiles(), QStringList{m_folder.filePath("gone.KVT")});
}

// Where each separator of the path shown in text is drawn when the text is laid out right to
// left: for a path that reads left to right, further along the path is further right.
QList<double> separatorPositions(const QString &text)
{
    // Laid out with the application font, as the widgets show text.
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A very wide line keeps the whole text on one line, so the x positions can be compared.
    line.setLineWidth(100000);
    layout.endLayout();
    QList<double> positions;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '/')
            continue;
        // One character's glyph run. A separator with no glyph adds no position, which the size
        // check in pathsReadLeftToRight then catches.
        const QList<QGlyphRun> runs = line.glyphRuns(int(i), 1);
        if (!runs.isEmpty())
            positions.append(runs.first().boundingRect().left());
    }
    return positions;
}

void TestInvoiceFiles::pathsReadLeftToRight_data()
{
    QTest::addColumn<QString>("folder"); // under the test's folder
    QTest::newRow("latin") << "invoices";
    // Persian folder names put right-to-left text between the separators.
    QTest::newRow("persian folders") << "سارا/فاکتورهای ۱۴۰۳";
}

void TestInvoiceFiles::pathsReadLeftToRight()
{
    QFETCH(QString, folder);
    QVERIFY(QDir(m_folder.path()).mkpath(folder));
    const QString saved = QDir(m_folder.filePath(folder)).filePath("a.KVT");
    // The subfolder is never created, so saving here fails and puts this path into an error text.
    const QString missing = QDir(m_folder.filePath(folder)).filePath("نیست/b.KVT");
    m_messages.saveAnswers = {saved, missing};
    QVERIFY(m_window->SaveTolvex(true));
    // The second save fails. The recent list holds only the first file, which is item 0.
    QVERIFY(!m_window->SaveTolvex(true));
    QCOMPARE(m_messages.errors.size(), 1);
    const QString shownInList = m_window->ribbon()->applicationMenu()->recentList()->item(0)->text();
    for (const auto &[text, path] :
         {std::pair{shownInList, saved}, std::pair{m_messages.errors.first(), missing}}) {
        QVERIFY(text.contains(QFileInfo(path).fileName()));
        const QList<double> positions = separatorPositions(text);
        // At least two separators are needed for the order check to mean anything.
        QVERIFY(positions.size() >= 2);
        // The positions must rise strictly from left to right, with no two equal.
        QVERIFY2(std::is_sorted(positions.begin(), positions.end()) &&
                     std::adjacent_find(positions.begin(), positions.end()) == positions.end(),
                 qPrintable(text));
    }
}

void TestInvoiceFiles::openQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("savedFirst");
    QTest::newRow("yes saves first") << int(UserMessages::Answer::Yes) << true;
    QTest::newRow("no") << int(UserMessages::Answer::No) << false;
    // Cancel does not stop the open here, though it keeps the invoice when asked by New.
    QTest::newRow("cancel goes on like no") << int(UserMessages::Answer::Cancel) << false;
}

void TestInvoiceFiles::openQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, savedFirst);
    fillInvoice();
    const QString other = m_folder.filePath("other.KVT");
    const QString current = m_folder.filePath("current.KVT");
    m_messages.saveAnswers = {other, current};
    // Two saves with dialogs leave "current.KVT" as the current file, holding the second name.
    QVERIFY(m_window->SaveTolvex(true));
    edit("edtCustName")->setText("Reza");
    QVERIFY(m_window->SaveTolvex(true));
    edit("edtCustName")->setText("Unsaved");
    QVERIFY(m_window->document()->isModified());

    m_messages.answer = UserMessages::Answer(answer);
    // Opening the other file with unsaved changes asks once, and every answer goes on to open that
    // file.
    m_window->OpenTolvex(other);
    QCOMPARE(m_messages.questions, QStringList{kOpenQuestion});
    QCOMPARE(edit("edtCustName")->text(), QString("Sara"));
    QCOMPARE(m_window->document()->currentFile(), other);
    InvoiceContent content;
    int records = 0;
    QString error;
    QVERIFY(InvoiceFile::loadFromFile(current, content, &records, &error));
    // Only Yes wrote the unsaved name into the current file before opening the other one.
    QCOMPARE(content.customerName, savedFirst ? QString("Unsaved") : QString("Reza"));
}

void TestInvoiceFiles::openDialogCancelledOrMissing()
{
    edit("edtCustName")->setText("Stays");
    // Clears the modified flag so that Open asks no question.
    m_window->document()->setModified(false);
    m_window->action("acOpen")->trigger(); // cancelled
    m_messages.openAnswers.append(m_folder.filePath("missing.KVT"));
    // A path from the open dialog that does not exist opens nothing and gives no error. A missing
    // recent file, by contrast, reports one.
    m_window->action("acOpen")->trigger();
    QCOMPARE(edit("edtCustName")->text(), QString("Stays"));
    QVERIFY(m_messages.errors.isEmpty());
}

void TestInvoiceFiles::newStartsTheNextInvoice()
{
    fillInvoice();
    m_messages.saveAnswers.append(m_folder.filePath("n.KVT"));
    QVERIFY(m_window->SaveTolvex(false));
    m_window->action("acNew")->trigger();
    // New raises the invoice number by one, from 57 to 58.
    QCOMPARE(edit("edtNumber")->text(), QString("58"));
    QCOMPARE(m_window->document()->items()->rowCount(), 1);
    // The three fields reset to 0, 0 and "-".
    QCOMPARE(edit("edtRO1")->text(), QString("0"));
    QCOMPARE(edit("edtRO2")->text(), QString("0"));
    QCOMPARE(edit("edtRO3")->text(), QString("-"));
    // The customer and the note carry over into the new invoice.
    QCOMPARE(edit("edtCustName")->text(), QString("Sara"));
    QCOMPARE(m_window->findChild<QPlainTextEdit *>("memNote")->toPlainText(), QString("first\nsecond"));
    QCOMPARE(m_window->findChild<QLabel *>("lblSamAll")->text(), QString("0"));
    QCOMPARE(m_window->document()->items()->footer(0), QString("1"));
    QVERIFY(m_window->document()->currentFile().isEmpty());
    QVERIFY(!m_window->document()->isModified());
}

void TestInvoiceFiles::newQuestion_data()
{
    QTest::addColumn<int>("answer");
    // No queued answer means the save dialog is cancelled.
    QTest::addColumn<QString>("saveAs"); // the name given to the save dialog; empty: cancelled
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("started");
    QTest::newRow("yes saves, then starts anew")
        << int(UserMessages::Answer::Yes) << "rows.KVT" << true << true;
    // Choosing Yes and then cancelling the save dialog stops New as well.
    QTest::newRow("yes with the save cancelled keeps everything")
        << int(UserMessages::Answer::Yes) << "" << false << false;
    QTest::newRow("no lets the rows go") << int(UserMessages::Answer::No) << "rows.KVT" << false << true;
    QTest::newRow("cancel keeps everything")
        << int(UserMessages::Answer::Cancel) << "rows.KVT" << false << false;
}

// Ctrl+N on rows that were typed and not saved asks as Open does.
void TestInvoiceFiles::newQuestion()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, saved);
    QFETCH(bool, started);
    edit("edtNumber")->setText("57");
    // Only the grid typing below marks the invoice as modified.
    m_window->document()->setModified(false);
    InvoiceGrid *grid = m_window->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(0, InvoiceItemsModel::ColDescription)).center());
    // Return moves on from description to quantity to price, giving a total of 3 × 1500 = 4500.
    for (const QString &text : {QString("Pen"), QString("3"), QString("1500")}) {
        TestSupport::typeText(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QVERIFY(m_window->document()->isModified());

    // A separate folder for each data row, so a file saved in one row cannot appear in another.
    QTemporaryDir folder;
    const QString path = folder.filePath("rows.KVT");
    m_messages.answer = UserMessages::Answer(answer);
    if (!saveAs.isEmpty())
        m_messages.saveAnswers.append(folder.filePath(saveAs));
    // Ctrl+N is sent to the grid's editor and still reaches the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_messages.questions, QStringList{kOpenQuestion});

    InvoiceItemsModel *items = m_window->document()->items();
    QCOMPARE(QFileInfo::exists(path), saved);
    if (saved) {
        InvoiceContent content;
        int records = 0;
        QString error;
        QVERIFY(InvoiceFile::loadFromFile(path, content, &records, &error));
        QCOMPARE(content.items.value(0).at(0), QString("Pen"));
        // Index 3 of the loaded content is the total.
        QCOMPARE(content.items.value(0).at(3), QString("4500"));
    }
    if (started) {
        QCOMPARE(items->rowCount(), 1);
        QVERIFY(items->cell(0, InvoiceItemsModel::ColDescription).isEmpty());
        // The number only advances when the new invoice is actually started.
        QCOMPARE(edit("edtNumber")->text(), QString("58"));
        QVERIFY(!m_window->document()->isModified());
    } else {
        QCOMPARE(items->cell(0, InvoiceItemsModel::ColDescription), QString("Pen"));
        QCOMPARE(items->cell(0, InvoiceItemsModel::ColTotal), QString("4500"));
        QCOMPARE(edit("edtNumber")->text(), QString("57"));
        QVERIFY(m_window->document()->isModified());
    }
}

void TestInvoiceFiles::closeQuestionYesSaves()
{
    fillInvoice();
    const QString path = m_folder.filePath("close.KVT");
    m_messages.saveAnswers.append(path);
    // Saving here sets the current file, so saving on close needs no dialog.
    QVERIFY(m_window->SaveTolvex(false));
    edit("edtCustName")->setText("Changed before closing");
    m_messages.answer = UserMessages::Answer::Yes;
    // Yes saves to the current file, and the close goes ahead.
    QVERIFY(m_window->close());
    QCOMPARE(m_messages.questions, QStringList{kCloseQuestion});
    InvoiceContent content;
    int records = 0;
    QString error;
    QVERIFY(InvoiceFile::loadFromFile(path, content, &records, &error));
    QCOMPARE(content.customerName, QString("Changed before closing"));
}

void TestInvoiceFiles::commandLineOpensTheFile()
{
    fillInvoice();
    const QString path = m_folder.filePath("cli.KVT");
    m_messages.saveAnswers.append(path);
    QVERIFY(m_window->SaveTolvex(false));
    // The first file in the options is opened while the window is being built.
    TfrmTolvexMain started(&m_messages, TestSupport::options({path}, false, m_settings));
    QCOMPARE(started.findChild<QLineEdit *>("edtCustName")->text(), QString("Sara"));
    QCOMPARE(started.document()->items()->rowCount(), 3);
    QCOMPARE(started.windowTitle(), "تولوکس  - " + path);
    QVERIFY(!started.document()->isModified());

    TfrmTolvexMain missing(&m_messages,
                           TestSupport::options({m_folder.filePath("none.KVT")}, false, m_settings));
    // The error is recorded during construction, and the window keeps one empty row.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().startsWith(kOpenFailure + "\n"),
             qPrintable(m_messages.errors.first()));
    QCOMPARE(missing.document()->items()->rowCount(), 1);
}

void TestInvoiceFiles::logoPicker()
{
    // The picture dialog returns this path once.
    m_messages.pictureAnswers.append("/home/sara/logo.png");
    m_window->action("txtimgArmLeftButton")->trigger();
    QCOMPARE(m_messages.dialogs,
             QStringList{"تصویر جدیدی برای لوگو انتخاب کنید|تصاویر(bmp,jpg,png)|*.bmp;*.png;*.jpg"});
    QCOMPARE(edit("txtimgArm")->text(), QString("/home/sara/logo.png"));
    // Choosing a logo does not mark the invoice as modified.
    QVERIFY(!m_window->document()->isModified());
    m_window->action("txtimgArmLeftButton")->trigger(); // cancelled
    QCOMPARE(edit("txtimgArm")->text(), QString("/home/sara/logo.png"));
}

QTEST_MAIN(TestInvoiceFiles)
#include "tst_invoicefiles.moc"
