/*
 * Drives the real main window through its actions, widgets and keystrokes to check the report's
 * variables, the preview page, zoom, search, printing, the exports, and the command-line export
 * run as a separate process. Each test gets a fresh window from init, and the window reports
 * dialogs, errors and informations to a shared RecordingMessages object, which also supplies
 * queued save-dialog answers. Most tests call fill first, which loads item rows and header fields
 * and then runs CalcAll, so variables and previews see computed totals. Several tests extract the
 * text of PDFs written by the window and by the binary and compare them word by word, giving the
 * child process its own configuration folder.
 */
#include "app/TfrmTolvexMain.h"
#include "calendar/SolarCalendar.h"
#include "core/PersianText.h"
#include "invoice/InvoiceFile.h"
#include "report/ReportPreview.h"
#include "report/Zoom.h"
#include "services/InvoiceSettings.h"
#include "support/KeyTyping.h"
#include "support/MainWindowOptions.h"
#include "support/PrintDialog.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/Ribbon.h"

#include <memory>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

// The preview page, the report's variables and the exports through the real window.
class TestReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all test functions; setup shared by the whole run is left to
    // TestSupport::prepare.
    void initTestCase();
    // Called before each test function, so every test starts with a new window and empty message
    // records.
    void init();
    // Called after each test function, including one that failed, to destroy that test's window.
    void cleanup();

    void variables_data();
    void variables();
    void notesVariable();
    void previewAndReturn();
    // Checks the A5 template's width, a label's position after margins are set, and that a missing
    // logo file prints no image.
    void previewFollowsPageSizeAndMargins();
    void previewReadsTheSettingsAsTheExportDoes();
    void zoomCommands();
    void zoomListErrors();
    void zoomListTakesWhatIsTyped_data();
    void zoomListTakesWhatIsTyped();
    void findInThePages();
    void findFoldsLetterForms_data();
    void findFoldsLetterForms();
    void findFromTheEditPage_data();
    void findFromTheEditPage();
    // The customer is changed after a preview, so the printed PDF shows whether stale prepared
    // pages were reused.
    void printFromTheEditPagePrintsTheInvoiceAsItIs();
    void pdfExportReturnsToEditing();
    void everyExportReturnsToEditing_data();
    void everyExportReturnsToEditing();
    void headlessExportMatchesTheWindow();
    void headlessExport_data();
    void headlessExport();
    void persianFormsOnPaper_data();
    void persianFormsOnPaper();
    void printDialogKeepsThePaper_data();
    void printDialogKeepsThePaper();

private:
    // Finds a line edit by object name anywhere under the window; findChild returns nullptr when
    // no child has that name.
    QLineEdit *edit(const char *name) { return m_window->findChild<QLineEdit *>(name); }
    void fill(int rows);
    // Opens the search with Ctrl+F, types text and presses Enter; the dialog stays open.
    QDialog *searchFor(const QString &text);
    // Whether the highlighted hit shows in the preview's viewport.
    bool hitIsInView() const;

    // The window keeps a pointer to this object; because it is declared before m_window, it is
    // destroyed after the window.
    RecordingMessages m_messages;
    // Held by unique_ptr so cleanup can destroy the window at a chosen point, after its document
    // is marked unmodified.
    std::unique_ptr<TfrmTolvexMain> m_window;
    // One scratch folder for the test object's whole life, so files written by earlier test
    // functions may still be in it.
    QTemporaryDir m_folder;
};

void TestReport::initTestCase()
{
    TestSupport::prepare();
}

void TestReport::init()
{
    // Assigning a fresh object clears counts such as errors.size() before the new window is given
    // its address.
    m_messages = RecordingMessages();
    m_window = std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options());
    // A fixed US English locale groups digits with commas, which expected values such as 1,500 and
    // 4,500 depend on.
    m_window->setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_window->show();
    // Shortcuts such as Ctrl+F reach the window only when it is active, so init fails the test if
    // activation never comes.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestReport::cleanup()
{
    // The document is marked unmodified before the window is destroyed, so the test's edits are
    // not pending when it goes.
    m_window->document()->setModified(false);
    m_window.reset();
}

// Each of the rows gets quantity 2, price 1500 and an empty total cell, so the total is the
// window's to compute; with 60 rows the preview has two pages, as previewAndReturn checks.
void TestReport::fill(int rows)
{
    QList<InvoiceItem> items(rows);
    for (int i = 0; i < rows; ++i)
        items[i].cells = {QString("Item %1").arg(i + 1), "2", "1500", "", ""};
    m_window->document()->items()->setItems(items);
    edit("edtNumber")->setText("57");
    edit("edtCustName")->setText("Sara");
    // CalcAll runs after the rows, number and customer are set, so totals and the amount in words
    // derive from the final data.
    m_window->CalcAll();
}

QDialog *TestReport::searchFor(const QString &text)
{
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    auto *dialog = m_window->findChild<QDialog *>("findDialog");
    // A missing or hidden dialog gives nullptr, which callers check with QVERIFY before using the
    // result.
    if (!dialog || !dialog->isVisible())
        return nullptr;
    auto *field = dialog->findChild<QLineEdit *>("findText");
    // Ctrl+A selects any text left from an earlier search, so the typed text replaces it instead
    // of being appended.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    TestSupport::typeText(field, text);
    // Return submits the search while the dialog stays open for a later search.
    QTest::keyClick(field, Qt::Key_Return);
    return dialog;
}

