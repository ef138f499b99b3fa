/*
 * Checks that the text the user reads on screen is readable. Ribbon captions must get the room
 * their size hint asks for, and each command's tooltip must carry its shortcut. Figures must
 * appear only in the digit set that the Persian-digits setting selects, and file paths inside
 * messages must appear in the form PersianText::displayPath gives. Every test row builds a fresh
 * main window in init and drops it in cleanup. The figure rows file two sample invoices into a new
 * SQLite database, then gather text from one window through a helper. The path rows trigger one
 * message site through messageAndPath and look for the displayed path in what it returns.
 */
#include "app/ArchiveWindow.h"
#include "app/CustomersWindow.h"
#include "app/SalesWindow.h"
#include "app/TfrmTolvexMain.h"
#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/ServerAddress.h"
#include "core/PersianText.h"
#include "invoice/Totals.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/GridFooter.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/KVSunCalendar.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonGroup.h"

#include <algorithm>
#include <memory>
#include <QAbstractItemView>
#include <QAction>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using Totals::kScale;

namespace {

// True when the text holds at least one of '0' to '9'. Paired with hasOtherDigit, it tests a text
// against whichever digit set the current setting forbids.
bool hasAsciiDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Covers Extended Arabic-Indic digits (U+06F0 to U+06F9) and Arabic-Indic digits (U+0660 to
// U+0669). For example, "۵۷" matches and "57" does not.
bool hasOtherDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9) ||
               (c.unicode() >= 0x0660 && c.unicode() <= 0x0669);
    });
}

// The cells of a view as its delegate paints them.
QStringList shownCells(const QAbstractItemView *view)
{
    // Collected row by row, each row left to right, so a failure message lists cells in the order
    // the view lays them out.
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // A cell uses its delegate's displayText only when that delegate derives from
            // QStyledItemDelegate. Any other cell falls back to the raw display data turned into a
            // string.
            const auto *delegate =
                qobject_cast<const QStyledItemDelegate *>(view->itemDelegateForIndex(index));
            texts.append(delegate ? delegate->displayText(index.data(), view->locale())
                                  : index.data().toString());
        }
    }
    return texts;
}

// The row total is set equal to the final amount, and the file path is built from the number. For
// example, "1021" gives "/invoices/1021.KVT". The checksum is taken over that path's UTF-8 bytes.
// Each item row has five cells.
ArchiveEntry entry(const QString &number, const QString &date, const QString &customer, qint64 finalAmount,
                   const QList<std::array<QString, 5>> &rows)
{
    ArchiveEntry e;
    e.content.number = number;
    e.content.date = date;
    e.content.customerName = customer;
    e.content.items = rows;
    e.finalAmount = finalAmount;
    e.rowsTotal = finalAmount;
    e.filePath = "/invoices/" + number + ".KVT";
    e.checksum = Archive::checksumOf(e.filePath.toUtf8());
    return e;
}

// Handed as a function to every SalesWindow built here, so the day the window receives is the same
// on every run.
QDate salesDay()
{
    return QDate(2026, 12, 12); // 1405/09/21
}

// Where a message names a path.
enum class PathSite { SalesCsv, SalesChart, OffDaysRead, OffDaysWrite, RibbonCaption, RootCertificate };

} // namespace

// Registers PathSite with the meta-type system so it can serve as a QTest data column in
// pathsInMessagesReadAsWritten_data.
Q_DECLARE_METATYPE(PathSite)

// What the user reads on the screens: captions whole, figures in the digits the setting
// chooses, paths that read as they are written, tips that name their keys.
class TestScreenWords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs TestSupport::prepare once, before any row of any test.
    void initTestCase();
    // Each row gets a new window, which is shown and then waited on until active so that the
    // simulated clicks reach it. A failed wait fails the row before the test body runs.
    void init();
    // Drops the window after each row, so no row sees state left by another.
    void cleanup();

    void ribbonCaptionsWhole_data();
    void ribbonCaptionsWhole();
    void tipsNameTheirKeys_data();
    void tipsNameTheirKeys();
    void figuresFollowTheSetting_data();
    void figuresFollowTheSetting();
    void pathsInMessagesReadAsWritten_data();
    void pathsInMessagesReadAsWritten();

