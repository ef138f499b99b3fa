/*
 * Tests the month view TKVCalendar, built with a fixed clock that reads as 1390/11/04 and a
 * RecordingMessages sink. Its grid has a weekday header in row 0 and six week rows laid out right
 * to left, with days of the neighbouring months filling the gaps and cells beyond 1300 to 1499
 * marked outside. The tests cover cell colours, mouse, arrow and page-key moves kept inside that
 * range, the off-day list, and a clock beyond the range being clamped and reported once. When
 * editing is on, the off-day list is read from "OffDays.Txt" when the view is built and written
 * back when it is destroyed. init gives each test an empty working folder so that file starts
 * absent, and cleanup restores the previous folder.
 */
#include "core/PersianText.h"
#include "support/RecordingMessages.h"
#include "widgets/KVSunCalendar.h"
#include "widgets/TKVColor2DOpenArray.h"
#include "widgets/TKVStringGrid.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// 24 January 2012 is 1390/11/04.
const QDate kClock(2012, 1, 24);

// Texts of the seven cells of a row in column order; column 0 is the rightmost on screen.
QStringList rowTexts(TKVStringGrid *grid, int row)
{
    QStringList texts;
    for (int col = 0; col < 7; ++col)
        texts.append(grid->cellText(col, row));
    return texts;
}

// The runs of columns of an image that hold some dark ink, left to right.
QList<QPair<int, int>> inkRuns(const QImage &image)
{
    QList<QPair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        // A column holds ink when any pixel in it has a grey level below 128.
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        // A column next to the last run extends it; any gap starts a new run, so ink in columns 3,
        // 4 and 7 gives (3,4) and (7,7).
        if (!runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

} // namespace

// Qt Test case for the month view; init and cleanup run around every test and every data row.
class TestMonthView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void bahman1390();
    void farvardinLayouts_data();
    void farvardinLayouts();
    void fridaysAreAlwaysOff_data();
    void fridaysAreAlwaysOff();
    void clickingNeighbouringMonths();
    void endsOfTheRange();
    void arrowsCarryTheDay_data();
    void arrowsCarryTheDay();
    void doubleClickWithoutEditing();
    void doubleClickTogglesOffDays();
    void offDayFileIsReadAndWritten();
    void offDayFileFailuresAreReported_data();
    void offDayFileFailuresAreReported();
    void colourTable();
    void isOffDay();
    void todayLabelShowsToday();
    void writingToday();
    void keyboardMovesTheSelection();
    void pageKeysStepMonthsAndYears_data();
    void pageKeysStepMonthsAndYears();
    void weekdayHeadsReadRightToLeft_data();
    void weekdayHeadsReadRightToLeft();
    void clockOutsideTheRange_data();
    void clockOutsideTheRange();

private:
    // Builds and shows a view on the fixed clock; setOffDay turns on off-day editing and the
    // reading and writing of the off-day file.
    std::unique_ptr<TKVCalendar> makeView(bool setOffDay = false);
    void click(TKVCalendar &view, int col, int row);

    RecordingMessages m_messages;
    // One temporary folder for the whole run, emptied by init before each test.
    QTemporaryDir m_folder;
    QString m_previousFolder;
};

