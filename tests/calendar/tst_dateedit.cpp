/*
 * Tests a date edit made of a text box and a button that opens a month view in a popup. Each edit
 * built in init gets a fixed clock, so "today" is always 1390/11/04. Each test first types or sets
 * text, or opens the popup by the button or Alt+Down. It then acts on the popup's grid by click,
 * double click or keys. Finally it checks the text box, GetDate, whether the popup is open and
 * where, and the errors the edit reported into RecordingMessages. init builds a new window, edit
 * and message sink for every test, and cleanup closes a popup that is still open before deleting
 * the window.
 */
#include "support/KeyTyping.h"
#include "support/RecordingMessages.h"
#include "widgets/KVSunCalendar.h"
#include "widgets/TKVCalendarEdit.h"
#include "widgets/TKVStringGrid.h"

#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Error expected when the month part is refused; refusedTextsOpenOnToday expects it for
// "1390/13/01" and for the six-character "1390/1", but not for "90/1".
const QString kMonthMessage = ".ماه اشتباه وارد شده است";
// Text that the single error for a clock beyond the range must contain, checked in
// clockOutsideTheRangeIsReported.
const QString kOutsideClock = "تاریخ سیستم";

// Handed to every edit built in init, so "today" and every expected date stay the same whatever
// the machine's date.
TKVCalendarEdit::Clock fixedClock()
{
    return [] { return QDate(2012, 1, 24); }; // 1390/11/04
}

// Keys as the keyboard sends them: to the open popup, or else the focused widget.
QWidget *const kFocusedWidget = nullptr;

} // namespace

// Qt Test case run by QTEST_MAIN: each private slot is a test, a slot ending in _data fills the
// rows for the test of the same name, and init and cleanup run around every test.
class TestDateEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Run before every test and every data row, so each one starts with no recorded errors and an
    // edit showing today.
    void init();
    void cleanup();

    void startsAtToday();
    void valueIsTenSingleByteCharacters_data();
    void valueIsTenSingleByteCharacters();
    void popupOpensOnTheTypedDate();
    void clickedDaysAreWritten();
    void refusedTextsOpenOnToday_data();
    void refusedTextsOpenOnToday();
    void popupOpensUnderTheButton();
    void clickingElsewhereCloses();
    void keyboardOpensThePopup();
    void outsideDaysAreNotSelected_data();
    void outsideDaysAreNotSelected();
    void persianDigitsOpenThePopup_data();
    void persianDigitsOpenThePopup();
    void clickElsewhereReachesTheClickedField_data();
    void clickElsewhereReachesTheClickedField();
    void keyboardLeavesThePointer();
    void keysStepMonthsAndYears();
    void framedLikeALineEdit_data();
    void framedLikeALineEdit();
    void clockOutsideTheRangeIsReported();
    void linkedEditFollows();
    void downPicture();

private:
    void clickDay(int day, int row);
    void openPopup();

    // Gathers the errors the edit reports, so tests compare a list of texts instead of dealing
    // with message boxes.
    RecordingMessages m_messages;
    // Owns the top-level window; the edit is its child, so resetting this pointer in cleanup
    // deletes the edit as well.
    std::unique_ptr<QWidget> m_window;
    // Not owning; valid only between init and cleanup.
    TKVCalendarEdit *m_edit = nullptr;
};

void TestDateEdit::init()
{
    // A fresh value drops errors left by the previous test, since checks such as errors.isEmpty()
    // and errors.size() count from zero.
    m_messages = RecordingMessages();
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 120);
    m_edit = new TKVCalendarEdit(&m_messages, m_window.get(), fixedClock());
    // The edit spans x 100 to 198, which leaves the strip left of it free for the other field in
    // clickElsewhereReachesTheClickedField.
    m_edit->setGeometry(100, 10, 99, 20);
    m_window->show();
    // Key clicks and popups need an active window; if the wait times out, QVERIFY fails the test
    // that follows.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDateEdit::cleanup()
{
    // popup() is null once the popup has closed, as the QTRY_VERIFY(!popup()) checks show, so it
    // is tested before close() is called.
    if (m_edit->popup())
        m_edit->popup()->close();
    m_window.reset();
}