private:
    // Files two sample invoices into the given database. A failure fails the row, which the caller
    // detects with currentTestFailed.
    void fileSampleInvoices(Database &db);
    // Each of these figure helpers returns the texts of one window that should show figures. The
    // first four return a list whose texts hold no digit when their setup fails, so the caller's
    // anyDigit check fails the row.
    QStringList mainWindowFigures(bool persian);
    QStringList archiveFigures(Database &db, bool persian);
    QStringList customersFigures(Database &db, bool persian);
    QStringList salesFigures(Database &db, bool persian);
    // Returns the message produced at one site together with the path it should name. It returns
    // an empty message when the site cannot be reached.
    std::pair<QString, QString> messageAndPath(PathSite site);

    // Receives the errors the windows report and supplies answers to save dialogs through
    // saveAnswers. Windows are given its address, so it must outlive every window built from it.
    RecordingMessages m_messages;
    std::unique_ptr<TfrmTolvexMain> m_window;
    // One temporary folder for the whole run. It holds every database and every Persian-named
    // folder the rows create.
    QTemporaryDir m_folder;
    // Only grows, so every database file name in m_folder is new. For example, the figure rows
    // open figures-1.sqlite, figures-2.sqlite and so on.
    int m_databases = 0;
};

void TestScreenWords::initTestCase()
{
    TestSupport::prepare();
}

