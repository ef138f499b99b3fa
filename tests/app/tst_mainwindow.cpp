/*
 * Drives the invoice main window through Qt Test, checking its layout, ribbon, key tips, menus,
 * dialogs, input filtering and shortcuts. initTestCase prepares the environment once. For every
 * test function and data row, init builds a fresh TfrmTolvexMain, shows it and waits for it to
 * become active; cleanup then deletes it. The window reports questions and errors to the
 * RecordingMessages member instead of showing message boxes, so tests can set its answer and read
 * what was asked. Controls and actions are found by object name. Clicks, keys and signal spies
 * then show how the window responds.
 */
#include "app/TfrmAbout.h"
#include "app/TfrmTolvexMain.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/KeyTips.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonAppMenu.h"
#include "widgets/RibbonGroup.h"
#include "widgets/SplashScreen.h"
#include "widgets/TKVCalendarEdit.h"

#include <climits>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Records web addresses the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Holds every URL handed to open, in call order, so a test can compare the whole list at once.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by name through the "open" string given to setUrlHandler, so it
    // has to stay a slot with exactly this name and a QUrl argument.
    void open(const QUrl &url) { opened.append(url); }
};

// QTest runs each private slot as a test function. The `_data` slots fill a table whose rows rerun
// the matching slot, and init and cleanup bracket every row.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startupState();
    void opensAtItsSizeCentredWithTheNumberFocused();
    void shortFirstArgumentIsIgnored();
    void namedControls_data();
    void namedControls();
    void ribbonTabsAndGroups();
    void ribbonButtons_data();
    void ribbonButtons();
    void screenTips();
    void ribbonItems();
    void everyCommandHasItsOwnIcon();
    void quickAccessBar();
    void applicationMenu();
    void gridPopupMenu();
    void statusBar();
    void keyTips();
    void keyTipsReachEveryTab_data();
    void keyTipsReachEveryTab();
    void keyTipsPreviewThroughPrintTab();
    void closeQuestion_data();
    void closeQuestion();
    void closeWithoutChangesAsksNothing();
    void aboutOpensFromHelpAndMenu_data();
    void aboutOpensFromHelpAndMenu();
    void aboutWindow();
    void amountFieldsTakeDigitsOnly_data();
    void amountFieldsTakeDigitsOnly();
    void editCommandsActOnFocusedField();
    void shortcutsRunCommands();
    void splashClosesItself();

private:
    // Runs the callback and returns the title of the about dialog it opened. The string stays
    // empty if the modal widget was something else or if no modal widget appeared.
    QString modalTitleAfter(const std::function<void()> &open);

    // The window gets this object's address, so it lives as long as the test object. Tests set its
    // answer and read its recorded questions and errors.
    RecordingMessages m_messages;
    // Owned here; it is created in init, deleted in cleanup, and null between test functions.
    TfrmTolvexMain *m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    // Runs once before the first test function, so environment setup is not repeated per row.
    TestSupport::prepare();
}

