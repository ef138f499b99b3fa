/*
 * Drives the preview page of a real main window by keys, the wheel, mouse clicks and the find box.
 * It checks which notebook page shows, the zoom text, the page in view, the horizontal scroll and
 * where focus lands. Each test starts with a new window using US English number formats. fill puts
 * rows into the document and recalculates it, openPreview switches to the preview through the
 * quick-access button, and perform plays one scripted step. The find tests press Return until an
 * information message reports that the search is done, recording each highlighted page and
 * rectangle. The export test blocks the chosen path and checks the single error that names it.
 */
#include "app/TfrmTolvexMain.h"
#include "core/PersianText.h"
#include "core/TextFolding.h"
#include "report/ReportPreview.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

// The preview page driven as a user drives it: keys, the wheel and the find box on the real
// main window.
class TestPreviewKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void previewKeys_data();
    void previewKeys();
    void findEveryOccurrence_data();
    void findEveryOccurrence();
    void findAcrossALineBreak();
    void failedExportIsolatesThePath_data();
    void failedExportIsolatesThePath();

private:
    // Row i's description is cells[i] when given and not empty, "Item i+1" otherwise.
    void fill(int rows, const QStringList &cells = {});
    void openPreview();
    // One step of a user's script: a key ("Esc", "Ctrl++", "Left*40"), the wheel ("Ctrl+WheelUp"),
    // or a move: "Find" (Ctrl+F), "EscInFind", "Pages" (a click on the pages), "Zoom=115"
    // (typed in the zoom list).
    void perform(const QString &step);
    // Sends a wheel event at the middle of the preview's viewport, to whichever child lies there,
    // with the given delta and modifiers.
    void turnWheel(int delta, Qt::KeyboardModifiers modifiers);
    // Opens the find box with Ctrl+F and types text in it.
    QDialog *openFindBox(const QString &text);
    // Whether the top-right corner of the current page lies within the viewport's horizontal
    // range.
    bool rightEdgeInView() const;
    // Walks from the focus widget up through its parents. The first one with the given name
    // decides, and only when it is visible.
    bool focusIsIn(const QString &name) const;
    QStackedWidget *notebook() const { return m_window->findChild<QStackedWidget *>("Notebook1"); }
    QDialog *findBox() const { return m_window->findChild<QDialog *>("findDialog"); }

    RecordingMessages m_messages;
    std::unique_ptr<TfrmTolvexMain> m_window;
};

void TestPreviewKeys::initTestCase()
{
    TestSupport::prepare();
}

void TestPreviewKeys::init()
{
    m_messages = RecordingMessages();
    m_window = std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options());
    m_window->setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPreviewKeys::cleanup()
{
    // The find box is closed before the window goes.
    if (QDialog *box = findBox())
        box->close();
    m_window->document()->setModified(false);
    m_window.reset();
}

void TestPreviewKeys::fill(int rows, const QStringList &cells)
{
    QList<InvoiceItem> items(rows);
    for (int i = 0; i < rows; ++i) {
        // value() returns an empty string past the end of cells, so a short list names only the
        // first rows. Every row has quantity 2 and price 1500.
        const QString cell = cells.value(i);
        items[i].cells = {cell.isEmpty() ? QString("Item %1").arg(i + 1) : cell, "2", "1500", "", ""};
    }
    m_window->document()->items()->setItems(items);
    m_window->findChild<QLineEdit *>("edtCustName")->setText("Sara");
    m_window->CalcAll();
}

void TestPreviewKeys::openPreview()
{
    auto *button = m_window->findChild<QToolButton *>("qat_acPreview");
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // The preview button switches the notebook to its second page, index 1.
    QCOMPARE(notebook()->currentIndex(), 1);
}