void TestScreenWords::init()
{
    // Reset before the window is built, so errors recorded in an earlier row are not counted in
    // this one.
    m_messages = RecordingMessages();
    m_window = std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestScreenWords::cleanup()
{
    // Cleared before the window is destroyed, so destruction always finds an unmodified document,
    // whatever the row typed into it.
    m_window->document()->setModified(false);
    m_window.reset();
}

void TestScreenWords::ribbonCaptionsWhole_data()
{
    // Tab indexes 0 to 3. Index 2 is also the settings tab that mainWindowFigures switches to.
    QTest::addColumn<int>("tab");
    QTest::newRow("home") << 0;
    QTest::newRow("print") << 1;
    QTest::newRow("settings") << 2;
    QTest::newRow("view") << 3;
}

void TestScreenWords::ribbonCaptionsWhole()
{
    QFETCH(int, tab);
    // At the size the window opens with.
    QCOMPARE(m_window->size(), QSize(837, 535));
    Ribbon *ribbon = m_window->ribbon();
    // Clicks the centre of the tab so that switching goes through the tab bar itself. The next
    // line then confirms that the ribbon followed.
    QTest::mouseClick(ribbon->tabBar(), Qt::LeftButton, {}, ribbon->tabBar()->tabRect(tab).center());
    QCOMPARE(ribbon->currentPage(), tab);
    // Lets pending layout run before any size is read; otherwise the widgets could still have
    // their old geometry.
    QApplication::processEvents();
    RibbonPage *page = ribbon->page(tab);
    int captions = 0;
    // A tool button elides a caption it has no room for; a label cuts it off.
    for (QToolButton *button : page->findChildren<QToolButton *>()) {
        // Hidden widgets and widgets without a caption are skipped, so they are neither counted
        // nor measured.
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        ++captions;
        // A button narrower or shorter than its size hint fails the row. The failure message names
        // the caption along with the actual and the needed size.
        const QSize needed = button->sizeHint();
        QVERIFY2(button->width() >= needed.width() && button->height() >= needed.height(),
                 qPrintable(QString("«%1» has %2x%3 of %4x%5")
                                .arg(button->text())
                                .arg(button->width())
                                .arg(button->height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        ++captions;
        // TextShowMnemonic measures the text as the label draws it, with an '&' that marks a
        // mnemonic taking no width.
        const QSize needed = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
        const QRect room = label->contentsRect();
        // Width is checked against the contents rectangle, which excludes margins. Height is
        // checked against the label's own size hint.
        QVERIFY2(room.width() >= needed.width() && label->height() >= label->sizeHint().height(),
                 qPrintable(
                     QString("«%1» has %2 of %3").arg(label->text()).arg(room.width()).arg(needed.width())));
    }
    // Makes sure the page had visible captions to check; otherwise a page that showed nothing
    // would pass with both loops empty.
    QVERIFY(captions > 0);
}

void TestScreenWords::tipsNameTheirKeys_data()
{
    // The object name of the action, and its expected shortcut in portable text form.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("keys");
    QTest::newRow("archive") << "acArchive"
                             << "Ctrl+B";
    QTest::newRow("customers") << "acCustomers"
                               << "Ctrl+Shift+M";
    QTest::newRow("sales") << "acSales"
                           << "Ctrl+Shift+F";
}

void TestScreenWords::tipsNameTheirKeys()
{
    QFETCH(QString, command);
    QFETCH(QString, keys);
    QAction *action = m_window->action(command);
    // The tip names the keys the command really has.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), keys);
    // The tooltip must hold the keys in parentheses; for example, "(Ctrl+B)" for acArchive.
    QVERIFY2(action->toolTip().contains("(" + keys + ")"), qPrintable(action->toolTip()));
    // The ribbon button for the command is named "btn_" followed by the command, such as
    // "btn_acArchive". It must show exactly the action's tooltip.
    auto *button = m_window->findChild<QToolButton *>("btn_" + command);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), action->toolTip());
}

void TestScreenWords::fileSampleInvoices(Database &db)
{
    // Each amount is scaled by kScale before it is stored. A filing failure puts the archive's
    // error text into the failure message.
    Archive archive(db);
    // Typed with Persian digits and with ASCII ones, as a shop's invoices are.
    for (const ArchiveEntry &e :
         {entry("1021", "1405/01/05", "مهر", 1234567 * kScale, {{"کتاب", "۲", "500000", "1000000", ""}}),
          entry("۱۰۲۲", "1405/03/01", "البرز", 234567 * kScale,
                {{"قلم", "3", "78189", "234567", "بسته ۱۲ عددی"}})})
        QVERIFY2(archive.fileInvoice(e), qPrintable(archive.errorString()));
}

QStringList TestScreenWords::mainWindowFigures(bool persian)
{
    // Quantities and prices mix Persian and ASCII digits across the two rows, and the fourth cell
    // of each row is left empty before CalcAll runs. Only the fifth cell of the first row holds
    // the Persian words that figuresFollowTheSetting compares as typed.
    QList<InvoiceItem> items(2);
    items[0].cells = {"خودکار", "۱۲", "25000", "", "بسته ۱۲ عددی"};
    items[1].cells = {"دفتر", "5", "۸۰۰۰۰", "", ""};
    m_window->document()->items()->setItems(items);
    m_window->CalcAll();
    // The setting as the user changes it: its button on the settings tab, on and off again
    // when it should end off.
    Ribbon *ribbon = m_window->ribbon();
    // Page 2 is the settings tab, where the Persian-digits button lives.
    ribbon->setCurrentPage(2);
    auto *button = m_window->findChild<QToolButton *>("btn_actPersianDigits");
    for (int click = 0; click < (persian ? 1 : 2); ++click)
        QTest::mouseClick(button, Qt::LeftButton);
    // On a mismatch this returns a single text with no digit, so the caller's anyDigit check fails
    // the row instead of passing over nothing.
    if (m_window->action("actPersianDigits")->isChecked() != persian)
        return {"the setting did not follow its button"};

    QStringList shown;
    InvoiceGrid *grid = m_window->grid();
    const QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            // shownText gives the text as the grid paints it, after digit conversion.
            const QString text = grid->shownText(model->index(row, column));
            // Words typed around digits stay as typed.
            shown.append(text.contains(u"بسته") ? "typed:" + text : text);
        }
    }
    // Adds the footer text of every column and then the lblSamAll label, so that totals are
    // checked along with the cells.
    auto *footer = qobject_cast<GridFooter *>(grid->footer());
    for (int column = 0; column < model->columnCount(); ++column)
        shown.append(footer->text(column));
    shown.append(m_window->findChild<QLabel *>("lblSamAll")->text());
    return shown;
}

QStringList TestScreenWords::archiveFigures(Database &db, bool persian)
{
    Archive archive(db);
    // A fixed US English locale means that any Persian digit shown comes from setPersianDigits and
    // not from the locale.
    ArchiveWindow window(archive, &m_messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.setPersianDigits(persian);
    window.search();
    QStringList shown;
    // Only the cells PersianText::isFigure accepts are kept; names and other words are dropped.
    for (const QString &text : shownCells(window.resultsView())) {
        if (PersianText::isFigure(text))
            shown.append(text);
    }
    // Returned when the search listed no figure at all. It holds no digit, so the row fails.
    if (shown.isEmpty())
        return {"nothing listed"};
    shown.append(window.totalsLabel()->text());
    return shown;
}

QStringList TestScreenWords::customersFigures(Database &db, bool persian)
{
    // Collects only the labels containing the given Persian word. If there are none, the empty
    // list fails the caller's isEmpty check.
    CustomersWindow window(db, &m_messages);
    window.setPersianDigits(persian);
    QStringList shown;
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().contains(u"مشتری"))
            shown.append(label->text());
    }
    return shown;
}