// The highlighted rectangle is taken in millimetres: 96 / 25.4 pixels per millimetre times the
// zoom gives pixels, so at zoom 1.0 a centre 100 mm from the page's left edge lies about 378
// pixels right of pageRect's left.
bool TestReport::hitIsInView() const
{
    Report::ReportPreview *preview = m_window->preview();
    const QRect page = preview->pageRect(preview->highlightedPage());
    const double scale = 96.0 / 25.4 * preview->zoom();
    const QPoint centre(int(page.left() + preview->highlighted().center().x() * scale),
                        int(page.top() + preview->highlighted().center().y() * scale));
    // pageRect is treated as content coordinates; subtracting both scroll bar values gives the
    // point inside the viewport.
    const QPoint inView =
        centre - QPoint(preview->horizontalScrollBar()->value(), preview->verticalScrollBar()->value());
    // A hidden preview never counts as showing the hit, even when the computed point falls inside
    // the viewport rectangle.
    return preview->isVisible() && preview->viewport()->rect().contains(inView);
}

// Variable names follow the row cells shifted by one: C0 is the row number, C1 the description, C3
// the price, C4 the row total; S names read the footer sums and R names summary fields.
void TestReport::variables_data()
{
    QTest::addColumn<QStringList>("row"); // description, quantity, price, total, remarks
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    const QStringList plain{"Pen", "3", "1500", "", "blue"};
    QTest::newRow("row number") << plain << "C0"
                                << "1";
    QTest::newRow("price grouped") << plain << "C3"
                                   << "1,500";
    // The plain row's total is 3 × 1500 = 4500, grouped by the US locale as 4,500.
    QTest::newRow("row total grouped") << plain << "C4"
                                       << "4,500";
    QTest::newRow("digits-only description grouped") << QStringList{"12345", "", "", "", ""} << "C1"
                                                     << "12,345";
    QTest::newRow("leading zeros dropped") << QStringList{"007", "", "", "", ""} << "C1"
                                           << "7";
    // 3000000000 is beyond the signed 32-bit range and comes back as typed, while 2147483647 in
    // the next row is still grouped.
    QTest::newRow("beyond 32 bits as typed") << QStringList{"", "", "", "3000000000", ""} << "C4"
                                             << "3000000000";
    QTest::newRow("largest 32-bit grouped") << QStringList{"", "", "", "2147483647", ""} << "C4"
                                            << "2,147,483,647";
    // A fraction is not grouped or rounded; it is returned exactly as entered.
    QTest::newRow("fraction as typed") << QStringList{"", "", "", "10.5", ""} << "C4"
                                       << "10.5";
    QTest::newRow("total quantity") << plain << "S2"
                                    << "3";
    QTest::newRow("sum of totals") << plain << "S4"
                                   << "4,500";
    QTest::newRow("footer label") << plain << "S1"
                                  << "مجموع";
    // Nothing sets the discount or status, so these rows check the defaults a new invoice gives.
    QTest::newRow("discount of 0") << plain << "R1"
                                   << "0";
    QTest::newRow("status -") << plain << "R3"
                              << "-";
    // With no discount or costs the final amount equals the single row's total.
    QTest::newRow("final amount") << plain << "MN"
                                  << "4,500";
    QTest::newRow("invoice number") << plain << "edtNumber"
                                    << "57";
    QTest::newRow("customer") << plain << "edtCustName"
                              << "Sara";
    // The extra characters after C3 are ignored, so C3xyz resolves as C3 does.
    QTest::newRow("only the first two characters count") << plain << "C3xyz"
                                                         << "1,500";
}

// Builds its one row directly instead of through fill, so each case controls every cell.
void TestReport::variables()
{
    QFETCH(QStringList, row);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QList<InvoiceItem> items(1);
    items[0].cells = {row[0], row[1], row[2], row[3], row[4]};
    m_window->document()->items()->setItems(items);
    edit("edtNumber")->setText("57");
    edit("edtCustName")->setText("Sara");
    m_window->CalcAll();
    QCOMPARE(m_window->Report1GetValue(variable, 0).value_or("<none>"), value);
}