void TestMonthView::init()
{
    m_messages = RecordingMessages();
    // "OffDays.Txt" lives in the working folder; each test gets an empty one.
    m_previousFolder = QDir::currentPath();
    QVERIFY(m_folder.isValid());
    // Removing and recreating the folder clears whatever a previous test left behind, whether a
    // file, a folder or a pipe named "OffDays.Txt".
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
    // The relative name "OffDays.Txt" now resolves inside the empty folder.
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestMonthView::cleanup()
{
    QDir::setCurrent(m_previousFolder);
}

std::unique_ptr<TKVCalendar> TestMonthView::makeView(bool setOffDay)
{
    // The third argument is the clock; every expected date in these tests follows from kClock.
    auto view = std::make_unique<TKVCalendar>(&m_messages, setOffDay, kClock);
    view->show();
    return view;
}

void TestMonthView::click(TKVCalendar &view, int col, int row)
{
    QTest::mouseClick(view.grid(), Qt::LeftButton, {}, view.grid()->cellRect(col, row).center());
}

void TestMonthView::bahman1390()
{
    auto view = makeView();
    TKVStringGrid *grid = view->grid();
    // The same size the date edit's popup is expected to have.
    QCOMPARE(view->size(), QSize(228, 186));
    QCOMPARE(view->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(view->DayOnGrid(), QString("1390/11/04"));
    QCOMPARE(view->monthLabel()->text(), QString("بهمن"));
    QCOMPARE(view->yearLabel()->text(), QString("1390"));
    QCOMPARE(view->todayLabel()->text(), QString("1390/11/04"));
    QCOMPARE(view->staticLabel()->text(), QString("امروز"));
    // Row 0 holds the weekday heads, from Saturday at column 0 to Friday at column 6.
    QCOMPARE(rowTexts(grid, 0), (QStringList{"ش", "1ش", "2ش", "3ش", "4ش", "5ش", "جمعه"}));

    // Bahman starts on a Saturday: a whole row of Dey before it.
    QCOMPARE(rowTexts(grid, 1), (QStringList{"24", "25", "26", "27", "28", "29", "30"}));
    // The Dey days of row 1 take the disabled colour, except the Friday at column 6, which keeps
    // the off-day colour.
    for (int col = 0; col < 6; ++col)
        QCOMPARE(QColor(grid->cellColors().GetItem(col, 1)), view->DisableColor());
    QCOMPARE(QColor(grid->cellColors().GetItem(6, 1)), view->OffDayColor());
    QCOMPARE(grid->cellText(0, 2), QString("1"));
    QCOMPARE(QColor(grid->cellColors().GetItem(0, 2)), view->EnableColor());
    // Bahman has 30 days starting at column 0 of row 2, so day 30 is at column 29 % 7 = 1 of row 2
    // + 29 / 7 = 6.
    QCOMPARE(grid->cellText(1, 6), QString("30"));
    // Esfand 1 to 5 fill columns 2 to 6 of the last row; the loop below stops before column 6, the
    // Friday.
    QCOMPARE(rowTexts(grid, 6).mid(2), (QStringList{"1", "2", "3", "4", "5"}));
    for (int col = 2; col < 6; ++col)
        QCOMPARE(QColor(grid->cellColors().GetItem(col, 6)), view->DisableColor());
    // The selected day, 4 Bahman, carries the ellipse.
    QCOMPARE(grid->col(), 3);
    // Day 4 is the fourth cell of Bahman's first row, at column 3.
    QCOMPARE(grid->row(), 2);
    // Column 0 is drawn at the right edge.
    QVERIFY(grid->cellRect(0, 1).left() > grid->cellRect(6, 1).left());
}

void TestMonthView::farvardinLayouts_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("leading");
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<int>("trailing");
    // leading lists the Esfand days before Farvardin 1 in row 1, firstCol is where day 1 falls,
    // and trailing counts the next month's days at the end: for 1391, 42 - 3 - 31 = 8.
    QTest::newRow("1391 starts on a Tuesday") << "1391/01/01" << QStringList{"27", "28", "29"} << 3 << 8;
    // Esfand of the leap year 1391 has 30 days, so five of its days lead the 1392 grid.
    QTest::newRow("1392 follows a leap year")
        << "1392/01/01" << QStringList{"26", "27", "28", "29", "30"} << 5 << 6;
    QTest::newRow("1300 starts on a Monday") << "1300/01/01" << QStringList{"28", "29"} << 2 << 9;
}

void TestMonthView::farvardinLayouts()
{
    QFETCH(QString, date);
    QFETCH(QStringList, leading);
    QFETCH(int, firstCol);
    QFETCH(int, trailing);
    auto view = makeView();
    view->SetDay(date);
    TKVStringGrid *grid = view->grid();
    QCOMPARE(view->DayOnGrid(), date);
    QCOMPARE(rowTexts(grid, 1).mid(0, leading.size()), leading);
    QCOMPARE(grid->cellText(firstCol, 1), QString("1"));
    QCOMPARE(grid->col(), firstCol);
    QCOMPARE(grid->row(), 1);
    // The next month's first days fill the last cells.
    const int lastCell = 42;
    // k numbers the cells from 1, so a cell's column is (k - 1) % 7 and its row 1 + (k - 1) / 7;
    // for 1391, the first trailing cell k = 35 is at column 6 of row 5.
    for (int k = lastCell - trailing + 1, day = 1; k <= lastCell; ++k, ++day)
        QCOMPARE(grid->cellText((k - 1) % 7, 1 + (k - 1) / 7), QString::number(day));
}

void TestMonthView::fridaysAreAlwaysOff_data()
{
    QTest::addColumn<QString>("date");
    // The dates run from the first to the last month of the range, across a leap Esfand.
    for (const char *date :
         {"1390/11/04", "1391/01/01", "1399/12/30", "1405/09/21", "1300/01/01", "1499/12/29"})
        QTest::newRow(date) << QString(date);
}

void TestMonthView::fridaysAreAlwaysOff()
{
    QFETCH(QString, date);
    auto view = makeView();
    view->SetDay(date);
    for (int row = 1; row <= 6; ++row) {
        for (int col = 0; col < 7; ++col) {
            const QColor colour(view->grid()->cellColors().GetItem(col, row));
            // Column 6 is Friday and takes the off-day colour unless the cell lies beyond the
            // range; no other cell may have it, as this view has no off-day list.
            if (col == 6 && !view->grid()->cellOutside(col, row))
                QCOMPARE(colour, view->OffDayColor());
            else
                QVERIFY(colour != view->OffDayColor());
        }
    }
    QVERIFY(m_messages.errors.isEmpty());
}

void TestMonthView::clickingNeighbouringMonths()
{
    auto view = makeView();
    view->SetDay("1391/01/01");
    QSignalSpy clicked(view.get(), &KVSunCalendar::clicked);
    // Esfand 28 of 1390 is a leading day of Farvardin 1391; clicking it selects it and shows
    // Esfand.
    click(*view, 1, 1); // Esfand 28 of 1390
    QCOMPARE(view->DayOnGrid(), QString("1390/12/28"));
    QCOMPARE(view->shownMonth(), 12);
    QCOMPARE(view->monthLabel()->text(), QString("اسفند"));
    QCOMPARE(clicked.count(), 1);

    view->SetDay("1391/01/01");
    // Cell (1,6) is cell k = 37; Farvardin ends at k = 34, so the cell holds Ordibehesht 3, and
    // clicking it moves the view to Ordibehesht.
    click(*view, 1, 6); // 3 Ordibehesht
    // After the view turns to Ordibehesht, the selection sits on the new cell holding 3.
    QCOMPARE(view->grid()->cellText(view->grid()->col(), view->grid()->row()), QString("3"));
    QCOMPARE(view->DayOnGrid(), QString("1391/02/03"));
    QCOMPARE(clicked.count(), 2);

    // A day of the shown month, and the header row, which selects nothing.
    click(*view, 4, 3);
    // A day of the shown month emits clicked just as a neighbouring day does.
    QCOMPARE(clicked.count(), 3);
    const QString selected = view->DayOnGrid();
    // A click on the header row changes nothing and emits nothing.
    click(*view, 4, 0);
    QCOMPARE(view->DayOnGrid(), selected);
    QCOMPARE(clicked.count(), 3);
}

void TestMonthView::endsOfTheRange()
{
    auto view = makeView();
    QSignalSpy clicked(view.get(), &KVSunCalendar::clicked);
    view->SetDay("1300/01/05");
    QVERIFY(view->grid()->cellOutside(0, 1));
    QCOMPARE(QColor(view->grid()->cellColors().GetItem(0, 1)), view->DisableColor());
    // Clicks on days beyond the range are ignored.
    click(*view, 0, 1); // Esfand 1299: outside the calendar
    QCOMPARE(view->DayOnGrid(), QString("1300/01/05"));
    QVERIFY(!view->backButton()->isEnabled());
    // Calling the backward step directly is refused as well, not only through the disabled button.
    view->MonthSpinChanging(false);
    QCOMPARE(view->DayOnGrid(), QString("1300/01/05"));
    QCOMPARE(view->shownMonth(), 1);
    QCOMPARE(view->shownYear(), 1300);

    view->SetDay("1499/12/10");
    QVERIFY(!view->forwardButton()->isEnabled());
    view->MonthSpinChanging(true);
    QCOMPARE(view->DayOnGrid(), QString("1499/12/10"));
    // Cell (6,6) of Esfand 1499 holds a Farvardin 1500 day.
    QVERIFY(view->grid()->cellOutside(6, 6));
    click(*view, 6, 6); // Farvardin 1500
    QCOMPARE(view->DayOnGrid(), QString("1499/12/10"));
    // None of the refused clicks emitted clicked.
    QCOMPARE(clicked.count(), 0);
    QVERIFY(m_messages.errors.isEmpty());
}

void TestMonthView::arrowsCarryTheDay_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("shown");
    // The buttons keep the day number and cut it to the target month's length: Shahrivar 31 goes
    // to Mehr 30, and Farvardin 30 or 31 goes back to Esfand 29, or to Esfand 30 in a leap year.
    QTest::newRow("next month") << "1390/11/04" << true << "1390/12/04";
    QTest::newRow("into the next year") << "1390/12/20" << true << "1391/01/20";
    QTest::newRow("into the previous year") << "1391/01/20" << false << "1390/12/20";
    QTest::newRow("Shahrivar 31 forward is Mehr 30") << "1390/06/31" << true << "1390/07/30";
    QTest::newRow("Mehr 30 back is Shahrivar 31") << "1390/07/30" << false << "1390/06/31";
    QTest::newRow("Farvardin 31 back is Esfand 29") << "1391/01/31" << false << "1390/12/29";
    QTest::newRow("Farvardin 30 back into a common Esfand") << "1391/01/30" << false << "1390/12/29";
    QTest::newRow("Farvardin 30 back into a leap Esfand") << "1392/01/30" << false << "1391/12/30";
}