void TestDateEdit::openPopup()
{
    // With no position given, QTest clicks the centre of the button.
    QTest::mouseClick(m_edit->button(), Qt::LeftButton);
    // QTRY_VERIFY polls until its timeout, because the popup is shown through the event loop and
    // not at once.
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
}

// Clicks the cell of the given day in the given row of the open month view.
void TestDateEdit::clickDay(int day, int row)
{
    // Row 0 of the grid is the weekday header, so week rows are numbered from 1.
    TKVStringGrid *grid = m_edit->calendar()->grid();
    // Searches the row, because the same number can appear twice in one grid: for Bahman 1390,
    // days 24 to 30 of Dey fill row 1 and Bahman 24 to 30 sit further down.
    for (int col = 0; col < 7; ++col) {
        if (grid->cellDate(col, row) == day) {
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(col, row).center());
            return;
        }
    }
    // QFAIL marks the test failed and returns only from this helper; the calling test's later
    // checks still run.
    QFAIL("no such day in that row");
}

void TestDateEdit::startsAtToday()
{
    // Comes from fixedClock: 24 January 2012 is read as 1390/11/04.
    QCOMPARE(m_edit->GetDate(), QString("1390/11/04"));
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/04"));
    // Built without a clock, this edit starts at the machine's current date converted by
    // SolarCalendar::ToFarsiDate.
    TKVCalendarEdit now(&m_messages);
    QCOMPARE(now.GetDate(), SolarCalendar::ToFarsiDate(QDate::currentDate()));
    // The button takes 23 pixels at the left, inside the frame; the text box the rest.
    QCOMPARE(m_edit->button()->width(), 23);
    // The button sits inside the frame at the left edge, within the first four pixels.
    QVERIFY(m_edit->button()->x() < 4);
    // The text box starts at or past the button's right edge, so the two never overlap.
    QVERIFY(m_edit->lineEdit()->x() >= m_edit->button()->geometry().right());
}

void TestDateEdit::valueIsTenSingleByteCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    // Eleven characters: GetDate keeps the first ten.
    QTest::newRow("longer text cut to ten") << "1390/11/04x"
                                            << "1390/11/04";
    QTest::newRow("short text as typed") << "90/1/5"
                                         << "90/1/5";
    // Persian digits come back from GetDate as ASCII digits.
    QTest::newRow("persian digits as ascii") << "۱۳۹۰/۱۱/۰۴"
                                             << "1390/11/04";
    // Each character the single-byte code page cannot hold comes back as one '?'.
    QTest::newRow("letters the code page lacks") << "中文"
                                                 << "??";
}

void TestDateEdit::valueIsTenSingleByteCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    // Clearing and focusing first makes typeText start from an empty box; setText would not send
    // key events.
    m_edit->lineEdit()->clear();
    m_edit->lineEdit()->setFocus();
    TestSupport::typeText(m_edit->lineEdit(), typed);
    // The text box keeps exactly what was typed; only GetDate converts and cuts.
    QCOMPARE(m_edit->lineEdit()->text(), typed);
    QCOMPARE(m_edit->GetDate(), value);
    // Setting the value keeps ten characters as the single-byte field holds them.
    m_edit->SetDate(typed + "0123456789");
    // Unlike typing, SetDate writes the converted, cut value back into the text box: "90/1/5" plus
    // "0123456789" becomes "90/1/50123".
    QCOMPARE(m_edit->lineEdit()->text(), m_edit->GetDate());
    QCOMPARE(m_edit->GetDate().size(), 10);
    // startsWith, because value can be shorter than the ten characters SetDate keeps.
    QVERIFY(m_edit->GetDate().startsWith(value));
}