void TestReport::notesVariable()
{
    fill(1);
    // The amount in words as the window shows it, on paper in the letters the setting chooses.
    QString words = m_window->findChild<QLabel *>("lblSamAllStr")->text();
    // The expected words are converted as the report converts them, so the check holds whichever
    // default the settings give for Persian letters.
    if (m_window->action("actPersianLetters")->isChecked())
        words = PersianText::withPersianLetters(words);
    // Row -1 asks for a variable outside the rows; with empty notes the value is still the words
    // followed by CRLF.
    QCOMPARE(*m_window->Report1GetValue("memNote", -1), words + "\r\n");
    m_window->findChild<QPlainTextEdit *>("memNote")->setPlainText("first\nsecond");
    // Each line of the notes follows the words, every line ending in CRLF: words, first, second.
    QCOMPARE(*m_window->Report1GetValue("memNote", -1), words + "\r\nfirst\r\nsecond\r\n");
    // The date field defaults to today in the solar calendar.
    QCOMPARE(*m_window->Report1GetValue("edtDate", -1), SolarCalendar::ToFarsiDate(QDate::currentDate()));
    // The engine's own variables and unknown names are left alone.
    QVERIFY(!m_window->Report1GetValue("Page", -1));
    QVERIFY(!m_window->Report1GetValue("TotalPages#", -1));
    // Cx has no column number after the C, so it gives no value even with a row index.
    QVERIFY(!m_window->Report1GetValue("Cx", 0));
    QVERIFY(!m_window->Report1GetValue("edtNoSuchField", -1));
}

void TestReport::previewAndReturn()
{
    fill(60);
    auto *notebook = m_window->findChild<QStackedWidget *>("Notebook1");
    QAction *preview = m_window->action("acPreview");
    // Triggering the preview switches the stacked widget to page 1 and the ribbon to page 3, and
    // disables the preview action while it is shown.
    preview->trigger();
    QCOMPARE(notebook->currentIndex(), 1);
    QCOMPARE(m_window->ribbon()->currentPage(), 3);
    QVERIFY(!preview->isEnabled());
    QCOMPARE(m_window->preview()->pageCount(), 2);
    // The status panel counts pages from 1, as showPage(2) does, while highlightedPage in the
    // search tests counts from 0.
    QCOMPARE(m_window->statusPanel(0)->text(), QString("صفحه 1 از 2"));
    m_window->preview()->showPage(2);
    QCOMPARE(m_window->statusPanel(0)->text(), QString("صفحه 2 از 2"));

    m_window->action("acExitPreview")->trigger();
    QCOMPARE(notebook->currentIndex(), 0);
    QCOMPARE(m_window->ribbon()->currentPage(), 0);
    QVERIFY(preview->isEnabled());
    // Leaving the preview clears the page text from the status panel.
    QVERIFY(m_window->statusPanel(0)->text().isEmpty());
    // The prepared pages stay for print and search.
    QCOMPARE(m_window->preview()->pageCount(), 2);
}

void TestReport::previewFollowsPageSizeAndMargins()
{
    fill(3);
    // Top margin 15 and left margin 0 are set, plus a logo path to a file that does not exist.
    m_window->findChild<QSpinBox *>("spnTop")->setValue(15);
    m_window->findChild<QSpinBox *>("spnLeft")->setValue(0);
    edit("txtimgArm")->setText(m_folder.filePath("missing.png"));
    m_window->action("actPageA5")->trigger();
    m_window->action("acPreview")->trigger();
    const Report::Prepared &a5 = m_window->preview()->report();
    QCOMPARE(a5.templateName, QString("ReportA5"));
    QCOMPARE(a5.pageWidth, 145.0);
    // The A5 page has no pictures at all, while the A4 page below still has a picture whose image
    // is null.
    QVERIFY(a5.pages.first().pictures.isEmpty());
    bool found = false;
    for (const Report::TextItem &item : a5.pages.first().texts) {
        if (item.text() == "شماره :") {
            // The number label's position is compared after the margins set above, so a change in
            // how margins apply moves it.
            QCOMPARE(item.rect.topLeft(), QPointF(120, 15.5));
            found = true;
        }
    }
    QVERIFY(found);
    m_window->action("acExitPreview")->trigger();
    m_window->action("actPageA4")->trigger();
    m_window->action("acPreview")->trigger();
    const Report::Prepared &a4 = m_window->preview()->report();
    QCOMPARE(a4.templateName, QString("Report1"));
    // A logo path to a missing file prints no logo.
    QVERIFY(a4.pages.first().pictures.first().image.isNull());
}

// The window's choices come from its controls, the export's from the saved defaults: saved,
// each control gives the same pages as the saved file does.
void TestReport::previewReadsTheSettingsAsTheExportDoes()
{
    fill(40);
    // A different value for each margin, so any margin read from the wrong place changes the
    // layout.
    const std::pair<const char *, int> margins[] = {
        {"spnTop", 11}, {"spnBotton", 23}, {"spnLeft", 7}, {"spnRight", 3}};
    for (const auto &[name, value] : margins)
        m_window->findChild<QSpinBox *>(name)->setValue(value);
    m_window->action("actPersianDigits")->setChecked(true);
    m_window->action("actPageTotals")->setChecked(true);
    m_window->action("actPersianLetters")->setChecked(false);
    // actSetDefault writes the current controls to the settings file that readFile reads back
    // below.
    m_window->action("actSetDefault")->trigger();
    m_window->action("acPreview")->trigger();
    // Copied, not referenced, so later use of the preview cannot change what is compared.
    const Report::Prepared shown = m_window->preview()->report();
    QVERIFY(shown.pages.size() > 1);

    // Builds the choices from the saved file and the document's logo path, as the command-line
    // export does, without any window control.
    const Report::Prepared saved = InvoicePrinting::prepare(
        *m_window->document(),
        InvoiceSettings::printChoices(InvoiceSettings::readFile(m_window->settingsPath()), true,
                                      m_window->document()->text(InvoiceDocument::Field::LogoPath)));
    QCOMPARE(saved.pages.size(), shown.pages.size());
    // Pages and their text items are compared in order, each item by text and rectangle, so a
    // changed order fails too.
    for (qsizetype page = 0; page < shown.pages.size(); ++page) {
        const QList<Report::TextItem> &texts = shown.pages.at(page).texts;
        QCOMPARE(saved.pages.at(page).texts.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QCOMPARE(saved.pages.at(page).texts.at(i).text(), texts.at(i).text());
            QCOMPARE(saved.pages.at(page).texts.at(i).rect, texts.at(i).rect);
        }
    }
}