void TestPreviewKeys::turnWheel(int delta, Qt::KeyboardModifiers modifiers)
{
    Report::ReportPreview *preview = m_window->preview();
    const QPoint middle = preview->viewport()->rect().center();
    // The page widget usually lies under the middle; when nothing does, the viewport itself
    // receives the event.
    QWidget *under = preview->viewport()->childAt(middle);
    QWidget *target = under ? under : preview->viewport();
    const QPoint local = target->mapFrom(preview->viewport(), middle);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // As the platform delivers it: to the widget under the pointer, and on to its parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

QDialog *TestPreviewKeys::openFindBox(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    // Ctrl+F goes to whatever has focus, as a typed shortcut would, and falls back to the window.
    QTest::keyClick(focus ? focus : m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QDialog *box = findBox();
    // Returns null when the shortcut did not show the box, and callers check for that.
    if (!box || !box->isVisible())
        return nullptr;
    auto *field = box->findChild<QLineEdit *>("findText");
    // Ctrl+A selects any earlier text so the typed text replaces it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    TestSupport::typeText(field, text);
    return box;
}

void TestPreviewKeys::perform(const QString &step)
{
    // "Left*40" splits into "Left" and "40" and is played 40 times, while a step without '*' is
    // played once.
    const QStringList parts = step.split('*');
    const int times = parts.size() > 1 ? parts.at(1).toInt() : 1;
    const QString what = parts.at(0);
    for (int i = 0; i < times; ++i) {
        // Focus is read again on every repeat because a step can move it, for example Esc leaving
        // the preview.
        QWidget *focus = QApplication::focusWidget();
        QWidget *target = focus ? focus : m_window.get();
        if (what == "Esc") {
            QTest::keyClick(target, Qt::Key_Escape);
        } else if (what == "Ctrl++") {
            QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier);
        } else if (what == "Ctrl+=") {
            QTest::keyClick(target, Qt::Key_Equal, Qt::ControlModifier);
        } else if (what == "Ctrl+Keypad+") {
            QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        } else if (what == "Ctrl+-") {
            QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
        } else if (what == "Left") {
            QTest::keyClick(target, Qt::Key_Left);
        } else if (what == "PgDn") {
            QTest::keyClick(target, Qt::Key_PageDown);
        } else if (what == "Ctrl+WheelUp") {
            turnWheel(QWheelEvent::DefaultDeltasPerStep, Qt::ControlModifier);
        } else if (what == "Ctrl+WheelDown") {
            turnWheel(-QWheelEvent::DefaultDeltasPerStep, Qt::ControlModifier);
        } else if (what == "Ctrl+HalfWheelUp") {
            // Half a standard step, so whole zoom steps need two of these.
            turnWheel(QWheelEvent::DefaultDeltasPerStep / 2, Qt::ControlModifier);
        } else if (what == "WheelDown") {
            turnWheel(-QWheelEvent::DefaultDeltasPerStep, Qt::NoModifier);
        } else if (what == "Find") {
            QVERIFY(openFindBox("Item"));
        } else if (what == "EscInFind") {
            QTest::keyClick(findBox()->findChild<QLineEdit *>("findText"), Qt::Key_Escape);
        } else if (what == "Pages") {
            QWidget *pages = m_window->preview()->widget();
            // Clicks the middle of the visible part of the pages, then makes the window active
            // again before the next step.
            QTest::mouseClick(pages, Qt::LeftButton, {}, pages->visibleRegion().boundingRect().center());
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        } else if (what.startsWith("Zoom=")) {
            auto *list = m_window->findChild<QComboBox *>("cbb1");
            QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
            QTest::keyClick(list->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            // Types the part after "Zoom=", for example "115", and Return applies it.
            QTest::keyClicks(list->lineEdit(), what.mid(5));
            QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
}

bool TestPreviewKeys::rightEdgeInView() const
{
    Report::ReportPreview *preview = m_window->preview();
    // currentPage() counts from 1, while pageRect() takes a 0-based index.
    const QRect page = preview->pageRect(preview->currentPage() - 1);
    // Maps the page's top-right corner from the pages widget into viewport coordinates; it is in
    // view when its x is between 0 and the viewport width.
    const QPoint edge = preview->widget()->mapTo(preview->viewport(), QPoint(page.right(), page.top()));
    return edge.x() >= 0 && edge.x() < preview->viewport()->width();
}

bool TestPreviewKeys::focusIsIn(const QString &name) const
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->objectName() == name)
            return widget->isVisible();
    }
    return false;
}

void TestPreviewKeys::previewKeys_data()
{
    QTest::addColumn<QString>("typingIn");  // clicked before the preview; empty: where the window starts
    QTest::addColumn<QStringList>("steps"); // on the preview page
    QTest::addColumn<int>("pageShown");     // 0 the edit page, 1 the preview
    QTest::addColumn<bool>("findBoxShown");
    QTest::addColumn<QString>("zoom");       // in the zoom list; empty: not looked at
    QTest::addColumn<int>("previewPage");    // the page in view; 0: not looked at
    QTest::addColumn<bool>("rightEdge");     // in view, on a page wider than the view
    QTest::addColumn<QString>("focusAfter"); // on the edit page; empty: not looked at

    // In each Escape row, the preview is left and focus must return to the field clicked before it
    // opened. With no field clicked, focus goes to edtNumber.
    QTest::newRow("Escape goes back, typing where it was")
        << "edtCustName" << QStringList{"Esc"} << 0 << false << "" << 0 << false << "edtCustName";
    QTest::newRow("Escape goes back to the notes")
        << "memNote" << QStringList{"Esc"} << 0 << false << "" << 0 << false << "memNote";
    QTest::newRow("Escape goes back to the date")
        << "edtDate" << QStringList{"Esc"} << 0 << false << "" << 0 << false << "edtDate";
    QTest::newRow("Escape goes back to the grid")
        << "Gride1" << QStringList{"Esc"} << 0 << false << "" << 0 << false << "Gride1";
    QTest::newRow("Escape goes back to the first field")
        << "" << QStringList{"Esc"} << 0 << false << "" << 0 << false << "edtNumber";
    QTest::newRow("Escape from the zoom list goes back to the notes")
        << "memNote" << QStringList{"Zoom=150", "Esc"} << 0 << false << "" << 0 << false << "memNote";
    // A first Escape only closes the find box and leaves the preview showing; a second one leaves
    // the preview.
    QTest::newRow("Escape in the pages closes the find box first")
        << "edtCustName" << QStringList{"Find", "Pages", "Esc"} << 1 << false << "" << 0 << false << "";
    QTest::newRow("a second Escape goes back") << "edtCustName" << QStringList{"Find", "Pages", "Esc", "Esc"}
                                               << 0 << false << "" << 0 << false << "edtCustName";
    QTest::newRow("Escape in the find box closes it")
        << "edtCustName" << QStringList{"Find", "EscInFind"} << 1 << false << "" << 0 << false << "";
    QTest::newRow("then Escape goes back") << "memNote" << QStringList{"Find", "EscInFind", "Esc"} << 0
                                           << false << "" << 0 << false << "memNote";

    // Zoom rows expect steps of 10 %: from 100 %, Ctrl++ gives 110 % and ten presses give 200 %,
    // where zooming in stops. Three presses in and one out give 120 %.
    QTest::newRow("Ctrl++ at 110 %") << "" << QStringList{"Ctrl++"} << 1 << false << "110 %" << 1 << true
                                     << "";
    QTest::newRow("Ctrl+= as Ctrl++")
        << "" << QStringList{"Ctrl+="} << 1 << false << "110 %" << 1 << true << "";
    QTest::newRow("Ctrl with the keypad's +")
        << "" << QStringList{"Ctrl+Keypad+"} << 1 << false << "110 %" << 1 << true << "";
    QTest::newRow("Ctrl+-") << "" << QStringList{"Ctrl+-"} << 1 << false << "90 %" << 1 << false << "";
    QTest::newRow("Ctrl++ to 200 %") << "" << QStringList{"Ctrl++*10"} << 1 << false << "200 %" << 1 << true
                                     << "";
    QTest::newRow("in and out") << "" << QStringList{"Ctrl++*3", "Ctrl+-"} << 1 << false << "120 %" << 1
                                << true << "";
    // A typed value steps by 10 % from itself, not from a fixed list: 115 % becomes 125 % and 29 %
    // becomes 39 %.
    QTest::newRow("a typed 115 % steps to 125 %")
        << "" << QStringList{"Zoom=115", "Pages", "Ctrl++"} << 1 << false << "125 %" << 1 << true << "";
    QTest::newRow("a typed 29 % steps to 39 %")
        << "" << QStringList{"Zoom=29", "Pages", "Ctrl++"} << 1 << false << "39 %" << 1 << false << "";
    QTest::newRow("Ctrl+wheel forward")
        << "" << QStringList{"Ctrl+WheelUp*2"} << 1 << false << "120 %" << 1 << true << "";
    QTest::newRow("Ctrl+wheel back") << "" << QStringList{"Ctrl+WheelDown"} << 1 << false << "90 %" << 1
                                     << false << "";
    // Three half steps add up to one and a half whole steps, so one step is expected: 110 %.
    QTest::newRow("a fine wheel steps once in two turns")
        << "" << QStringList{"Ctrl+HalfWheelUp*3"} << 1 << false << "110 %" << 1 << true << "";
    // Without Ctrl the wheel scrolls and the zoom stays at 100 %.
    QTest::newRow("the wheel alone scrolls")
        << "" << QStringList{"WheelDown*3"} << 1 << false << "100 %" << 1 << false << "";
    // At 200 % the page is wider than the view. After scrolling to the left, moving to page 2 must
    // show that page's right edge.
    QTest::newRow("200 %, scrolled left, the next page starts at its right edge")
        << "" << QStringList{"Ctrl++*10", "Left*80", "PgDn*12"} << 1 << false << "200 %" << 2 << true << "";
    QTest::newRow("Ctrl+wheel to 200 % on the next page")
        << "" << QStringList{"PgDn*4", "Ctrl+WheelUp*10"} << 1 << false << "200 %" << 0 << true << "";
}

void TestPreviewKeys::previewKeys()
{
    QFETCH(QString, typingIn);
    QFETCH(QStringList, steps);
    QFETCH(int, pageShown);
    QFETCH(bool, findBoxShown);
    QFETCH(QString, zoom);
    QFETCH(int, previewPage);
    QFETCH(bool, rightEdge);
    QFETCH(QString, focusAfter);
    fill(60);
    if (!typingIn.isEmpty()) {
        auto *widget = m_window->findChild<QWidget *>(typingIn);
        QVERIFY(widget);
        // For the grid, a click in the cell at row 2, column 1 gives it focus; other widgets are
        // clicked through their focus proxy when they have one.
        if (auto *grid = qobject_cast<InvoiceGrid *>(widget)) {
            const QModelIndex cell = grid->model()->index(2, 1);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        } else {
            QTest::mouseClick(widget->focusProxy() ? widget->focusProxy() : widget, Qt::LeftButton);
        }
        QTRY_VERIFY(focusIsIn(typingIn));
    }
    openPreview();
    Report::ReportPreview *preview = m_window->preview();
    // Opening the preview must move focus to the preview itself, which the key steps depend on.
    QTRY_COMPARE(QApplication::focusWidget(), preview);

    for (const QString &step : steps) {
        perform(step);
        // A failed check inside perform returns only from perform, so the loop stops here instead
        // of playing further steps.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(notebook()->currentIndex(), pageShown);
    QCOMPARE(findBox() && findBox()->isVisible(), findBoxShown);
    if (!zoom.isEmpty())
        QCOMPARE(m_window->findChild<QComboBox *>("cbb1")->currentText(), zoom);
    if (previewPage)
        QCOMPARE(preview->currentPage(), previewPage);
    if (rightEdge) {
        // Without a horizontal scroll range, the whole page is in view and the right-edge check
        // would prove nothing.
        QVERIFY2(preview->horizontalScrollBar()->maximum() > 0, "the page fits the view");
        QVERIFY(rightEdgeInView());
    }
    if (!focusAfter.isEmpty()) {
        QWidget *focus = QApplication::focusWidget();
        QTRY_VERIFY2(focusIsIn(focusAfter), qPrintable(focus ? focus->objectName() : QString("nothing")));
    }
    QVERIFY(m_messages.errors.isEmpty());
}

void TestPreviewKeys::findEveryOccurrence_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("cells"); // descriptions of the first rows
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("hitPages"); // from 0, in order

    // The hit pages count each occurrence, not each row: two hits in one text plus one in the next
    // row give three. The search is expected to ignore case.
    QTest::newRow("one in each of three rows")
        << 8 << QStringList{"Pen blue", "Pen red", "Pen black"} << "pen" << QList<int>{0, 0, 0};
    QTest::newRow("two in one text, a third in the next row")
        << 8 << QStringList{"Pen and Pen refill", "Pen"} << "Pen" << QList<int>{0, 0, 0};
    QTest::newRow("two in one Persian text and one as the file keeps it")
        << 8 << QStringList{"خودکار آبی و خودکار قرمز", "خودكار مشكي"} << "خودکار" << QList<int>{0, 0, 0};
    // Sixty empty descriptions, which fill turns into "Item n" except for the three set below. The
    // two hits in row 30 and the one in row 1 are on page 0, and row 55 is on page 1.
    QStringList later(60);
    later[1] = "Needle";
    later[30] = "Needle and needle";
    later[55] = "Needle";
    QTest::newRow("on the later page too") << 60 << later << "needle" << QList<int>{0, 0, 0, 1};
    QTest::newRow("nowhere") << 8 << QStringList{"Pen"} << "zebra" << QList<int>{};
}

void TestPreviewKeys::findEveryOccurrence()
{
    QFETCH(int, rows);
    QFETCH(QStringList, cells);
    QFETCH(QString, typed);
    QFETCH(QList<int>, hitPages);
    fill(rows, cells);
    openPreview();
    QDialog *box = openFindBox(typed);
    QVERIFY(box);
    auto *field = box->findChild<QLineEdit *>("findText");
    Report::ReportPreview *preview = m_window->preview();

    QList<int> pages;
    QList<QRectF> marks;
    // Presses Return up to one more time than there are expected hits, stopping at the first
    // information message, which marks the end of the search.
    for (int press = 0; press <= hitPages.size() && m_messages.informations.isEmpty(); ++press) {
        QTest::keyClick(field, Qt::Key_Return);
        if (!m_messages.informations.isEmpty())
            break;
        const int page = preview->highlightedPage();
        const QRectF mark = preview->highlighted();
        // Each hit must be a new place: an equal rectangle is allowed only on a different page.
        QVERIFY2(!marks.contains(mark) || pages.at(marks.indexOf(mark)) != page, "the same place twice");
        // The mark lies on a text that holds what was typed.
        bool onAText = false;
        // Both the item's lines and the typed text are folded by foldForSearch, so the check
        // matches the same way the search does.
        for (const Report::TextItem &item : preview->report().pages.at(page).texts) {
            onAText =
                onAText ||
                (item.rect.contains(mark) &&
                 foldForSearch(item.lines.join(' ')).contains(foldForSearch(typed), Qt::CaseInsensitive));
        }
        QVERIFY(onAText);
        // The preview must have turned to the hit's page; currentPage() counts from 1.
        QCOMPARE(preview->currentPage(), page + 1);
        pages.append(page);
        marks.append(mark);
    }
    QCOMPARE(pages, hitPages);
    // Exactly one message is expected: "not found" when there are no hits, otherwise the
    // end-of-pages notice.
    QCOMPARE(m_messages.informations.size(), 1);
    if (hitPages.isEmpty()) {
        QCOMPARE(m_messages.informations.first(), QString("«%1» پیدا نشد.").arg(typed));
        return;
    }
    QCOMPARE(
        m_messages.informations.first(),
        QString(
            "جستجو به پایان صفحه‌ها رسید: «%1» پس از این پیدا نشد. جستجوی بعدی از صفحه اول آغاز می‌شود.")
            .arg(typed));
    // And on from the first.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(preview->highlightedPage(), pages.first());
    QCOMPARE(preview->highlighted(), marks.first());
}

void TestPreviewKeys::findAcrossALineBreak()
{
    // One description long enough to wrap in its column, so its text item has more than one line.
    fill(
        3,
        {"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa"});
    openPreview();
    const Report::TextItem *wrapped = nullptr;
    for (const Report::TextItem &item : m_window->preview()->report().pages.first().texts) {
        if (item.lines.size() > 1 && item.lines.first().startsWith("alpha"))
            wrapped = &item;
    }
    QVERIFY2(wrapped, "the description is not wrapped");
    // The words on either side of the first break, as they were typed.
    const QString phrase =
        wrapped->lines.at(0).section(' ', -1) + ' ' + wrapped->lines.at(1).section(' ', 0, 0);
    QDialog *box = openFindBox(phrase);
    QVERIFY(box);
    QTest::keyClick(box->findChild<QLineEdit *>("findText"), Qt::Key_Return);
    QVERIFY2(m_messages.informations.isEmpty(), qPrintable(m_messages.informations.join('\n')));
    const QRectF mark = m_window->preview()->highlighted();
    // Marked on both lines.
    QVERIFY(wrapped->rect.contains(mark));
    // A mark taller than one and a half lines covers both lines, not only the first.
    QVERIFY(mark.height() > 1.5 * wrapped->lineHeight);
}

void TestPreviewKeys::failedExportIsolatesThePath_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>(
        "blocker"); // "folder": a folder has the file's name; "file": a file has the folder's
    QTest::addColumn<QString>("name"); // under the test's folder

    // For "folder", a folder is made at the full path so no file can be written there. For "file",
    // a plain file takes the name of the parent folder.
    QTest::newRow("PDF over a folder") << "actPDF"
                                       << "folder"
                                       << "فاکتورها/2024/فاکتور-57.pdf";
    QTest::newRow("DOC under a file") << "actDOC"
                                      << "file"
                                      << "بایگانی/پرونده/فاکتور.rtf";
    QTest::newRow("JPG over a folder") << "actJPG"
                                       << "folder"
                                       << "تصویرها/فاکتور.jpg";
}

void TestPreviewKeys::failedExportIsolatesThePath()
{
    QFETCH(QString, command);
    QFETCH(QString, blocker);
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (blocker == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        // The parent folder's path, made into a file inside the grandparent folder, which is
        // created first.
        const QString file = QFileInfo(QFileInfo(path).path()).filePath();
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile blocking(file);
        QVERIFY(blocking.open(QIODevice::WriteOnly));
    }
    fill(3);
    // The recorded save dialog answers with this path when the export asks where to write.
    m_messages.saveAnswers.append(path);
    m_window->action(command)->trigger();
    QCOMPARE(m_messages.errors.size(), 1);
    const QString message = m_messages.errors.first();
    // The error must name the path in its display form inside «» and start with the file prefix.
    QVERIFY2(message.contains(QString("«%1»").arg(PersianText::displayPath(path))), qPrintable(message));
    QVERIFY2(message.startsWith("پرونده «"), qPrintable(message));
    // After the failure the window stays on the edit page.
    QCOMPARE(notebook()->currentIndex(), 0);
}

QTEST_MAIN(TestPreviewKeys)
#include "tst_previewkeys.moc"