void TestMainWindow::init()
{
    // Reset before the window is built so answers, questions and errors from the previous row
    // cannot leak into this one.
    m_messages = RecordingMessages();
    m_window = new TfrmTolvexMain(&m_messages, TestSupport::options());
    m_window->show();
    // Key and focus checks later depend on the window being active; without this wait, key clicks
    // could reach no widget.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestMainWindow::cleanup()
{
    // Deleting here also covers rows that failed midway, and rows where the window was only hidden
    // by close() but still exists.
    delete m_window;
    m_window = nullptr;
}

void TestMainWindow::startupState()
{
    auto *notebook = m_window->findChild<QStackedWidget *>("Notebook1");
    // A new window starts on the first of the two stacked pages.
    QCOMPARE(notebook->currentIndex(), 0);
    QCOMPARE(notebook->count(), 2);
    QCOMPARE(m_window->ribbon()->currentPage(), 0);
    QCOMPARE(m_window->ribbon()->caption(), QString("تولوکس"));
    // A new invoice starts with exactly one item row, is unmodified, and has no file name.
    QCOMPARE(m_window->document()->items()->rowCount(), 1);
    QVERIFY(!m_window->document()->isModified());
    QVERIFY(m_window->document()->currentFile().isEmpty());
    QCOMPARE(m_window->findChild<QLineEdit *>("edtRO1")->text(), QString("0"));
    QCOMPARE(m_window->findChild<QLineEdit *>("edtRO2")->text(), QString("0"));
    QCOMPARE(m_window->findChild<QLineEdit *>("edtRO3")->text(), QString("-"));
    QCOMPARE(m_window->findChild<QLabel *>("lblSamAll")->text(), QString("0"));
    QCOMPARE(m_window->findChild<QLabel *>("lblSamAllStr")->text(), QString("-"));
    QVERIFY(m_window->statusPanel(0)->text().isEmpty());
    // actAutoCorrect starts checked alongside the grid's auto-completion; keyTips later shows that
    // unchecking one turns off the other.
    QVERIFY(m_window->action("actAutoCorrect")->isChecked());
    QVERIFY(m_window->action("actAutoMulti")->isChecked());
    QVERIFY(m_window->action("actPageA4")->isChecked());
    QVERIFY(!m_window->action("actPageA5")->isChecked());
    QVERIFY(m_window->grid()->autoCompletion());
    QVERIFY(m_messages.errors.isEmpty());
    auto *date = m_window->findChild<TKVCalendarEdit *>("edtDate");
    QCOMPARE(date->size(), QSize(99, 20));
    // The date field opens on today converted with SolarCalendar::ToFarsiDate, and the document's
    // Date field holds the same text from the start.
    QCOMPARE(date->GetDate(), SolarCalendar::ToFarsiDate(QDate::currentDate()));
    QCOMPARE(m_window->document()->text(InvoiceDocument::Field::Date), date->GetDate());
    // The edit page reads right to left; the window and ribbon left to right.
    QCOMPARE(m_window->findChild<QWidget *>("pnlcEdits")->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(m_window->ribbon()->layoutDirection(), Qt::LeftToRight);
}

void TestMainWindow::opensAtItsSizeCentredWithTheNumberFocused()
{
    // The window opens at its exact design size, not a size chosen by the layout.
    QCOMPARE(m_window->size(), QSize(837, 535));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centring is allowed two pixels of slack in the summed x and y distance, since halving odd
    // sizes rounds. For example, a frame centre of (640,360) against a screen centre of (641,361)
    // gives 1+1=2 and passes. On failure, both centres are printed.
    QVERIFY2((m_window->frameGeometry().center() - screen.center()).manhattanLength() <= 2,
             qPrintable(QString("%1,%2 against %3,%4")
                            .arg(m_window->frameGeometry().center().x())
                            .arg(m_window->frameGeometry().center().y())
                            .arg(screen.center().x())
                            .arg(screen.center().y())));
    // The first keys a user types land in the invoice number.
    auto *number = m_window->findChild<QLineEdit *>("edtNumber");
    QCOMPARE(QApplication::focusWidget(), number);
    // The field is cleared first so the expected text is exactly the typed keys, whatever default
    // number it showed.
    number->clear();
    QTest::keyClicks(QApplication::focusWidget(), "1024");
    QCOMPARE(number->text(), QString("1024"));
}

void TestMainWindow::shortFirstArgumentIsIgnored()
{
    // Built on the stack and never shown. A first argument of "abc" must produce no error report
    // and leave the default one-row, unmodified document.
    TfrmTolvexMain window(&m_messages, TestSupport::options({"abc", "more"}));
    QVERIFY(m_messages.errors.isEmpty());
    QCOMPARE(window.document()->items()->rowCount(), 1);
    QVERIFY(!window.document()->isModified());
}

void TestMainWindow::namedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const std::pair<const char *, const char *> controls[] = {
        {"rbn1", "Ribbon"},
        {"Notebook1", "QStackedWidget"},
        {"advfcstsbr1", "QStatusBar"},
        {"pnlcEdits", "QWidget"},
        {"AdvPanel1", "QWidget"},
        {"AdvPanel2", "QWidget"},
        {"lbl9", "VerticalLabel"},
        {"pgc1", "QTabWidget"},
        {"ts1", "QWidget"},
        {"ts2", "QWidget"},
        {"edtNumber", "QLineEdit"},
        {"edtDate", "TKVCalendarEdit"},
        {"edtCustName", "QLineEdit"},
        {"lstRecents", "QListWidget"},
        {"edtCompany", "QLineEdit"},
        {"edtAdr", "QLineEdit"},
        {"txtimgArm", "QLineEdit"},
        {"Gride1", "InvoiceGrid"},
        {"memNote", "QPlainTextEdit"},
        {"edtRO1", "QLineEdit"},
        {"edtRO2", "QLineEdit"},
        {"edtRO3", "QLineEdit"},
        {"grp1", "QGroupBox"},
        {"lblSamAll", "QLabel"},
        {"lblSamAllStr", "QLabel"},
        {"cmbPriceUnit", "QComboBox"},
        {"cbb1", "QComboBox"},
        {"spnTop", "QSpinBox"},
        {"spnLeft", "QSpinBox"},
        {"spnBotton", "QSpinBox"},
        {"spnRight", "QSpinBox"},
        {"AdvPopupMenu1", "QMenu"},
        {"Preview1", "QWidget"},
        {"rbnpg1", "RibbonPage"},
        {"rbngrp9", "RibbonGroup"},
        {"RibbonGroup1", "RibbonGroup"},
    };
    // Each row is named after its control, so a failure report names the missing or mistyped
    // widget.
    for (const auto &[name, className] : controls)
        QTest::newRow(name) << QString(name) << QString(className);
}

void TestMainWindow::namedControls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QObject *object = m_window->findChild<QObject *>(name);
    // A name lookup among the window's children can miss the grid popup menu, so the window's own
    // accessor serves as the fallback for that name only.
    if (!object && name == "AdvPopupMenu1")
        object = m_window->gridPopupMenu();
    QVERIFY2(object, qPrintable(name));
    // inherits() walks the meta-object chain, so a subclass of the expected class also passes. The
    // failure message shows the actual class name.
    QVERIFY2(object->inherits(className.toLatin1()), object->metaObject()->className());
}

