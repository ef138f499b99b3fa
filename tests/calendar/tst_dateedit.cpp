#include "KVSunCalendar.h"
#include "KeyTyping.h"
#include "RecordingMessages.h"
#include "TKVCalendarEdit.h"
#include "TKVStringGrid.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

const QString kMonthMessage = ".ماه اشتباه وارد شده است";

TKVCalendarEdit::Clock fixedClock()
{
    return [] { return QDate(2012, 1, 24); };  // 1390/11/04
}

} // namespace

class TestDateEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
    void linkedEditFollows();
    void downPicture();

private:
    void clickDay(int day, int row);
    void openPopup();

    RecordingMessages m_messages;
    std::unique_ptr<QWidget> m_window;
    TKVCalendarEdit *m_edit = nullptr;
};

void TestDateEdit::init()
{
    m_messages = RecordingMessages();
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 120);
    m_edit = new TKVCalendarEdit(&m_messages, m_window.get(), fixedClock());
    m_edit->setGeometry(100, 10, 99, 20);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDateEdit::cleanup()
{
    if (m_edit->popup())
        m_edit->popup()->close();
    m_window.reset();
}

void TestDateEdit::openPopup()
{
    QTest::mouseClick(m_edit->button(), Qt::LeftButton);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
}

// Clicks the cell of the given day in the given row of the open month view.
void TestDateEdit::clickDay(int day, int row)
{
    TKVStringGrid *grid = m_edit->calendar()->grid();
    for (int col = 0; col < 7; ++col) {
        if (grid->cellDate(col, row) == day) {
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(col, row).center());
            return;
        }
    }
    QFAIL("no such day in that row");
}

void TestDateEdit::startsAtToday()
{
    QCOMPARE(m_edit->GetDate(), QString("1390/11/04"));
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/04"));
    QCOMPARE(m_edit->Text(), m_edit->Date());
    TKVCalendarEdit now(&m_messages);
    QCOMPARE(now.GetDate(), SolarCalendar::ToFarsiDate(QDate::currentDate()));
    // The button takes the left 23 pixels, the text box the rest.
    QCOMPARE(m_edit->button()->width(), 23);
    QCOMPARE(m_edit->button()->x(), 0);
    QVERIFY(m_edit->lineEdit()->x() >= 23);
}

void TestDateEdit::valueIsTenSingleByteCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::newRow("longer text cut to ten") << "1390/11/04x" << "1390/11/04";
    QTest::newRow("short text as typed") << "90/1/5" << "90/1/5";
    QTest::newRow("persian digits as ascii") << "۱۳۹۰/۱۱/۰۴" << "1390/11/04";
    QTest::newRow("letters the code page lacks") << "中文" << "??";
}

void TestDateEdit::valueIsTenSingleByteCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    m_edit->lineEdit()->clear();
    m_edit->lineEdit()->setFocus();
    TestSupport::typeText(m_edit->lineEdit(), typed);
    QCOMPARE(m_edit->lineEdit()->text(), typed);
    QCOMPARE(m_edit->GetDate(), value);
    // Setting the value keeps ten characters as the single-byte field holds them.
    m_edit->SetDate(typed + "0123456789");
    QCOMPARE(m_edit->lineEdit()->text(), m_edit->GetDate());
    QCOMPARE(m_edit->GetDate().size(), 10);
    QVERIFY(m_edit->GetDate().startsWith(value));
}

void TestDateEdit::popupOpensOnTheTypedDate()
{
    m_edit->lineEdit()->setText("90/1/5");
    openPopup();
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1390/01/05"));
    QCOMPARE(m_edit->calendar()->size(), QSize(228, 186));
    QCOMPARE(m_edit->popup()->size(), QSize(228, 186));
    QVERIFY(!m_edit->calendar()->ExitOnSelect());
    QCOMPARE(m_edit->lineEdit()->text(), QString("90/1/5"));
    QVERIFY(m_messages.errors.isEmpty());
}