void TestDateEdit::popupOpensOnTheTypedDate()
{
    // The short form "90/1/5" is read as 1390/01/05 when the popup opens.
    m_edit->lineEdit()->setText("90/1/5");
    openPopup();
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1390/01/05"));
    QCOMPARE(m_edit->calendar()->size(), QSize(228, 186));
    QCOMPARE(m_edit->popup()->size(), QSize(228, 186));
    // With ExitOnSelect off, a single click writes its day and leaves the popup open; only a
    // double click or Enter closes it.
    QVERIFY(!m_edit->calendar()->ExitOnSelect());
    // Opening the popup does not rewrite the short text in the long form.
    QCOMPARE(m_edit->lineEdit()->text(), QString("90/1/5"));
    QVERIFY(m_messages.errors.isEmpty());
}

void TestDateEdit::clickedDaysAreWritten()
{
    openPopup();
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1390/11/04"));
    // In Bahman 1390, day 1 is at column 0 of row 2, so day 10 is in row 3, day 20 in row 4 and
    // day 25 in row 5.
    clickDay(10, 3);
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/10"));
    clickDay(20, 4);
    clickDay(25, 5);
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/25"));
    // Three single clicks have written their days, and the popup is still open.
    QVERIFY(m_edit->popup()->isVisible());

    TKVStringGrid *grid = m_edit->calendar()->grid();
    // Cell (1,3) is Bahman 9, since row 3 starts with day 8 at column 0; the double click writes
    // it and closes the popup.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 3).center());
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/09"));
    QTRY_VERIFY(!m_edit->popup());
    QCOMPARE(m_edit->GetDate(), QString("1390/11/09"));
}

void TestDateEdit::refusedTextsOpenOnToday_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    // Each row is a text the popup refuses; it opens on today instead and reports the listed
    // errors.
    QTest::newRow("month 13") << "1390/13/01" << QStringList{kMonthMessage};
    QTest::newRow("six characters without a day") << "1390/1" << QStringList{kMonthMessage};
    // A four-character text raises no error but still opens on today.
    QTest::newRow("four characters are not checked") << "90/1" << QStringList{};
}

void TestDateEdit::refusedTextsOpenOnToday()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    m_edit->lineEdit()->setText(typed);
    openPopup();
    // Comparing the whole list also checks that the error was reported exactly once.
    QCOMPARE(m_messages.errors, messages);
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1390/11/04"));
    // The refused text is left in the box as typed.
    QCOMPARE(m_edit->lineEdit()->text(), typed);
}

void TestDateEdit::popupOpensUnderTheButton()
{
    QToolButton *button = m_edit->button();
    const QPoint pressed(5, 6);
    // The pointer is put on the pressed spot (5,6), so a popup placed at the pointer would land
    // elsewhere than one placed at the button's bottom-left corner.
    QCursor::setPos(button->mapToGlobal(pressed));
    // Some platforms ignore QCursor::setPos; the test skips there instead of checking a placement
    // it cannot set up.
    if (QCursor::pos() != button->mapToGlobal(pressed))
        QSKIP("this platform does not move the mouse pointer");
    QTest::mouseClick(button, Qt::LeftButton, {}, pressed);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
    // Expected place: the button's bottom-left corner in screen coordinates.
    QCOMPARE(m_edit->popup()->pos(), button->mapToGlobal(QPoint(0, button->height())));
}

void TestDateEdit::clickingElsewhereCloses()
{
    openPopup();
    clickDay(10, 3);
    // A press outside a popup reaches the popup, which closes; the press is not a day.
    QTest::mouseClick(m_edit->popup(), Qt::LeftButton, {}, QPoint(-20, -20));
    QTRY_VERIFY(!m_edit->popup());
    // The day written by the earlier single click stays after the popup closes this way.
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/10"));
}