void TestMainWindow::ribbonTabsAndGroups()
{
    Ribbon *ribbon = m_window->ribbon();
    QCOMPARE(ribbon->height(), 143);
    // Tab captions are checked in display order, and their count must match too.
    const QStringList tabs{"خانه", "چاپ", "تنظیمات", "نمایش"};
    QCOMPARE(ribbon->tabBar()->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        QCOMPARE(ribbon->tabBar()->tabText(i), tabs.at(i));

    // groups and titles are parallel lists indexed by page and then by group position, so both
    // must stay in the same order as the ribbon builds them.
    const QList<QStringList> groups{{"rbngrp1", "rbngrp2", "rbngrp6", "rbngrpArchive", "rbngrpSales"},
                                    {"rbngrp3", "rbngrp7", "rbngrpPageTotals", "RibbonGroup1"},
                                    {"rbngrp5", "rbngrp8", "rbngrp9", "rbngrp10"},
                                    {"rbngrp4"}};
    const QList<QStringList> titles{{"ویرایش", "پرونده", "خرید", "بایگانی", "مشتریان و فروش"},
                                    {"چاپ", "اندازه صفحه", "جمع صفحه‌ها", "صادر کردن"},
                                    {"تنظیمات", "پیش فرض", "حاشیه ها", "بایگانی"},
                                    {"اندازه نمایش"}};
    const QStringList pages{"rbnpg1", "rbnpg2", "rbnpg3", "rbnpg4"};
    // The four pages are matched by object name, and then each group by position for both name and
    // title.
    for (int page = 0; page < 4; ++page) {
        RibbonPage *ribbonPage = ribbon->page(page);
        QCOMPARE(ribbonPage->objectName(), pages.at(page));
        QCOMPARE(ribbonPage->groups().size(), groups.at(page).size());
        for (int g = 0; g < groups.at(page).size(); ++g) {
            QCOMPARE(ribbonPage->groups().at(g)->objectName(), groups.at(page).at(g));
            QCOMPARE(ribbonPage->groups().at(g)->title(), titles.at(page).at(g));
        }
    }
    // Layout direction is set per page and per group: the home page and the settings margins group
    // run right to left, while the print page and the view group run left to right.
    QCOMPARE(ribbon->page(0)->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(ribbon->page(1)->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(m_window->findChild<QWidget *>("rbngrp9")->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(m_window->findChild<QWidget *>("rbngrp4")->layoutDirection(), Qt::LeftToRight);
}

void TestMainWindow::ribbonButtons_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("captions");
    // Each row gives a group's object name, then its buttons' action names and captions in
    // on-screen order.
    QTest::newRow("edit") << "rbngrp1"
                          << QStringList{"EditCut1",  "EditCopy1", "EditPaste1", "EditSelectAll1",
                                         "EditUndo1", "EditRedo1", "EditDelete1"}
                          << QStringList{"برش",    "رونوشت",    "چسباندن", "انتخاب همه",
                                         "بر گشت", "از نو(&R)", "حذف"};
    QTest::newRow("file") << "rbngrp2" << QStringList{"acNew", "acOpen", "acSave", "acSaveAs"}
                          << QStringList{"جديد", "فراخواني(&W)", "ذخيره(&Y)", "ذخيره در (&X)..."};
    QTest::newRow("purchase") << "rbngrp6" << QStringList{"actBank"} << QStringList{"انبار(&Z)"};
    QTest::newRow("print") << "rbngrp3" << QStringList{"acPreview", "acPrint"}
                           << QStringList{"پيش نمايش(&Y)", "چاپ(&Z)"};
    QTest::newRow("page size") << "rbngrp7" << QStringList{"actPageA4", "actPageA5"}
                               << QStringList{"&A4", "A&5"};
    QTest::newRow("page totals") << "rbngrpPageTotals" << QStringList{"actPageTotals"}
                                 << QStringList{"جمع هر صفحه(&T)"};
    QTest::newRow("export") << "RibbonGroup1"
                            << QStringList{"actDOC", "actGIF", "actBMP", "actJPG", "actHTML", "actPDF"}
                            << QStringList{"&DOC", "&GIF", "&BMP", "&JPG", "&HTML", "&PDF"};
    QTest::newRow("settings") << "rbngrp5"
                              << QStringList{"actAutoCorrect", "actAutoMulti", "actPersianLetters",
                                             "actPersianDigits", "actGoodsInDatabase"}
                              << QStringList{"تصحیح خودکار(&Y)", "ضرب خودکار ردیفها(&Z)", "ی و ک فارسی(&K)",
                                             "ارقام فارسی(&D)", "کالاها در پایگاه داده(&G)"};
    QTest::newRow("defaults") << "rbngrp8" << QStringList{"actSetDefault"}
                              << QStringList{"پیش فرض کردن مشخصات(&Y)"};
    QTest::newRow("view") << "rbngrp4"
                          << QStringList{"acExitPreview", "acZoomOut", "acSWidth", "acSHeight", "acZoomIn"}
                          << QStringList{"بازگشت(&U)", "كوچكنمايي(&Y)", "پهناي صفحه(&X)", "تمام صفحه(&W)",
                                         "بزرگنمايي"};
}

void TestMainWindow::ribbonButtons()
{
    QFETCH(QString, group);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, captions);
    auto *ribbonGroup = m_window->findChild<RibbonGroup *>(group);
    QVERIFY(ribbonGroup);
    const QList<QToolButton *> buttons = ribbonGroup->buttons();
    // The group must hold exactly the listed buttons, no more, and each button's default action
    // must be the very action object the window exposes under that name.
    QCOMPARE(buttons.size(), actions.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QToolButton *button = buttons.at(i);
        QCOMPARE(button->defaultAction(), m_window->action(actions.at(i)));
        // A long caption is broken into two lines under the icon (at a space, or before the
        // accelerator's bracket); its words stay as they are.
        QCOMPARE(button->text().replace("\n(", "(").replace('\n', ' '), captions.at(i));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(button->iconSize(), QSize(32, 32));
        // The failure message names the action whose button lacks an icon.
        QVERIFY2(!button->icon().isNull(), qPrintable(actions.at(i)));
    }
}

void TestMainWindow::screenTips()
{
    // Only tips with a bold header count as screen tips here. Among those, acNew's is the only one
    // allowed to carry an image, and it must carry one.
    for (QAction *action : m_window->actions()) {
        const QString tip = action->toolTip();
        if (!tip.contains("<b>"))
            continue;
        QCOMPARE(tip.contains("<img"), action->objectName() == "acNew");
    }
    const QString newTip = m_window->action("acNew")->toolTip();
    QVERIFY(newTip.contains("<b>جديد</b>"));
    QVERIFY(newTip.contains("ساختن پرونده جدید"));
    QVERIFY(m_window->action("acPrint")->toolTip().contains("<b>چاپ</b>"));
    QVERIFY(m_window->action("actJPG")->toolTip().contains("<b>JPG</b>"));
    QVERIFY(m_window->action("actJPG")->toolTip().contains("صادر کردن به فرمت تصویری"));
    // Every command on the ribbon has a screen tip with a header.
    for (RibbonGroup *group : m_window->findChildren<RibbonGroup *>()) {
        for (QToolButton *button : group->buttons())
            QVERIFY2(button->toolTip().contains("<b>"), qPrintable(button->defaultAction()->objectName()));
    }
}

void TestMainWindow::ribbonItems()
{
    auto *currency = m_window->findChild<QComboBox *>("cmbPriceUnit");
    // The currency box is editable, 100 pixels wide, and starts with four entries but nothing
    // chosen.
    QVERIFY(currency->isEditable());
    QCOMPARE(currency->width(), 100);
    QCOMPARE(currency->count(), 4);
    QCOMPARE(currency->itemText(0), QString("ریال"));
    QCOMPARE(currency->itemText(3), QString("یورو"));
    QVERIFY(currency->currentText().isEmpty());
    auto *zoom = m_window->findChild<QComboBox *>("cbb1");
    // The zoom box holds nine entries, running from "25 %" first to "400 %" last.
    QCOMPARE(zoom->count(), 9);
    QCOMPARE(zoom->itemText(0), QString("25 %"));
    QCOMPARE(zoom->itemText(8), QString("400 %"));
    // Each margin spin box starts at 5 and accepts the whole int range.
    for (const char *name : {"spnTop", "spnLeft", "spnBotton", "spnRight"}) {
        auto *spin = m_window->findChild<QSpinBox *>(name);
        QCOMPARE(spin->value(), 5);
        QCOMPARE(spin->minimum(), INT_MIN);
        QCOMPARE(spin->maximum(), INT_MAX);
    }
}

void TestMainWindow::everyCommandHasItsOwnIcon()
{
    // Maps the raw bytes of each SVG to the first action that used them. Two actions with
    // byte-identical icon files fail, and the message names both.
    QHash<QByteArray, QString> seen;
    for (QAction *action : m_window->actions()) {
        const QString name = action->objectName();
        // Actions in list "2", plus the two named ones, have no icon file of their own and are
        // skipped.
        if (action->property("actionList").toString() == "2" || name == "N1" || name == "txtimgArmLeftButton")
            continue;
        // Each remaining action must have a resource icon named after its object name, so renaming
        // an action without renaming its SVG fails the open.
        QFile file(":/icons/" + name + ".svg");
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray svg = file.readAll();
        QVERIFY2(!seen.contains(svg), qPrintable(name + " looks like " + seen.value(svg)));
        seen.insert(svg, name);
        QVERIFY2(!action->icon().isNull(), qPrintable(name));
        // Rendering a 32×32 pixmap proves the icon actually draws, not just that it is non-null.
        QVERIFY2(!action->icon().pixmap(32, 32).isNull(), qPrintable(name));
    }
    // The lower bound keeps the check meaningful if the skip rule ever excludes most actions.
    QVERIFY(seen.size() >= 30);
}

void TestMainWindow::quickAccessBar()
{
    const QList<QToolButton *> buttons = m_window->ribbon()->quickAccessButtons();
    // Quick-access buttons show icons only, in this exact order.
    const QStringList expected{"acNew", "acOpen", "acSave", "acPreview", "acPrint"};
    QCOMPARE(buttons.size(), expected.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons.at(i)->defaultAction()->objectName(), expected.at(i));
        QCOMPARE(buttons.at(i)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
}

void TestMainWindow::applicationMenu()
{
    RibbonAppMenu *menu = m_window->ribbon()->applicationMenu();
    QCOMPARE(m_window->ribbon()->applicationButton()->toolTip(), QString("برای شروع کلیک کنید"));
    QTest::mouseClick(m_window->ribbon()->applicationButton(), Qt::LeftButton);
    // QTRY_VERIFY polls while processing events, since the menu may become visible only after the
    // click's events run.
    QTRY_VERIFY(menu->isVisible());
    const std::pair<const char *, const char *> entries[] = {
        {"acNew", "جديد(&Z)"},   {"acOpen", "فراخواني(&Y)"},
        {"acSave", "ذخيره(&X)"}, {"acSaveAs", "ذخيره در (&W)..."},
        {"acExit", "خروج(&V)"},  {"actAbout", "درباره نرم افزار"}};
    for (const auto &[name, caption] : entries) {
        // Menu entries are found as "menu_" plus the action name. Their captions carry their own
        // accelerator letters, which can differ from the ribbon's, such as Open's W on the ribbon
        // against Y here.
        auto *button = menu->findChild<QToolButton *>(QString("menu_") + name);
        QVERIFY2(button, name);
        QCOMPARE(button->text(), QString(caption));
    }
    QCOMPARE(menu->findChild<QLabel *>("recentHeader")->text(), QString("آخرین پرونده ها"));

    // Letters run the entries as in a menu: Z is New.
    QSignalSpy newInvoice(m_window->action("acNew"), &QAction::triggered);
    // Z is New's letter in this menu. The action must fire exactly once, and the menu must close.
    QTest::keyClick(menu, Qt::Key_Z);
    QCOMPARE(newInvoice.count(), 1);
    QVERIFY(!menu->isVisible());

    // Adding a, b, then a again must leave a single a, giving the list a then b with no duplicate
    // entry.
    m_window->AddtoRecent("/tmp/a.KVT");
    m_window->AddtoRecent("/tmp/b.KVT");
    m_window->AddtoRecent("/tmp/a.KVT");
    QCOMPARE(menu->recentItems(), (QStringList{"/tmp/a.KVT", "/tmp/b.KVT"}));
}

void TestMainWindow::gridPopupMenu()
{
    QMenu *menu = m_window->gridPopupMenu();
    QCOMPARE(menu->layoutDirection(), Qt::RightToLeft);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(texts, (QStringList{"اضافه كردن سطر", "-", "برش", "رونوشت", "چسباندن", "-", "انتخاب همه", "حذف",
                                 "-", "ردیف به بالا", "ردیف به پایین", "حذف ردیف"}));
    // Their keys are named in their tips, which the menu shows.
    QVERIFY(menu->toolTipsVisible());
    // The tip spells the shortcut with an arrow glyph, the form the menu shows when tool tips are
    // visible.
    QVERIFY(m_window->action("EditMoveRowUp1")->toolTip().contains("Ctrl+Shift+↑"));
}

void TestMainWindow::statusBar()
{
    const QList<int> widths{80, 100, 130, 50};
    // Status panels have fixed widths, left to right.
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(m_window->statusPanel(i)->width(), widths.at(i));
    QCOMPARE(m_window->statusBar()->height(), 26);
    // Panel 0 is cleared whenever the notebook changes page, so switching away and back empties
    // it.
    m_window->statusPanel(0)->setText("x");
    auto *notebook = m_window->findChild<QStackedWidget *>("Notebook1");
    notebook->setCurrentIndex(1);
    notebook->setCurrentIndex(0);
    QVERIFY(m_window->statusPanel(0)->text().isEmpty());
}

void TestMainWindow::keyTips()
{
    Ribbon *ribbon = m_window->ribbon();
    // The settings page is chosen first so the page-specific tips shown are the settings ones.
    ribbon->setCurrentPage(2);
    KeyTips *tips = ribbon->keyTips();
    QVERIFY(!tips->isShown());

    // A lone Alt press and release, with no other key between, shows the key tips.
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    QVERIFY(tips->isShown());
    // The header's customer and company tabs come last, whichever ribbon tab shows.
    QCOMPARE(tips->shownTips(),
             (QStringList{"F", "1", "2", "3", "4", "Y1", "Z", "K", "D", "G", "Y2", "B", "N", "C"}));

    // Z runs its command at once. actAutoMulti starts checked, so it ends up unchecked, and the
    // tips close.
    QTest::keyClick(m_window, Qt::Key_Z);
    QVERIFY(!tips->isShown());
    QVERIFY(!m_window->action("actAutoMulti")->isChecked());

    // A numbered tip takes two keys.
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    // Y matches both Y1 and Y2, so the tips stay up waiting for the digit; 1 then runs
    // actAutoCorrect. This also turns off the grid's auto-completion.
    QTest::keyClick(m_window, Qt::Key_Y);
    QVERIFY(tips->isShown());
    QTest::keyClick(m_window, Qt::Key_1);
    QVERIFY(!tips->isShown());
    QVERIFY(!m_window->action("actAutoCorrect")->isChecked());
    QVERIFY(!m_window->grid()->autoCompletion());

    // Escape leaves key tips; Alt with another key is not a key-tip press.
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(!tips->isShown());
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    // Q pressed while Alt is held makes the later Alt release not count as a lone Alt, so no tips
    // appear.
    QTest::keyClick(m_window, Qt::Key_Q, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    QVERIFY(!tips->isShown());

    // F opens the application menu.
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    QTest::keyClick(m_window, Qt::Key_F);
    QTRY_VERIFY(ribbon->applicationMenu()->isVisible());
    // Hidden here so the open menu does not carry into cleanup.
    ribbon->applicationMenu()->hide();
}

void TestMainWindow::keyTipsReachEveryTab_data()
{
    // Rows give the starting page, the target tab index, and the tips that tab shows once chosen.
    // The tab's key is its index plus one.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("tabTips");
    QTest::newRow("home to print") << 0 << 1
                                   << QStringList{"Y", "Z", "A", "5", "T", "D", "G", "B", "J", "H", "P"};
    QTest::newRow("print to settings") << 1 << 2 << QStringList{"Y1", "Z", "K", "D", "G", "Y2", "B"};
    QTest::newRow("settings to view") << 2 << 3 << QStringList{"U", "Y", "X", "W"};
    QTest::newRow("view to home") << 3 << 0 << QStringList{"R", "W", "Y", "X", "Z", "B", "M", "S"};
}

void TestMainWindow::keyTipsReachEveryTab()
{
    QFETCH(int, from);
    QFETCH(int, tab);
    QFETCH(QStringList, tabTips);
    Ribbon *ribbon = m_window->ribbon();
    ribbon->setCurrentPage(from);
    KeyTips *tips = ribbon->keyTips();

    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    // Every tip at the top can be typed: none is the start of another.
    const QStringList top = tips->shownTips();
    // Comparing addresses skips each tip against itself but still catches equal strings at two
    // positions. With Y1 and Y2 present, a bare Y would fail here.
    for (const QString &tip : top) {
        for (const QString &other : top)
            QVERIFY2(&tip == &other || !other.startsWith(tip), qPrintable(tip + " / " + other));
    }

    // Qt's digit keys are consecutive codes, so tab 0 maps to Key_1 and tab 3 to Key_4.
    QTest::keyClick(m_window, Qt::Key(Qt::Key_1 + tab));
    QCOMPARE(ribbon->currentPage(), tab);
    // After a tab is chosen, only that tab's tips show: no F, tab digits, or header letters.
    QCOMPARE(tips->shownTips(), tabTips);
    // Escape goes back to the top level, the chosen tab still showing.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(tips->isShown());
    // Back at the top level, the list is F and the four tab digits, then the chosen tab's tips,
    // then the header's N and C.
    QCOMPARE(tips->shownTips().mid(0, 5), (QStringList{"F", "1", "2", "3", "4"}));
    QCOMPARE(tips->shownTips().mid(5), (tabTips + QStringList{"N", "C"}));
    QCOMPARE(ribbon->currentPage(), tab);
    // A second Escape at the top level leaves key tips entirely.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(!tips->isShown());
}

void TestMainWindow::keyTipsPreviewThroughPrintTab()
{
    Ribbon *ribbon = m_window->ribbon();
    QCOMPARE(ribbon->currentPage(), 0);
    QSignalSpy preview(m_window->action("acPreview"), &QAction::triggered);
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    // 2 moves to the print tab, where Y is Preview, while on the home page Y would be Save.
    QTest::keyClick(m_window, Qt::Key_2);
    QTest::keyClick(m_window, Qt::Key_Y);
    QCOMPARE(preview.count(), 1);
    QVERIFY(!ribbon->keyTips()->isShown());
    // Saving, the home page's Y, was not run on the way.
    QVERIFY(m_window->document()->currentFile().isEmpty());
}

void TestMainWindow::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    // Answers are stored as ints and cast back to UserMessages::Answer in closeQuestion.
    QTest::newRow("yes") << int(UserMessages::Answer::Yes);
    QTest::newRow("no") << int(UserMessages::Answer::No);
    QTest::newRow("cancel") << int(UserMessages::Answer::Cancel);
}

void TestMainWindow::closeQuestion()
{
    QFETCH(int, answer);
    // Sets the answer the recorder will give to the window's question.
    m_messages.answer = UserMessages::Answer(answer);
    // Typing a customer name marks the document modified, which is what makes closing ask the
    // question.
    m_window->findChild<QLineEdit *>("edtCustName")->setText("Sara");
    QVERIFY(m_window->document()->isModified());
    // For every one of the three answers, including Cancel, close() must return true, the single
    // question must be recorded, and the window must end up hidden.
    QVERIFY(m_window->close());
    QCOMPARE(m_messages.questions,
             QStringList{"فايل كنوني تغيير كرده است. آيا مايليد قبل از بستن آن را ذخيره كنيد؟"});
    QVERIFY(!m_window->isVisible());
}

void TestMainWindow::closeWithoutChangesAsksNothing()
{
    // Changes to edtRO1 and edtRO3 do not mark the document modified, so exiting asks nothing and
    // just hides the window.
    m_window->findChild<QLineEdit *>("edtRO1")->setText("500");
    m_window->findChild<QLineEdit *>("edtRO3")->setText("paid");
    m_window->action("acExit")->trigger();
    QVERIFY(m_messages.questions.isEmpty());
    QVERIFY(!m_window->isVisible());
}

QString TestMainWindow::modalTitleAfter(const std::function<void()> &open)
{
    QString title;
    // A zero-delay timer fires only once an event loop runs, which happens inside the modal
    // dialog's own loop started by open(). The lambda can then reach the dialog while open() is
    // still blocked. Capturing title by reference relies on open() blocking until the dialog
    // closes, so the lambda runs before this function returns.
    QTimer::singleShot(0, this, [&title] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *about = qobject_cast<TfrmAbout *>(modal)) {
            title = about->windowTitle();
            // Clicking OK ends the dialog's loop, letting open() and then this function return.
            // Any other modal widget is simply closed for the same reason.
            about->findChild<QPushButton *>("btnOK")->click();
        } else if (modal) {
            modal->close();
        }
    });
    open();
    return title;
}

void TestMainWindow::aboutOpensFromHelpAndMenu_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("help button") << "help";
    QTest::newRow("application menu option") << "menu";
}