void TestReport::zoomCommands()
{
    fill(3);
    m_window->action("acPreview")->trigger();
    auto *list = m_window->findChild<QComboBox *>("cbb1");
    Report::ReportPreview *preview = m_window->preview();
    QCOMPARE(preview->zoom(), 1.0);
    // Five steps from 1.0 reach 1.5, so each step adds 0.1 here; one step out then gives 140 %.
    for (int i = 0; i < 5; ++i)
        m_window->action("acZoomIn")->trigger();
    QCOMPARE(list->currentText(), QString("150 %"));
    QCOMPARE(preview->zoom(), 1.5);
    m_window->action("acZoomOut")->trigger();
    QCOMPARE(list->currentText(), QString("140 %"));

    // Index 4 of the list is the 120 % entry, and choosing it sets the zoom directly.
    list->setCurrentIndex(4);
    QCOMPARE(list->currentText(), QString("120 %"));
    QCOMPARE(preview->zoom(), 1.2);

    // Page width: the fitted factor is cut to a whole percent and kept as a factor.
    m_window->action("acSWidth")->trigger();
    QCOMPARE(preview->zoomMode(), Report::ReportPreview::ZoomMode::Factor);
    QCOMPARE(list->currentText(), Zoom::listText(preview->zoom()));
    const double fitted = preview->zoom();
    // Widening the window does not refit, because page width left the mode at Factor.
    m_window->resize(m_window->width() + 200, m_window->height());
    QCOMPARE(preview->zoom(), fitted);
    m_window->action("acSHeight")->trigger();
    // The height fit is expected to be no larger than the width fit taken just before.
    QVERIFY(preview->zoom() <= fitted);
}

void TestReport::zoomListErrors()
{
    fill(1);
    m_window->action("acPreview")->trigger();
    auto *list = m_window->findChild<QComboBox *>("cbb1");
    m_window->preview()->setZoom(2.0);
    // Non-numeric text gives exactly one error and leaves the zoom at 2.0.
    list->setEditText("ab");
    QCOMPARE(m_messages.errors.size(), 1);
    QCOMPARE(m_window->preview()->zoom(), 2.0);
    // A value far above the list sets zoom 1.0, while values below Zoom::Minimum are raised to it
    // in the typed-value test.
    list->setEditText("1000");
    QCOMPARE(m_window->preview()->zoom(), 1.0);
}

// Typed values need not be list items; those below the smallest are raised to Zoom::Minimum.
void TestReport::zoomListTakesWhatIsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("zoom");
    QTest::newRow("30, which no list item is") << "30" << 0.30;
    QTest::newRow("3, below the smallest") << "3" << Zoom::Minimum;
    QTest::newRow("20, below the smallest") << "20" << Zoom::Minimum;
    QTest::newRow("a list item's start") << "250" << 2.5;
    QTest::newRow("a list item") << "75" << 0.75;
}