void TestMonthView::arrowsCarryTheDay()
{
    QFETCH(QString, date);
    QFETCH(bool, forward);
    QFETCH(QString, shown);
    auto view = makeView();
    view->SetDay(date);
    QSignalSpy clicked(view.get(), &KVSunCalendar::clicked);
    QTest::mouseClick(forward ? view->forwardButton() : view->backButton(), Qt::LeftButton);
    QCOMPARE(view->DayOnGrid(), shown);
    // Stepping months with the buttons emits no clicked, unlike the page keys, which do.
    QCOMPARE(clicked.count(), 0);
    QVERIFY(m_messages.errors.isEmpty());
}

void TestMonthView::doubleClickWithoutEditing()
{
    auto view = makeView();
    QSignalSpy doubled(view.get(), &KVSunCalendar::doubleClicked);
    // Without editing, a double click on Bahman 1 emits doubleClicked, hides the view and adds no
    // off day.
    QTest::mouseDClick(view->grid(), Qt::LeftButton, {}, view->grid()->cellRect(0, 2).center());
    QCOMPARE(doubled.count(), 1);
    QVERIFY(view->isHidden());
    QVERIFY(view->OffDays().isEmpty());
    QCOMPARE(QColor(view->grid()->cellColors().GetItem(0, 2)), view->EnableColor());
}