void TestDateEdit::clickedDaysAreWritten()
{
    openPopup();
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1390/11/04"));
    clickDay(10, 3);
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/10"));
    clickDay(20, 4);
    clickDay(25, 5);
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/25"));
    QVERIFY(m_edit->popup()->isVisible());

    TKVStringGrid *grid = m_edit->calendar()->grid();
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 3).center());
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/09"));
    QTRY_VERIFY(!m_edit->popup());
    QCOMPARE(m_edit->GetDate(), QString("1390/11/09"));
}

void TestDateEdit::refusedTextsOpenOnToday_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("month 13") << "1390/13/01" << QStringList{kMonthMessage};
    QTest::newRow("six characters without a day") << "1390/1" << QStringList{kMonthMessage};
    QTest::newRow("four characters are not checked") << "90/1" << QStringList{};
}

void TestDateEdit::refusedTextsOpenOnToday()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    m_edit->lineEdit()->setText(typed);
    openPopup();
    QCOMPARE(m_messages.errors, messages);
    QCOMPARE(m_edit->calendar()->DayOnGrid(), QString("1390/11/04"));
    QCOMPARE(m_edit->lineEdit()->text(), typed);
}

void TestDateEdit::popupOpensUnderTheButton()
{
    QToolButton *button = m_edit->button();
    const QPoint pressed(5, 6);
    QCursor::setPos(button->mapToGlobal(pressed));
    if (QCursor::pos() != button->mapToGlobal(pressed))
        QSKIP("this platform does not move the mouse pointer");
    QTest::mouseClick(button, Qt::LeftButton, {}, pressed);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
    QCOMPARE(m_edit->popup()->pos(), button->mapToGlobal(QPoint(0, button->height())));
}

void TestDateEdit::clickingElsewhereCloses()
{
    openPopup();
    clickDay(10, 3);
    // A press outside a popup reaches the popup, which closes; the press is not a day.
    QTest::mouseClick(m_edit->popup(), Qt::LeftButton, {}, QPoint(-20, -20));
    QTRY_VERIFY(!m_edit->popup());
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/10"));
}

void TestDateEdit::keyboardOpensThePopup()
{
    m_edit->lineEdit()->setFocus();
    QTest::keyClick(m_edit->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(m_edit->popup() && m_edit->popup()->isVisible());
    // The arrows move the day, Enter takes it and closes the view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(m_edit->lineEdit()->text(), QString("1390/11/05"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!m_edit->popup());
    QCOMPARE(m_edit->GetDate(), QString("1390/11/05"));
}

void TestDateEdit::linkedEditFollows()
{
    QLineEdit linked(m_window.get());
    linked.show();
    m_edit->SetDBEdit(&linked);
    QVERIFY(linked.isHidden());
    m_edit->lineEdit()->setText("1391/01/01");
    QCOMPARE(linked.text(), QString("1391/01/01"));
    linked.setText("1392/02/02");
    QCOMPARE(m_edit->lineEdit()->text(), QString("1392/02/02"));
    m_edit->SetDBEdit(nullptr);
    linked.setText("1393/03/03");
    QCOMPARE(m_edit->lineEdit()->text(), QString("1392/02/02"));
}

void TestDateEdit::downPicture()
{
    const QImage picture = TKVCalendarEdit::downPicture().toImage();
    QCOMPARE(picture.size(), QSize(9, 8));
    const int widths[8] = {0, 0, 7, 5, 3, 1, 0, 0};
    for (int row = 0; row < 8; ++row) {
        int black = 0;
        for (int x = 0; x < 9; ++x)
            black += qAlpha(picture.pixel(x, row)) == 255 && qGray(picture.pixel(x, row)) == 0 ? 1 : 0;
        QCOMPARE(black, widths[row]);
    }
    QCOMPARE(qAlpha(picture.pixel(0, 7)), 0);
}

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