void TestMainWindow::aboutOpensFromHelpAndMenu()
{
    QFETCH(QString, from);
    const QString title = modalTitleAfter([this, from] {
        if (from == "help") {
            m_window->ribbon()->helpButton()->click();
        } else {
            // The menu path first shows the application menu, then clicks its about entry by its
            // "menu_actAbout" name.
            m_window->ribbon()->showApplicationMenu();
            m_window->ribbon()->applicationMenu()->findChild<QToolButton *>("menu_actAbout")->click();
        }
    });
    QCOMPARE(title, QString("درباره نرم افزار"));
    // Once OK is clicked, no TfrmAbout may remain among the window's children.
    QVERIFY(!m_window->findChild<TfrmAbout *>());
}

void TestMainWindow::aboutWindow()
{
    TfrmAbout about(m_window);
    QCOMPARE(about.size(), QSize(539, 423));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QCOMPARE(about.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(about.font().pointSize(), 8);
    QVERIFY(about.findChild<QLabel *>("lbl4")->text().contains("2.5.0.175"));
    QVERIFY(about.findChild<QLabel *>("lbl6")->wordWrap());
    QCOMPARE(about.findChild<QLabel *>("lblProduct")->text(), QString("تولوکس"));
    QCOMPARE(about.findChild<QLabel *>("lblProduct")->font().pixelSize(), 67);
    QCOMPARE(about.findChild<QLabel *>("img1")->pixmap().size(), QSize(256, 256));
    QCOMPARE(about.findChild<QWidget *>("pnl1")->size(), QSize(213, 347));
    // The side panel sits in the left half of the dialog.
    QVERIFY(about.findChild<QWidget *>("pnl1")->x() < about.width() / 2);
    auto *ok = about.findChild<QPushButton *>("btnOK");
    QCOMPARE(ok->text(), QString("تائید"));
    QCOMPARE(ok->size(), QSize(109, 25));

    UrlRecorder recorder;
    // https requests are routed to the recorder's open slot. The handler is removed right after
    // the link fires, before the recorder goes out of scope.
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    auto *link = about.findChild<QLabel *>("lbl3");
    Q_EMIT link->linkActivated(TfrmAbout::webAddress());
    QDesktopServices::unsetUrlHandler("https");
    // Activating the link must open exactly the dialog's own web address, and only once.
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(TfrmAbout::webAddress())});

    about.show();
    ok->click();
    QVERIFY(!about.isVisible());
    // OK hides the dialog and accepts it.
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void TestMainWindow::amountFieldsTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // Keys are typed at the end of a field that starts at "0" (or "-" for the status field), so
    // expected is that start plus the kept keys. Adjacent literals join, so "0" "12" is "012": the
    // a and b are dropped.
    QTest::newRow("letters dropped") << "edtRO1"
                                     << "1a2b"
                                     << "0"
                                        "12";
    // Persian digits are stored as their ASCII equivalents, so "۱۲۳" becomes "123" after the
    // leading 0.
    QTest::newRow("persian digits become ascii") << "edtRO2"
                                                 << "۱۲۳"
                                                 << "0"
                                                    "123";
    QTest::newRow("arabic-indic digits become ascii") << "edtRO1"
                                                      << "٤٥"
                                                      << "0"
                                                         "45";
    // Minus, comma and dot are all dropped, so "-1,5.0" keeps 1, 5 and 0, giving "0150".
    QTest::newRow("signs and separators dropped") << "edtRO2"
                                                  << "-1,5.0"
                                                  << "0"
                                                     "150";
    // The status field has no filter, so "ok" is appended to its "-" as typed.
    QTest::newRow("status takes any text") << "edtRO3"
                                           << "ok"
                                           << "-ok";
}