void TestMonthView::doubleClickTogglesOffDays()
{
    auto view = makeView(true);
    // Keeping the view open lets the double clicks below be repeated on one view.
    view->setExitOnSelect(false);
    QSignalSpy doubled(view.get(), &KVSunCalendar::doubleClicked);
    TKVStringGrid *grid = view->grid();
    const QPoint bahman1 = grid->cellRect(0, 2).center();
    // The first double click adds Bahman 1 to the list; the second one on the same cell removes
    // it.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, bahman1);
    QCOMPARE(view->OffDays(), QStringList{"1390/11/01"});
    QCOMPARE(QColor(grid->cellColors().GetItem(0, 2)), view->OffDayColor());
    QVERIFY(view->IsOffDay("1390/11/01"));
    QTest::mouseDClick(grid, Qt::LeftButton, {}, bahman1);
    QVERIFY(view->OffDays().isEmpty());
    QCOMPARE(QColor(grid->cellColors().GetItem(0, 2)), view->EnableColor());

    // Fridays are always off, and days of the neighbouring months are left alone.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(6, 3).center());
    // Cell (6,3) is Friday Bahman 14 and cell (2,1) is Dey 26; neither changes the list, but
    // together with the first two each double click is counted, four in all.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 1).center());
    QVERIFY(view->OffDays().isEmpty());
    QCOMPARE(doubled.count(), 4);
    QVERIFY(view->isVisible());
    // The first press on a day of Dey showed Dey; back to Bahman.
    QCOMPARE(view->shownMonth(), 10);
    view->SetDay("1390/11/01");

    // Cell (3,2) is Bahman 4.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(3, 2).center());
    QCOMPARE(view->OffDays(), QStringList{"1390/11/04"});
    // From Bahman 1 to 10 inclusive, ten days less Friday the 7th and off day the 4th gives 8.
    QCOMPARE(view->WorkDays("1390/11/10", "1390/11/01"), 8);
    // Destroying the view writes the list to the file, one date per line ended by CRLF.
    view.reset();
    QFile file("OffDays.Txt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("1390/11/04\r\n"));
}

void TestMonthView::offDayFileIsReadAndWritten()
{
    {
        QFile file("OffDays.Txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The duplicate date is kept: the list is read as written and written back unchanged.
        file.write("1390/01/13\r\n1390/01/13\r\n1390/11/05\r\n");
    }
    auto view = makeView(true);
    QCOMPARE(view->OffDays(), (QStringList{"1390/01/13", "1390/01/13", "1390/11/05"}));
    QVERIFY(view->IsOffDay("1390/11/05"));
    // Cell (4,2) is Bahman 5, read from the file as an off day.
    QCOMPARE(QColor(view->grid()->cellColors().GetItem(4, 2)), view->OffDayColor());
    view.reset();
    QFile file("OffDays.Txt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("1390/01/13\r\n1390/01/13\r\n1390/11/05\r\n"));

    // With editing off the file is neither read nor written.
    auto plain = makeView(false);
    // The same file exists, but a view without editing leaves its list empty.
    QVERIFY(plain->OffDays().isEmpty());
    QVERIFY(!plain->IsOffDay("1390/11/05"));
}

void TestMonthView::offDayFileFailuresAreReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("errors");
    // Said once, and what could not be read is left as it was on closing.
    QTest::newRow("a folder in its place") << "folder"
                                           << "نام یک پوشه است" << 1;
    QTest::newRow("a pipe in its place") << "pipe"
                                         << "پرونده معمولی نیست" << 1;
    QTest::newRow("no permission to read") << "unreadable"
                                           << "اجازه دسترسی" << 1;
}

void TestMonthView::offDayFileFailuresAreReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(int, errors);
    // Each kind puts something under the file's name that cannot be read as a regular file.
    if (kind == "folder") {
        QVERIFY(QDir().mkdir("OffDays.Txt"));
    } else if (kind == "pipe") {
        QVERIFY(::mkfifo("OffDays.Txt", 0600) == 0);
    } else {
        QFile file("OffDays.Txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1390/11/05\r\n");
        file.close();
        // Clearing every permission makes the file unreadable, except for the superuser, which
        // access() detects.
        QVERIFY(file.setPermissions({}));
        if (::access("OffDays.Txt", R_OK) == 0)
            QSKIP("permissions do not bind for the superuser");
    }
    auto view = makeView(true);
    // The failure is reported once, when the view is built.
    QCOMPARE(m_messages.errors.size(), 1);
    // Saved to show that destroying the view leaves the name as it was: the same kind of entry and
    // the same size.
    const QFileInfo before("OffDays.Txt");
    view.reset();
    QCOMPARE(m_messages.errors.size(), errors);
    const QFileInfo after("OffDays.Txt");
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
    QVERIFY(m_messages.errors.first().contains(reason));
    for (const QString &error : std::as_const(m_messages.errors)) {
        // The file's path is set apart from the Persian words, so that it reads as written.
        const QString shownPath = PersianText::displayPath(KVSunCalendar::offDayFilePath());
        QVERIFY2(error.contains(shownPath), qPrintable(error));
        // The whole message is Persian: no English words around the file's name.
        QString rest = error;
        // Removing the path leaves only the message's own words to check.
        rest.remove(shownPath);
        for (const QChar c : std::as_const(rest))
            QVERIFY2(!(c.isLetter() && c.unicode() < 0x0100), qPrintable(error));
    }
}

void TestMonthView::colourTable()
{
    TKVColor2DOpenArray colours;
    colours.SetSize(7, 7);
    QCOMPARE(colours.GetItem(3, 3), QRgb(0));
    colours.SetItem(3, 3, 0x123456);
    QCOMPARE(colours.GetItem(3, 3), QRgb(0x123456));
    // The four neighbours of the 7 by 7 area read back OutOfRange, and writing to them is only
    // required not to fail.
    for (const QPoint &outside : {QPoint(7, 0), QPoint(0, 7), QPoint(-1, 0), QPoint(0, -1)}) {
        QCOMPARE(colours.GetItem(outside.x(), outside.y()), TKVColor2DOpenArray::OutOfRange);
        colours.SetItem(outside.x(), outside.y(), 0xABCDEF);
    }
    // Cutting the table to two rows puts (3,3) out of range; a negative row count is refused and
    // the count stays 2.
    colours.setRowCount(2);
    QCOMPARE(colours.RowCount(), 2);
    QCOMPARE(colours.GetItem(3, 3), TKVColor2DOpenArray::OutOfRange);
    colours.setRowCount(-1);
    QCOMPARE(colours.RowCount(), 2);
}

void TestMonthView::isOffDay()
{
    auto view = makeView();
    // Bahman 7 is a Friday, so it is off without any list; Bahman 4 is not until it is added.
    QVERIFY(view->IsOffDay("1390/11/07"));
    QVERIFY(!view->IsOffDay("1390/11/04"));
    view->setOffDays({"1390/11/04"});
    QVERIFY(view->IsOffDay("1390/11/04"));
    // The short form "90/11/4" names the same day as 1390/11/04.
    QVERIFY(view->IsOffDay("90/11/4"));
    QVERIFY(m_messages.errors.isEmpty());
    // A month of 13 is not an off day, and the bad text is reported once.
    QVERIFY(!view->IsOffDay("1390/13/04"));
    QCOMPARE(m_messages.errors.size(), 1);
}

void TestMonthView::todayLabelShowsToday()
{
    auto view = makeView();
    view->SetDay("1391/05/05");
    QSignalSpy clicked(view.get(), &KVSunCalendar::clicked);
    // Both the today label and the static label jump back to today without emitting clicked.
    QTest::mouseClick(view->todayLabel(), Qt::LeftButton);
    QCOMPARE(view->DayOnGrid(), QString("1390/11/04"));
    view->SetDay("1391/05/05");
    QTest::mouseClick(view->staticLabel(), Qt::LeftButton);
    QCOMPARE(view->DayOnGrid(), QString("1390/11/04"));
    QCOMPARE(clicked.count(), 0);
}

void TestMonthView::writingToday()
{
    auto view = makeView();
    QCOMPARE(view->Today(), QString("1390/11/04"));
    // setToday takes the short form and moves the label and the selection; the month-13 text is
    // refused with one error and today stays as it was.
    view->setToday("91/1/1");
    QCOMPARE(view->Today(), QString("1391/01/01"));
    QCOMPARE(view->todayLabel()->text(), QString("1391/01/01"));
    QCOMPARE(view->DayOnGrid(), QString("1391/01/01"));
    view->setToday("1391/13/01");
    QCOMPARE(view->Today(), QString("1391/01/01"));
    QCOMPARE(m_messages.errors.size(), 1);

    // Today from the computer's clock.
    TKVCalendar now(&m_messages);
    QCOMPARE(now.Today(), SolarCalendar::ToFarsiDate(QDate::currentDate()));
}

void TestMonthView::keyboardMovesTheSelection()
{
    auto view = makeView();
    QSignalSpy clicked(view.get(), &KVSunCalendar::clicked);
    view->grid()->setFocus();
    QTest::keyClick(view->grid(), Qt::Key_Left); // leftwards is the next day
    QCOMPARE(view->DayOnGrid(), QString("1390/11/05"));
    // Down moves seven days, from 05 to 12; each of the two key moves emits clicked.
    QTest::keyClick(view->grid(), Qt::Key_Down);
    QCOMPARE(view->DayOnGrid(), QString("1390/11/12"));
    QCOMPARE(clicked.count(), 2);
}

void TestMonthView::pageKeysStepMonthsAndYears_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("control");
    QTest::addColumn<QString>("shown");
    // PageDown steps forward and PageUp back, a month or, with Control, a year; the day is cut
    // like the buttons do, and at the ends of the range nothing moves.
    const int down = Qt::Key_PageDown;
    const int up = Qt::Key_PageUp;
    QTest::newRow("next month") << "1390/11/04" << down << false << "1390/12/04";
    QTest::newRow("previous month") << "1390/11/04" << up << false << "1390/10/04";
    QTest::newRow("into the next year") << "1390/12/20" << down << false << "1391/01/20";
    QTest::newRow("Shahrivar 31 to Mehr 30") << "1390/06/31" << down << false << "1390/07/30";
    QTest::newRow("next year") << "1390/11/04" << down << true << "1391/11/04";
    QTest::newRow("previous year") << "1390/11/04" << up << true << "1389/11/04";
    // Esfand 30 of the leap year 1391 becomes Esfand 29 of 1392.
    QTest::newRow("leap Esfand 30 to a common year") << "1391/12/30" << down << true << "1392/12/29";
    QTest::newRow("no month before 1300") << "1300/01/05" << up << false << "1300/01/05";
    QTest::newRow("no year before 1300") << "1300/11/05" << up << true << "1300/11/05";
    QTest::newRow("no month after 1499") << "1499/12/10" << down << false << "1499/12/10";
    QTest::newRow("no year after 1499") << "1499/03/03" << down << true << "1499/03/03";
}