void TestReport::zoomListTakesWhatIsTyped()
{
    QFETCH(QString, typed);
    QFETCH(double, zoom);
    fill(3);
    m_window->action("acPreview")->trigger();
    auto *list = m_window->findChild<QComboBox *>("cbb1");
    QVERIFY(list->isVisible());
    const int items = list->count();
    // Click, Ctrl+A and typed keys drive the editable list as a user would, so Return commits the
    // whole typed text.
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    QTest::keyClick(list->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(list->lineEdit(), typed);
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    // The text stays as typed even when the zoom itself was raised to Zoom::Minimum.
    QCOMPARE(list->currentText(), typed);
    QCOMPARE(m_window->preview()->zoom(), zoom);
    // An editable QComboBox adds typed text as a new item on Return by default; the count shows
    // the window keeps the list fixed.
    QCOMPARE(list->count(), items);
    QVERIFY(m_messages.errors.isEmpty());
}

void TestReport::findInThePages()
{
    fill(60);
    // Cell (55, 1) holds the search word; with 60 rows that row lands on the second page.
    m_window->document()->items()->setCell(55, 1, "Needle");
    m_window->action("acPreview")->trigger();
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    auto *dialog = m_window->findChild<QDialog *>("findDialog");
    QVERIFY(dialog && dialog->isVisible());
    // Lower-case text finds the capitalised cell, so the search ignores case.
    dialog->findChild<QLineEdit *>("findText")->setText("needle");
    dialog->findChild<QPushButton *>("findNext")->click();
    // highlightedPage counts from 0, so 1 is the second page, matching the status text.
    QCOMPARE(m_window->preview()->highlightedPage(), 1);
    QCOMPARE(m_window->statusPanel(0)->text(), QString("صفحه 2 از 2"));
    // No further match: said, and the next search starts over.
    dialog->findChild<QPushButton *>("findNext")->click();
    // Exactly one information message, not one per failed step.
    QCOMPARE(m_messages.informations.size(), 1);
    dialog->findChild<QPushButton *>("findNext")->click();
    // After the no-match message the search wraps and finds the same hit again.
    QCOMPARE(m_window->preview()->highlightedPage(), 1);
    dialog->close();
}

// Each row stores one letter or digit form in the cell and types another, so the search must match
// across the forms.
void TestReport::findFoldsLetterForms_data()
{
    QTest::addColumn<QString>("cell");  // as the invoice file keeps it
    QTest::addColumn<QString>("typed"); // as a keyboard types it
    QTest::newRow("persian yeh finds arabic yeh") << "تحويل فوري"
                                                  << "فوری";
    QTest::newRow("persian kaf finds arabic kaf") << "كتاب درسي"
                                                  << "کتاب";
    QTest::newRow("arabic letters find persian ones") << "کیف چرمی"
                                                      << "كيف";
    QTest::newRow("persian digits find ascii digits") << "Pen 4711"
                                                      << "۴۷۱۱";
    QTest::newRow("arabic-indic digits find ascii digits") << "Pen 4711"
                                                           << "٤٧١١";
}

void TestReport::findFoldsLetterForms()
{
    QFETCH(QString, cell);
    QFETCH(QString, typed);
    fill(60);
    m_window->document()->items()->setCell(55, 1, cell);
    m_window->action("acPreview")->trigger();
    QDialog *dialog = searchFor(typed);
    QVERIFY(dialog);
    // No information message means the search found a match instead of reporting none.
    QVERIFY2(m_messages.informations.isEmpty(), qPrintable(m_messages.informations.join('\n')));
    Report::ReportPreview *preview = m_window->preview();
    QCOMPARE(preview->highlightedPage(), 1);
    QRectF expected;
    // Printed with the Persian letter forms the settings ask for by default.
    for (const Report::TextItem &item : preview->report().pages.at(1).texts) {
        // The cell is looked up as printed, converted to Persian letters, since the default
        // settings print them.
        if (item.text() == PersianText::withPersianLetters(cell))
            expected = item.rect;
    }
    QVERIFY(!expected.isNull());
    // The highlight marks the words found, inside the text that holds them.
    const QRectF highlighted = preview->highlighted();
    // Every data row types only part of its cell, so a highlight as wide as the whole item fails
    // here.
    QVERIFY2(expected.contains(highlighted) && highlighted.width() < expected.width(),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(highlighted.x())
                            .arg(highlighted.y())
                            .arg(highlighted.width())
                            .arg(highlighted.height())));
    dialog->close();
}

void TestReport::findFromTheEditPage_data()
{
    QTest::addColumn<bool>("previewedBefore"); // and changed since
    QTest::newRow("never previewed") << false;
    QTest::newRow("previewed, then changed on the edit page") << true;
}

void TestReport::findFromTheEditPage()
{
    QFETCH(bool, previewedBefore);
    fill(60);
    auto *notebook = m_window->findChild<QStackedWidget *>("Notebook1");
    // Pages prepared before the change lack the word, so a search over those old pages would find
    // nothing and record an information message.
    if (previewedBefore) {
        m_window->action("acPreview")->trigger();
        m_window->action("acExitPreview")->trigger();
    }
    m_window->document()->items()->setCell(55, 1, "Needle");
    QCOMPARE(notebook->currentIndex(), 0);

    // Searching from the edit page opens the preview by itself, as the stacked widget and ribbon
    // checks show.
    QDialog *dialog = searchFor("needle");
    QVERIFY(dialog);
    QVERIFY(m_messages.informations.isEmpty());
    QCOMPARE(notebook->currentIndex(), 1);
    QCOMPARE(m_window->ribbon()->currentPage(), 3);
    QVERIFY(!m_window->action("acPreview")->isEnabled());
    QCOMPARE(m_window->preview()->highlightedPage(), 1);
    QCOMPARE(m_window->statusPanel(0)->text(), QString("صفحه 2 از 2"));
    // The search scrolls the hit into the viewport, not only onto the right page.
    QVERIFY(hitIsInView());

    // Back to editing with the dialog still open: the next search shows the pages again.
    m_window->action("acExitPreview")->trigger();
    QCOMPARE(notebook->currentIndex(), 0);
    // Return in the field is enough to search again; the hit is still on the second page.
    QTest::keyClick(dialog->findChild<QLineEdit *>("findText"), Qt::Key_Return);
    QCOMPARE(notebook->currentIndex(), 1);
    QCOMPARE(m_window->preview()->highlightedPage(), 1);
    QVERIFY(hitIsInView());
    dialog->close();
}