void TestMainWindow::amountFieldsTakeDigitsOnly()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    auto *edit = m_window->findChild<QLineEdit *>(field);
    edit->setFocus();
    // The cursor moves to the end without selecting, so typing appends rather than replacing the
    // start value.
    edit->end(false);
    TestSupport::typeText(edit, keys);
    QCOMPARE(edit->text(), expected);
}

void TestMainWindow::editCommandsActOnFocusedField()
{
    auto *customer = m_window->findChild<QLineEdit *>("edtCustName");
    customer->setText("hello");
    customer->setFocus();
    // The edit commands act on whichever field has focus. Select-all selects the whole text, and
    // cut then empties the field and puts the text on the clipboard.
    m_window->action("EditSelectAll1")->trigger();
    QCOMPARE(customer->selectedText(), QString("hello"));
    m_window->action("EditCut1")->trigger();
    QVERIFY(customer->text().isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QString("hello"));
    m_window->action("EditPaste1")->trigger();
    QCOMPARE(customer->text(), QString("hello"));
    // Undo reverses only the paste, leaving the field empty as it was after the cut.
    m_window->action("EditUndo1")->trigger();
    QVERIFY(customer->text().isEmpty());

    // The grid's cell editor is an edit field too.
    InvoiceGrid *grid = m_window->grid();
    // Clicking row 0, column 1 opens the cell editor, which then has focus and receives the typed
    // text.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    m_window->action("EditSelectAll1")->trigger();
    m_window->action("EditDelete1")->trigger();
    // Select-all followed by delete empties the cell editor, showing the commands reach the grid's
    // editor just as they reach ordinary fields.
    QVERIFY(qobject_cast<QLineEdit *>(grid->cellEditor())->text().isEmpty());
}