QStringList TestScreenWords::salesFigures(Database &db, bool persian)
{
    Archive archive(db);
    SalesWindow window(archive, &m_messages, QLocale(QLocale::English, QLocale::UnitedStates), nullptr,
                       salesDay);
    window.setPersianDigits(persian);
    // Every cell of tblSales is kept, but only the figures from tblGoods.
    QStringList shown = shownCells(window.findChild<QTableView *>("tblSales"));
    for (const QString &text : shownCells(window.findChild<QTableView *>("tblGoods"))) {
        if (PersianText::isFigure(text))
            shown.append(text);
    }
    shown.append(window.findChild<QLabel *>("lblSummary")->text());
    // The labels of both chart axes, the period categories and the amount labels, must follow the
    // setting as well.
    for (QAbstractAxis *axis : window.chartView()->chart()->axes()) {
        if (auto *periods = qobject_cast<QBarCategoryAxis *>(axis))
            shown += periods->categories();
        if (auto *amounts = qobject_cast<QCategoryAxis *>(axis))
            shown += amounts->categoriesLabels();
    }
    return shown;
}

void TestScreenWords::figuresFollowTheSetting_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("persian");
    // Eight rows in all: each of the four windows with Persian digits on and with them off.
    for (const char *window : {"main", "archive", "customers", "sales"}) {
        QTest::addRow("%s, persian digits", window) << QString(window) << true;
        QTest::addRow("%s, ascii digits", window) << QString(window) << false;
    }
}

void TestScreenWords::figuresFollowTheSetting()
{
    QFETCH(QString, window);
    QFETCH(bool, persian);
    // A new database per row, so invoices filed by one row never show up in another.
    Database db;
    QVERIFY2(db.open(QString("sqlite:%1/figures-%2.sqlite").arg(m_folder.path()).arg(++m_databases)),
             qPrintable(db.errorString()));
    fileSampleInvoices(db);
    // A QVERIFY inside fileSampleInvoices returns only from that helper, so the failure is checked
    // here before any window is read.
    if (QTest::currentTestFailed())
        return;
    // The main window row fills the grid directly, so the database is not passed to it.
    const QStringList shown = window == "main"        ? mainWindowFigures(persian)
                              : window == "archive"   ? archiveFigures(db, persian)
                              : window == "customers" ? customersFigures(db, persian)
                                                      : salesFigures(db, persian);
    QVERIFY(!shown.isEmpty());
    bool anyDigit = false;
    for (const QString &text : shown) {
        // Texts marked "typed:" must come back exactly as typed, Persian digits included, even
        // when the setting asks for ASCII digits. They are left out of the digit checks.
        if (text.startsWith("typed:")) {
            QCOMPARE(text, QString("typed:بسته ۱۲ عددی"));
            continue;
        }
        // Set once any text shows a digit. A list of digit-free texts, such as a helper's failure
        // marker, then fails at the end.
        anyDigit = anyDigit || hasAsciiDigit(text) || hasOtherDigit(text);
        // With Persian digits on, no ASCII digit may appear; with them off, no Persian or
        // Arabic-Indic digit may appear. A failure prints the whole list.
        QVERIFY2(!(persian ? hasAsciiDigit(text) : hasOtherDigit(text)), qPrintable(shown.join(" | ")));
    }
    QVERIFY2(anyDigit, qPrintable(shown.join(" | ")));
    // Building and filling the window must not have reported any error.
    QVERIFY(m_messages.errors.isEmpty());
}