void TestReport::printFromTheEditPagePrintsTheInvoiceAsItIs()
{
    // The preview prepares pages showing Sara; after the customer becomes Reza, printing must show
    // Reza and no Sara.
    fill(3);
    m_window->action("acPreview")->trigger();
    m_window->action("acExitPreview")->trigger();
    edit("edtCustName")->setText("Reza");
    QTemporaryDir folder;
    // printWithCtrlP gives the written PDF's path; an empty result fails the test.
    const QString printed = TestSupport::printWithCtrlP(m_window.get(), folder.filePath("printed.pdf"));
    QVERIFY(!printed.isEmpty());
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    QProcess extract;
    // With "-" as output, pdftotext writes the text to standard output, read below as UTF-8.
    extract.start("pdftotext", {"-enc", "UTF-8", printed, "-"});
    QVERIFY(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    QVERIFY2(text.contains("Reza"), qPrintable(text));
    QVERIFY(!text.contains("Sara"));
}

void TestReport::pdfExportReturnsToEditing()
{
    fill(3);
    const QString path = m_folder.filePath("invoice.pdf");
    // The queued answer is what the scripted save dialog returns; with the queue empty, as on the
    // next trigger, the dialog counts as cancelled.
    m_messages.saveAnswers.append(path);
    m_window->action("actPDF")->trigger();
    QVERIFY(QFileInfo(path).size() > 1000);
    QCOMPARE(m_window->findChild<QStackedWidget *>("Notebook1")->currentIndex(), 0);
    QVERIFY(m_window->action("acPreview")->isEnabled());
    // The last recorded dialog text ends with the customer, Sara, and the .pdf extension.
    QVERIFY(m_messages.dialogs.last().endsWith("-Sara.pdf"));

    // Cancelled: nothing written, back on the edit page all the same.
    m_window->action("actPDF")->trigger();
    QCOMPARE(m_window->findChild<QStackedWidget *>("Notebook1")->currentIndex(), 0);

    // An unwritable place is said, with the file's name.
    m_messages.saveAnswers.append(m_folder.filePath("no/such/folder/x.pdf"));
    m_window->action("actPDF")->trigger();
    // Exactly one error, and it names the file that could not be written.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_messages.errors.first().contains("x.pdf"));
}

// Image exports number each page, inv.jpg becoming inv.1.jpg and inv.2.jpg for fill's two pages,
// and add the extension when it is missing; HTML writes a page plus a folder. Width 794 is A4's
// 210 mm at 96 dots per inch: 210 / 25.4 × 96 ≈ 793.7, rounded.
void TestReport::everyExportReturnsToEditing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");    // the name given in the save dialog
    QTest::addColumn<QStringList>("files"); // what is written
    QTest::addColumn<int>("width");         // of the first image at 96 dots per inch
    QTest::newRow("HTML") << "actHTML"
                          << "inv" << QStringList{"inv.html", "inv_files"} << 0;
    QTest::newRow("JPG, two pages") << "actJPG"
                                    << "inv.jpg" << QStringList{"inv.1.jpg", "inv.2.jpg"} << 794;
    QTest::newRow("GIF") << "actGIF"
                         << "inv.gif" << QStringList{"inv.1.gif", "inv.2.gif"} << 794;
    QTest::newRow("BMP") << "actBMP"
                         << "inv" << QStringList{"inv.1.bmp", "inv.2.bmp"} << 794;
    QTest::newRow("DOC") << "actDOC"
                         << "inv.rtf" << QStringList{"inv.rtf"} << 0;
}

void TestReport::everyExportReturnsToEditing()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(QStringList, files);
    QFETCH(int, width);
    fill(60);
    QTemporaryDir folder;
    m_messages.saveAnswers.append(folder.filePath(answer));
    // 96 dots per inch makes the image width follow from the page width in millimetres, as the
    // width column expects.
    m_messages.resolution = 96;
    m_window->action(action)->trigger();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), files);
    if (width) {
        QCOMPARE(QImage(folder.filePath(files.first())).width(), width);
        // Image rows also check the last recorded dialog names the first numbered file.
        QVERIFY(m_messages.dialogs.last().contains("inv.1."));
    }
    QCOMPARE(m_window->findChild<QStackedWidget *>("Notebook1")->currentIndex(), 0);
    QVERIFY(m_messages.errors.isEmpty());

    // A cancelled dialog writes nothing and returns all the same.
    m_window->action(action)->trigger();
    // The listing is compared again: the cancelled second trigger adds nothing to the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), files);
    QCOMPARE(m_window->findChild<QStackedWidget *>("Notebook1")->currentIndex(), 0);
}