void TestMainWindow::shortcutsRunCommands()
{
    // EditDelete1 and EditDelete2 share Del, so both are checked against the same sequence.
    const std::pair<const char *, const char *> shortcuts[] = {{"acNew", "Ctrl+N"},
                                                               {"acOpen", "Ctrl+O"},
                                                               {"acSave", "Ctrl+S"},
                                                               {"acPrint", "Ctrl+P"},
                                                               {"acFind", "Ctrl+F"},
                                                               {"EditCut1", "Ctrl+X"},
                                                               {"EditCopy1", "Ctrl+C"},
                                                               {"EditPaste1", "Ctrl+V"},
                                                               {"EditUndo1", "Ctrl+Z"},
                                                               {"EditDelete1", "Del"},
                                                               {"EditSelectAll1", "Ctrl+A"},
                                                               {"EditDelete2", "Del"},
                                                               {"EditRedo1", "Ctrl+Y"},
                                                               {"EditMoveRowUp1", "Ctrl+Shift+Up"},
                                                               {"EditMoveRowDown1", "Ctrl+Shift+Down"},
                                                               {"EditDeleteRow1", "Ctrl+Shift+Del"}};
    for (const auto &[name, keys] : shortcuts)
        QCOMPARE(m_window->action(name)->shortcut(), QKeySequence(QString(keys)));

    // From a field that does not take the key itself, the window's command runs.
    m_window->findChild<QSpinBox *>("spnTop")->setFocus();
    QSignalSpy newInvoice(m_window->action("acNew"), &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(newInvoice.count(), 1);
}

void TestMainWindow::splashClosesItself()
{
    // The second option makes the window create its splash screen. A QPointer tracks it because
    // the splash deletes itself, which clears the pointer.
    TfrmTolvexMain window(&m_messages, TestSupport::options({}, true));
    QPointer<SplashScreen> splash = window.splash();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QCOMPARE(splash->size(), QSize(616, 310));
    QCOMPARE(splash->objectName(), QString("advsmthsplshscrn1"));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    // The centring check is skipped when there is no primary screen, rather than dereferencing
    // null.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        QCOMPARE(splash->geometry().center(), screen->availableGeometry().center());
    window.show();
    // After 1.5 s the splash must still exist, so showing the main window alone does not close it.
    // Within a further 1.5 s it must be gone.
    QTest::qWait(1500);
    QVERIFY2(splash, "closed when the main window showed");
    QTRY_VERIFY_WITH_TIMEOUT(!splash, 1500);
}

// QTEST_MAIN creates the application object and runs every test slot. The moc include is needed
// because both Q_OBJECT classes are declared in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