std::pair<QString, QString> TestScreenWords::messageAndPath(PathSite site)
{
    // A Persian folder in the path: read right to left without isolation, its parts swap.
    const QString folder = m_folder.filePath("فاکتورها");
    // Folders stand at the names the sales window is asked to save to, so writing the CSV or the
    // PNG fails.
    QDir().mkpath(folder + "/sales.csv");
    QDir().mkpath(folder + "/sales.png");
    switch (site) {
    case PathSite::SalesCsv:
    case PathSite::SalesChart: {
        Database db;
        // If the database cannot open, the empty pair returned here fails the row with "no message
        // named the path".
        if (!db.open(QString("sqlite:%1/paths-%2.sqlite").arg(m_folder.path()).arg(++m_databases)))
            return {};
        Archive archive(db);
        SalesWindow window(archive, &m_messages, QLocale::c(), nullptr, salesDay);
        // A folder where the file should go: it cannot be written.
        const QString path = folder + (site == PathSite::SalesCsv ? "/sales.csv" : "/sales.png");
        // The save dialog is answered with this path.
        m_messages.saveAnswers = {path};
        QTest::mouseClick(window.findChild<QPushButton *>(site == PathSite::SalesCsv ? "btnCsv" : "btnPng"),
                          Qt::LeftButton);
        // value(0) returns an empty string when no error was recorded, and the empty string fails
        // the caller's check.
        return {m_messages.errors.value(0), path};
    }
    case PathSite::OffDaysRead:
    case PathSite::OffDaysWrite: {
        // The calendar is given no path. The test therefore makes a Persian-named folder current,
        // and restores the previous current folder before returning.
        const QString previous = QDir::currentPath();
        // Separate folders for reading and writing, so the entry one case leaves behind does not
        // disturb the other.
        const QString work =
            m_folder.filePath(site == PathSite::OffDaysRead ? "تعطیل/خواندن" : "تعطیل/نوشتن");
        QDir().mkpath(work);
        QDir::setCurrent(work);
        if (site == PathSite::OffDaysRead) {
            // Not a file: it cannot be read.
            QDir().mkpath("OffDays.Txt");
            // Building the calendar is enough to make it read. It is destroyed at the end of this
            // block.
            KVSunCalendar calendar(&m_messages, true);
        } else {
            QFile file("OffDays.Txt");
            file.open(QIODevice::WriteOnly);
            file.write("1390/11/04\r\n");
            file.close();
            // The list file is readable at this point, so the only failure comes later, at the
            // write.
            auto calendar = std::make_unique<KVSunCalendar>(&m_messages, true);
            // Taken away while the calendar shows: the list cannot be written back.
            QFile::remove("OffDays.Txt");
            QDir().mkpath("OffDays.Txt");
            // Destroying the calendar is what attempts the write-back that fails here.
            calendar.reset();
        }
        const QString path = QDir(work).filePath("OffDays.Txt");
        QDir::setCurrent(previous);
        return {m_messages.errors.value(0), path};
    }
    case PathSite::RibbonCaption: {
        // The caption names only the file, so the displayed form of the bare file name is what
        // gets compared.
        const QString path = folder + "/1405-09-21-Mehr.KVT";
        m_window->document()->setCurrentFile(path);
        m_window->CalcAll();
        return {m_window->ribbon()->caption(), QFileInfo(path).fileName()};
    }
    case PathSite::RootCertificate: {
        const QString path = folder + "/root.crt";
        QString error;
        // The path is percent-encoded into the sslrootcert query of a PostgreSQL address. root.crt
        // is never created, so fileProblem has a missing file to report. A parse failure yields an
        // empty message.
        const auto address = ServerAddress::parse("postgresql://shop@localhost:5432/tolvex?sslrootcert=" +
                                                      QString::fromLatin1(QUrl::toPercentEncoding(path)),
                                                  &error);
        return {address ? address->fileProblem() : QString(), path};
    }
    }
    return {};
}

void TestScreenWords::pathsInMessagesReadAsWritten_data()
{
    QTest::addColumn<PathSite>("site");
    QTest::newRow("sales table as CSV") << PathSite::SalesCsv;
    QTest::newRow("sales chart as PNG") << PathSite::SalesChart;
    QTest::newRow("days off unread") << PathSite::OffDaysRead;
    QTest::newRow("days off unwritten") << PathSite::OffDaysWrite;
    QTest::newRow("ribbon caption") << PathSite::RibbonCaption;
    QTest::newRow("root certificate") << PathSite::RootCertificate;
}

void TestScreenWords::pathsInMessagesReadAsWritten()
{
    QFETCH(PathSite, site);
    // message is the text found at the site, and path is the plain path it should name.
    const auto [message, path] = messageAndPath(site);
    QVERIFY2(!message.isEmpty(), "no message named the path");
    // The path is one left-to-right run set apart from the Persian words around it.
    QVERIFY2(message.contains(PersianText::displayPath(path)), qPrintable(message));
}

QTEST_MAIN(TestScreenWords)
#include "tst_screenwords.moc"