void TestDateEdit::keyboardOpensThePopup()
{
    m_edit->lineEdit()->setFocus();
    // Alt+Down in the text box opens the popup without the mouse.
    QTest::keyClick(m_edit->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
    // The arrows move the day, Enter takes it and closes the view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    // The grid reads right to left, so Left moves to the next day: 04 becomes 05.
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/05"));
    // Sent to whatever has the focus after opening, which must be inside the popup for Enter to
    // take the day.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!m_edit->popup());
    QCOMPARE(m_edit->GetDate(), QString("1390/11/05"));
}

void TestDateEdit::outsideDaysAreNotSelected_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QPoint>("cell"); // clicked; none: the key below moves there
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("stepped");
    // 1300 starts on a Monday: Esfand 28 and 29 of 1299 lead the grid.
    QTest::newRow("click Esfand 28 of 1299") << "1300/01/05" << QPoint(0, 1) << 0 << true << "1300/02/05";
    // Farvardin 1300 starts at column 2, so Right from its first day would move onto Esfand 29 of
    // 1299 at column 1, a day before the range.
    QTest::newRow("arrow key onto Esfand 29 of 1299")
        << "1300/01/01" << QPoint(-1, -1) << int(Qt::Key_Right) << true << "1300/02/01";
    // Cell (6,6) of Esfand 1499 holds a Farvardin 1500 day; stepping back then shows 1499/11/10.
    QTest::newRow("click Farvardin 1500") << "1499/12/10" << QPoint(6, 6) << 0 << false << "1499/11/10";
}

void TestDateEdit::outsideDaysAreNotSelected()
{
    QFETCH(QString, typed);
    QFETCH(QPoint, cell);
    QFETCH(int, key);
    QFETCH(bool, forward);
    QFETCH(QString, stepped);
    m_edit->lineEdit()->setText(typed);
    openPopup();
    TKVCalendar *view = m_edit->calendar();
    TKVStringGrid *grid = view->grid();
    // The cell selected before the refused move, compared again once the move has been tried.
    const QPoint ring(grid->col(), grid->row());
    // A non-zero key takes the keyboard path; zero means the cell column is clicked.
    if (key) {
        QTest::keyClick(grid, Qt::Key(key));
    } else {
        // Confirms the target lies beyond the range, so the test cannot pass by clicking an
        // ordinary day.
        QVERIFY(grid->cellOutside(cell.x(), cell.y()));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(cell.x(), cell.y()).center());
    }
    // The selection stays on the same cell after the refused move.
    QCOMPARE(QPoint(grid->col(), grid->row()), ring);
    QCOMPARE(view->DayOnGrid(), typed);
    QCOMPARE(m_edit->lineEdit()->text(), typed);
    // Stepping a month proves the day kept: forward from 1300/01/05 shows 1300/02/05, and back
    // from 1499/12/10 shows 1499/11/10.
    QTest::mouseClick(forward ? view->forwardButton() : view->backButton(), Qt::LeftButton);
    QCOMPARE(view->DayOnGrid(), stepped);
    // Refused days beyond the range are passed over without any message.
    QVERIFY(m_messages.errors.isEmpty());
}

void TestDateEdit::persianDigitsOpenThePopup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("persian digits") << "۱۳۹۱/۰۲/۰۷"
                                    << "1391/02/07";
    QTest::newRow("arabic-indic digits") << "١٣٩١/٠٢/٠٧"
                                         << "1391/02/07";
    // A two-digit year in Persian digits is read as 1391, and month and day are padded to two
    // digits.
    QTest::newRow("short persian date") << "۹۱/۲/۷"
                                        << "1391/02/07";
    // Persian, Arabic-Indic and ASCII digits mixed in one text are all read.
    QTest::newRow("mixed digits") << "13۹1/٠2/۰7"
                                  << "1391/02/07";
}