void TestReport::headlessExportMatchesTheWindow()
{
    const QString input = QFINDTESTDATA("../../examples/sample.KVT");
    QTemporaryDir folder;
    // Unlike init's fixed locale, the window uses the system locale, the same one the child
    // process gets.
    m_window->setNumberLocale(QLocale::system());
    m_window->OpenTolvex(input);
    QString error;
    QVERIFY(m_window->prepareReport());
    QVERIFY(m_window->exportPdf(folder.filePath("window.pdf"), &error));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY the child has no X display to open, so the export must work without a
    // window.
    environment.remove("DISPLAY");
    // XDG_CONFIG_HOME inside the temporary folder gives the child its own settings location, apart
    // from the user's.
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    process.setProcessEnvironment(environment);
    process.start(TOLVEX_BINARY, {"--export", "pdf", input, folder.filePath("batch.pdf")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    // Comparing whitespace-split words ignores where each PDF broke lines or spaced text.
    auto text = [](const QString &pdf) {
        QProcess extract;
        extract.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        extract.waitForFinished(30000);
        return QString::fromUtf8(extract.readAllStandardOutput())
            .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    };
    const QStringList fromWindow = text(folder.filePath("window.pdf"));
    // More than 40 words guards against two empty extractions comparing equal.
    QVERIFY(fromWindow.size() > 40);
    const QStringList fromBatch = text(folder.filePath("batch.pdf"));
    QCOMPARE(fromBatch, fromWindow);
}

void TestReport::headlessExport_data()
{
    // Exit code 0 is success, 1 a missing input or unwritable output, 2 an unknown format or page
    // size; page sizes are in points as pdfinfo reports them.
    QTest::addColumn<QStringList>("arguments"); // IN and OUT stand for the files
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("A4") << QStringList{"--export", "pdf", "IN", "OUT"} << 0 << "595 x 842";
    QTest::newRow("A5") << QStringList{"--export", "pdf", "--page", "A5", "IN", "OUT"} << 0 << "411 x 595";
    QTest::newRow("HTML") << QStringList{"--export", "html", "IN", "OUT"} << 0 << "";
    QTest::newRow("JPG") << QStringList{"--export", "jpg", "IN", "OUT"} << 0 << "";
    QTest::newRow("GIF, A5") << QStringList{"--export", "gif", "--page", "A5", "IN", "OUT"} << 0 << "";
    QTest::newRow("BMP") << QStringList{"--export", "bmp", "IN", "OUT"} << 0 << "";
    QTest::newRow("RTF") << QStringList{"--export", "rtf", "IN", "OUT"} << 0 << "";
    QTest::newRow("missing invoice") << QStringList{"--export", "pdf", "MISSING", "OUT"} << 1 << "";
    QTest::newRow("unwritable output") << QStringList{"--export", "pdf", "IN", "BLOCKED"} << 1 << "";
    QTest::newRow("unknown format") << QStringList{"--export", "xls", "IN", "OUT"} << 2 << "";
    QTest::newRow("bad page size") << QStringList{"--export", "pdf", "--page", "A3", "IN", "OUT"} << 2 << "";
}

void TestReport::headlessExport()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, pageSize);
    const QString input = QFINDTESTDATA("../../examples/sample.KVT");
    QVERIFY(!input.isEmpty());
    QTemporaryDir folder;
    const QString output = folder.filePath("out.pdf");
    // The placeholders become real paths; MISSING names a file never created and BLOCKED a folder
    // that does not exist.
    for (QString &argument : arguments) {
        if (argument == "IN")
            argument = input;
        else if (argument == "OUT")
            argument = output;
        else if (argument == "MISSING")
            argument = folder.filePath("missing.KVT");
        else if (argument == "BLOCKED")
            argument = folder.filePath("none/out.pdf");
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All display variables and any forced platform are removed, so the child must pick its
    // platform itself.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    process.setProcessEnvironment(environment);
    process.start(TOLVEX_BINARY, arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), exitCode);
    // Nothing is written to the settings.
    QVERIFY(!QFile::exists(folder.filePath("config/Quarnel/Tolvex2/options.ini")));
    if (exitCode != 0) {
        // On failure the error must carry the program's prefix and no output file may be left
        // behind.
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(error.contains("tolvex: "), qPrintable(error));
        QVERIFY(!QFile::exists(output));
        return;
    }
    QVERIFY(QFileInfo(output).size() > 1000);
    // Only the PDF rows carry a page size; the others stop after the size check.
    if (pageSize.isEmpty())
        return;
    QProcess info;
    info.start("pdfinfo", {output});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo pads its field names with spaces, and the sample invoice fits on one page.
    QVERIFY2(text.contains("Pages:           1"), qPrintable(text));
    QVERIFY2(text.contains("Page size:       " + pageSize), qPrintable(text));
}

void TestReport::persianFormsOnPaper_data()
{
    QTest::addColumn<bool>("letters");      // "ی و ک فارسی"
    QTest::addColumn<bool>("digits");       // «ارقام فارسی»
    // Checks are substring matches within words, so a short entry such as a single digit passes
    // when any word contains it.
    QTest::addColumn<QStringList>("shown"); // words of the PDF, from the window and from --export
    QTest::addColumn<QStringList>("notShown");
    // The file holds "مركزي" and "كتاب فوري" with the code page's Arabic yeh and kaf; the amount
    // in words is the program's, in the same forms; the address has a number among its words.
    QTest::newRow("as installed") << true << false << QStringList{"مرکزی", "کتاب",       "فوری", "57",
                                                                  "1,500", "1405/09/21", "یک",   "12"}
                                  << QStringList{"مركزي", "كتاب", "فوري", "۵۷", "يك", "۱۲"};
    QTest::newRow("both") << true << true
                          << QStringList{"مرکزی", "کتاب", "۵۷", "۱٬۵۰۰", "۳", "۱۴۰۵/۰۹/۲۱", "۱", "یک", "۱۲"}
                          << QStringList{"مركزي", "57", "1,500", "1405/09/21", "يك", "12"};
    QTest::newRow("neither") << false << false
                             << QStringList{"مركزي", "كتاب", "فوري", "57", "1,500", "يك", "12"}
                             << QStringList{"مرکزی", "کتاب", "۵۷", "یک"};
}