void TestMonthView::pageKeysStepMonthsAndYears()
{
    QFETCH(QString, date);
    QFETCH(int, key);
    QFETCH(bool, control);
    QFETCH(QString, shown);
    auto view = makeView();
    view->SetDay(date);
    view->grid()->setFocus();
    QSignalSpy clicked(view.get(), &KVSunCalendar::clicked);
    QTest::keyClick(view->grid(), Qt::Key(key), control ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(view->DayOnGrid(), shown);
    // TextToParts splits the expected text into its parts, and the shown month and year must match
    // them.
    QCOMPARE(view->shownMonth(), SolarCalendar::TextToParts(shown).month);
    QCOMPARE(view->shownYear(), SolarCalendar::TextToParts(shown).year);
    // A step that happens chooses its day, as the arrow keys do.
    QCOMPARE(clicked.count(), shown == date ? 0 : 1);
    QVERIFY(m_messages.errors.isEmpty());
}

void TestMonthView::weekdayHeadsReadRightToLeft_data()
{
    QTest::addColumn<int>("col");
    for (int col = 1; col <= 5; ++col)
        QTest::newRow(qPrintable(TKVStringGrid::headerTexts().at(col))) << col;
}

void TestMonthView::weekdayHeadsReadRightToLeft()
{
    QFETCH(int, col);
    auto view = makeView();
    // Waiting until the view is exposed makes grab draw the real glyphs.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    TKVStringGrid *grid = view->grid();
    const QImage head = grid->grab(grid->cellRect(col, 0)).toImage();
    // The digit and the shin are apart; read right to left the digit comes first, so its
    // narrower run of ink is the right one.
    const QList<QPair<int, int>> runs = inkRuns(head);
    QVERIFY2(runs.size() >= 2, "the head shows no two separate marks");
    const auto width = [](const QPair<int, int> &run) { return run.second - run.first + 1; };
    QVERIFY2(width(runs.last()) < width(runs.first()), "the digit is drawn left of the shin");
}

void TestMonthView::clockOutsideTheRange_data()
{
    QTest::addColumn<QDate>("clock");
    QTest::addColumn<QString>("today");
    QTest::addColumn<bool>("told");
    // One day before 1921/3/21 (1300/01/01) or after 2121/3/20 (1499/12/29) is clamped to that end
    // and reported; the ends themselves are accepted without a word.
    QTest::newRow("the day before 1300") << QDate(1921, 3, 20) << "1300/01/01" << true;
    QTest::newRow("long before") << QDate(1900, 1, 1) << "1300/01/01" << true;
    QTest::newRow("the day after 1499") << QDate(2121, 3, 21) << "1499/12/29" << true;
    QTest::newRow("long after") << QDate(2200, 10, 10) << "1499/12/29" << true;
    QTest::newRow("first day of the range") << QDate(1921, 3, 21) << "1300/01/01" << false;
    QTest::newRow("last day of the range") << QDate(2121, 3, 20) << "1499/12/29" << false;
}

void TestMonthView::clockOutsideTheRange()
{
    QFETCH(QDate, clock);
    QFETCH(QString, today);
    QFETCH(bool, told);
    // Two views share one message sink; the count below shows the clock is reported once across
    // both.
    for (int view = 0; view < 2; ++view) {
        TKVCalendar shown(&m_messages, false, clock);
        QCOMPARE(shown.Today(), today);
        QCOMPARE(shown.DayOnGrid(), today);
    }
    // Told once, however many views are opened.
    QCOMPARE(m_messages.errors.size(), told ? 1 : 0);
    if (told) {
        QVERIFY(m_messages.errors.first().contains("تاریخ سیستم"));
        // The message gives the clock as yyyy/MM/dd and the day it was clamped to.
        QVERIFY(m_messages.errors.first().contains(clock.toString("yyyy/MM/dd")));
        QVERIFY(m_messages.errors.first().contains(today));
    }
}

QTEST_MAIN(TestMonthView)
#include "tst_monthview.moc"