void TestDateEdit::persianDigitsOpenThePopup()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    m_edit->lineEdit()->clear();
    m_edit->lineEdit()->setFocus();
    TestSupport::typeText(m_edit->lineEdit(), typed);
    QTest::keyClick(m_edit->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
    // Comparing with an empty list shows every row is accepted without a message.
    QCOMPARE(m_messages.errors, QStringList());
    QCOMPARE(m_edit->calendar()->DayOnGrid(), shown);
    // The text box keeps the digits as typed, although the grid shows ASCII.
    QCOMPARE(m_edit->lineEdit()->text(), typed);
    // CorrectDate accepts each of these texts.
    QVERIFY(m_edit->CorrectDate());
}

void TestDateEdit::clickElsewhereReachesTheClickedField_data()
{
    QTest::addColumn<bool>("intoTheDate");
    QTest::newRow("another field") << false;
    QTest::newRow("the date's own text") << true;
}

void TestDateEdit::clickElsewhereReachesTheClickedField()
{
    QFETCH(bool, intoTheDate);
    // Left of the month view, which opens under the button.
    auto *other = new QLineEdit(m_window.get());
    // The field spans x 5 to 85, left of the edit at x 100, so the popup opened under the button
    // does not cover it.
    other->setGeometry(5, 60, 80, 20);
    other->show();
    // The field to be clicked is never the one with the focus, so the click has to move the focus.
    QLineEdit *clicked = intoTheDate ? m_edit->lineEdit() : other;
    (intoTheDate ? other : m_edit->lineEdit())->setFocus();
    // The pointer rests on the button while the popup opens.
    QCursor::setPos(m_edit->button()->mapToGlobal(QPoint(4, 4)));
    openPopup();
    // The spot to be clicked must lie outside the popup, or the click would land on the popup
    // itself.
    QVERIFY(!m_edit->popup()->geometry().contains(clicked->mapToGlobal(clicked->rect().center())));
    // Sent to the window, as the system sends it: the open popup takes it first.
    const QPoint spot = clicked->mapTo(m_window.get(), QPoint(clicked->width() - 4, clicked->height() / 2));
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, spot);
    QTRY_VERIFY(!m_edit->popup());
    // The focus reaching the clicked field shows the press that closed the popup still got
    // through.
    QTRY_COMPARE(QApplication::focusWidget(), clicked);
    clicked->clear();
    // kFocusedWidget is null, so QTest sends the keys to the focused widget, and the text must
    // arrive in the field that was clicked.
    QTest::keyClicks(kFocusedWidget, "12");
    QCOMPARE(clicked->text(), QString("12"));
}