void TestReport::persianFormsOnPaper()
{
    QFETCH(bool, letters);
    QFETCH(bool, digits);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    QTemporaryDir folder;
    InvoiceContent content;
    content.customerName = "فروشگاه مركزي";
    content.address = "تهران پلاک 12";
    content.number = "57";
    content.date = "1405/09/21";
    content.discount = "0";
    content.costs = "0";
    content.status = "-";
    content.items.append({"كتاب فوري", "3", "500", "", ""});
    const QString input = folder.filePath("invoice.KVT");
    QString error;
    QVERIFY(InvoiceFile::saveToFile(input, content, &error));
    // The stored bytes prove at the end that opening, exporting and saving defaults never rewrote
    // the invoice file.
    const QByteArray stored = [&] {
        QFile file(input);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    // The window: the two settings as a user sets them, then the invoice opened and exported.
    if (m_window->action("actPersianLetters")->isChecked() != letters)
        m_window->action("actPersianLetters")->trigger();
    if (m_window->action("actPersianDigits")->isChecked() != digits)
        m_window->action("actPersianDigits")->trigger();
    m_window->OpenTolvex(input);
    // Persian letters change the customer field on screen, while the number keeps ASCII digits.
    QCOMPARE(edit("edtCustName")->text(), letters ? QString("فروشگاه مرکزی") : QString("فروشگاه مركزي"));
    QCOMPARE(edit("edtNumber")->text(), QString("57")); // the screens keep their digits
    QVERIFY(m_window->prepareReport());
    QVERIFY(m_window->exportPdf(folder.filePath("window.pdf"), &error));
    // Made the defaults, the same settings reach the command-line export.
    m_window->action("actSetDefault")->trigger();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    process.setProcessEnvironment(environment);
    // The defaults just saved are copied to the settings path the child reads, so the batch export
    // uses the same choices.
    QVERIFY(QDir().mkpath(folder.filePath("config/Quarnel/Tolvex2")));
    QVERIFY(QFile::copy(m_window->settingsPath(), folder.filePath("config/Quarnel/Tolvex2/options.ini")));
    process.start(TOLVEX_BINARY, {"--export", "pdf", input, folder.filePath("batch.pdf")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    for (const QString &pdf : {QString("window.pdf"), QString("batch.pdf")}) {
        QProcess extract;
        extract.start("pdftotext", {"-enc", "UTF-8", folder.filePath(pdf), "-"});
        QVERIFY(extract.waitForFinished(30000));
        QString text =
            QString::fromUtf8(extract.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        text.remove(QRegularExpression("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
        const QStringList words = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        const auto has = [&words](const QString &word) {
            return std::any_of(words.begin(), words.end(),
                               [&](const QString &piece) { return piece.contains(word); });
        };
        for (const QString &word : shown)
            QVERIFY2(has(word), qPrintable(pdf + ": " + word + " in " + words.join(' ')));
        for (const QString &word : notShown)
            QVERIFY2(!has(word), qPrintable(pdf + ": " + word + " in " + words.join(' ')));
    }
    // The file is as it was.
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The invoice file still holds exactly the bytes it was saved with.
    QCOMPARE(file.readAll(), stored);
}

void TestReport::printDialogKeepsThePaper_data()
{
    QTest::addColumn<QString>("page");
    // The paper text includes the size name pdfinfo appends to the points.
    QTest::addColumn<QString>("paper"); // as pdfinfo gives it
    QTest::newRow("A4") << "actPageA4"
                        << "595 x 842 pts (A4)";
    QTest::newRow("A5") << "actPageA5"
                        << "420 x 595 pts (A5)";
}

void TestReport::printDialogKeepsThePaper()
{
    QFETCH(QString, page);
    QFETCH(QString, paper);
    fill(3);
    m_window->action(page)->trigger();
    m_window->action("acPreview")->trigger();
    QTemporaryDir folder;
    // Printing starts from the preview here, so the print dialog must keep the page size chosen
    // before it.
    const QString printed = TestSupport::printWithCtrlP(m_window.get(), folder.filePath("printed.pdf"));
    QVERIFY(!printed.isEmpty());
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    QProcess info;
    info.start("pdfinfo", {"-enc", "UTF-8", printed});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains("Page size:       " + paper), qPrintable(text));
    // Named as the exported PDF is.
    QVERIFY2(text.contains("Title:           تولوکس57\n"), qPrintable(text));
}

// QTEST_MAIN makes the application and runs every private slot in order; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