void TestDateEdit::keyboardLeavesThePointer()
{
    // A spot well away from the edit; opening by keyboard must leave the pointer there.
    const QPoint pointer = m_window->mapToGlobal(QPoint(20, 90));
    QCursor::setPos(pointer);
    if (QCursor::pos() != pointer)
        QSKIP("this platform does not move the mouse pointer");
    m_edit->lineEdit()->setFocus();
    QTest::keyClick(m_edit->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
    QCOMPARE(QCursor::pos(), pointer);
    // Opened by keyboard, the popup still appears under the button and not at the pointer.
    QCOMPARE(m_edit->popup()->pos(), m_edit->button()->mapToGlobal(QPoint(0, m_edit->button()->height())));
}

void TestDateEdit::keysStepMonthsAndYears()
{
    m_edit->lineEdit()->setFocus();
    QTest::keyClick(m_edit->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
    // Ctrl+PageUp steps back a year (1390/11/04 to 1389/11/04), then PageDown steps forward a
    // month to 1389/12/04.
    QTest::keyClick(kFocusedWidget, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1389/11/04"));
    QTest::keyClick(kFocusedWidget, Qt::Key_PageDown);
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1389/12/04"));
    // Enter takes the shown day, closes the popup and writes 1389/12/04.
    QTest::keyClick(kFocusedWidget, Qt::Key_Return);
    QTRY_VERIFY(!m_edit->popup());
    QCOMPARE(m_edit->GetDate(), QString("1389/12/04"));
}

void TestDateEdit::framedLikeALineEdit_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("without the focus") << false;
    QTest::newRow("with the focus") << true;
}

void TestDateEdit::framedLikeALineEdit()
{
    QFETCH(bool, focused);
    // A plain line edit of the same size beside it, as the fields of the window are.
    auto *plain = new QLineEdit(m_window.get());
    // The plain field has the edit's size, directly below it.
    plain->setGeometry(100, 60, m_edit->width(), m_edit->height());
    plain->show();
    // Sets or clears the focus, lets pending events repaint the frame, then grabs the widget as it
    // is drawn.
    const auto look = [focused](QWidget *widget) {
        if (focused)
            widget->setFocus();
        else
            widget->clearFocus();
        QApplication::processEvents();
        return widget->grab().toImage();
    };
    const QImage date = look(m_edit);
    const QImage field = look(plain);
    QCOMPARE(date.size(), field.size());
    const int w = field.width();
    const int h = field.height();
    // Only the middle pixel of each edge is compared, where the frame is drawn; inside, the edit
    // shows a button and the field does not.
    for (const QPoint &edge :
         {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
        QCOMPARE(QColor(date.pixel(edge)), QColor(field.pixel(edge)));
}

void TestDateEdit::clockOutsideTheRangeIsReported()
{
    // Long after 1499: the view shows the last day of the range, and says why, once.
    TKVCalendarEdit late(&m_messages, m_window.get(), [] { return QDate(2150, 7, 1); });
    late.setGeometry(100, 60, 99, 20);
    late.show();
    // The 2150 clock is past the range, so the edit starts on 1499/12/29.
    QCOMPARE(late.GetDate(), QString("1499/12/29"));
    // The popup is opened twice, yet one error is expected in the end.
    for (int open = 0; open < 2; ++open) {
        QTest::mouseClick(late.button(), Qt::LeftButton);
        QTRY_VERIFY(late.popup() && late.popup()->isVisible());
        QCOMPARE(late.calendar()->Today(), QString("1499/12/29"));
        late.popup()->close();
        QTRY_VERIFY(!late.popup());
    }
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_messages.errors.first().contains(kOutsideClock));
    // The message also gives the clock's own year.
    QVERIFY(m_messages.errors.first().contains("2150"));
}

void TestDateEdit::linkedEditFollows()
{
    QLineEdit linked(m_window.get());
    linked.show();
    // Linking hides the linked field; from then on a text set in either one is copied into the
    // other.
    m_edit->SetDBEdit(&linked);
    QVERIFY(linked.isHidden());
    m_edit->lineEdit()->setText("1391/01/01");
    QCOMPARE(linked.text(), QString("1391/01/01"));
    linked.setText("1392/02/02");
    QCOMPARE(m_edit->lineEdit()->text(), QString("1392/02/02"));
    // A null pointer removes the link, so later changes to the field no longer reach the edit.
    m_edit->SetDBEdit(nullptr);
    linked.setText("1393/03/03");
    QCOMPARE(m_edit->lineEdit()->text(), QString("1392/02/02"));
}

void TestDateEdit::downPicture()
{
    // downPicture is a static pixmap checked one row at a time.
    const QImage picture = TKVCalendarEdit::downPicture().toImage();
    QCOMPARE(picture.size(), QSize(9, 8));
    // Count of opaque black pixels in each of the eight rows: a shape narrowing by two per row
    // from 7 to 1, with blank rows above and below.
    const int widths[8] = {0, 0, 7, 5, 3, 1, 0, 0};
    for (int row = 0; row < 8; ++row) {
        int black = 0;
        for (int x = 0; x < 9; ++x)
            black += qAlpha(picture.pixel(x, row)) == 255 && qGray(picture.pixel(x, row)) == 0 ? 1 : 0;
        QCOMPARE(black, widths[row]);
    }
    // The bottom-left corner is fully transparent, not just non-black.
    QCOMPARE(qAlpha(picture.pixel(0, 7)), 0);
}

// QTEST_MAIN builds the application object and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
