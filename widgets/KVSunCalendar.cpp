/*
 * A fixed-size, right-to-left solar calendar made of a header band (month name, year and two
 * arrows), a TKVStringGrid of 7 columns by 6 day rows under a header row, and a clickable today
 * line at the bottom. The shown month and year and the selected day are kept as parts, next to the
 * selected date and today as text. Arrows, keys, clicks, the today label and SetDay all update the
 * parts and end in FillGrid, which rewrites all 42 cells and the labels. With setOffDay, an
 * off-day list is read from a file on construction, toggled by double-clicks and written back on
 * destruction.
 */
#include "widgets/KVSunCalendar.h"

#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "core/UserMessages.h"
#include "core/Windows1256.h"
#include "widgets/TKVStringGrid.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// The grid sits at x 2, so the width leaves 2 pixels on each side of it; each row counts one pixel
// more than its height, and 60 pixels cover the 30-pixel band plus the today line below the grid.
constexpr int kViewWidth = TKVStringGrid::DefaultColWidth * TKVStringGrid::ColCount + 4;
constexpr int kViewHeight = TKVStringGrid::RowCount * (TKVStringGrid::DefaultRowHeight + 1) + 60;

// Month and day are not zero-padded: year 1402, month 1, day 5 gives "1402/1/5". Callers pass the
// text through the date object before comparing it with the off-day list.
QString plainDate(int year, int month, int day)
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
}

} // namespace

// m_dates is built for the year of today's date taken from the clock, so it is ready before
// loadOffDays and InitFromClock use it.
KVSunCalendar::KVSunCalendar(UserMessages *messages, bool setOffDay, const QDate &clock, QWidget *parent)
    : QFrame(parent), m_messages(messages),
      m_dates(messages, SolarCalendar::TextToParts(SolarCalendar::todayFromClock(clock)).year),
      m_setOffDay(setOffDay)
{
    setObjectName(QStringLiteral("KVSunCalendar"));
    setLayoutDirection(Qt::RightToLeft);
    QFont viewFont(QStringLiteral("Tahoma"));
    viewFont.setPointSize(10);
    setFont(viewFont);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(colours);
    setFixedSize(kViewWidth, kViewHeight);

    // The grid is placed directly under the 30-pixel month band.
    m_grid = new TKVStringGrid(this, setOffDay, this);
    m_grid->move(2, 30);

    m_monthLabel = new QLabel(this);
    m_monthLabel->setObjectName(QStringLiteral("m_monthLabel"));
    m_monthLabel->setGeometry(0, 0, kViewWidth, 30);
    m_monthLabel->setAlignment(Qt::AlignCenter);
    m_monthLabel->setAutoFillBackground(true);
    QPalette band = m_monthLabel->palette();
    band.setColor(QPalette::Window, QColor(236, 240, 234));
    band.setColor(QPalette::WindowText, QColor(8, 55, 114));
    m_monthLabel->setPalette(band);
    QFont bandFont = font();
    bandFont.setBold(true);
    m_monthLabel->setFont(bandFont);

    m_yearLabel = new QLabel(m_monthLabel);
    m_yearLabel->setObjectName(QStringLiteral("m_yearLabel"));
    m_yearLabel->setGeometry(5, 5, 62, 24);

    m_todayLabel = new QLabel(this);
    m_todayLabel->setObjectName(QStringLiteral("m_todayLabel"));
    m_todayLabel->setGeometry(10, kViewHeight - 25, 116, 20);
    m_staticLabel = new QLabel(QStringLiteral("امروز"), this);
    m_staticLabel->setObjectName(QStringLiteral("m_staticLabel"));
    m_staticLabel->setGeometry(162, kViewHeight - 25, 41, 20);
    // Both bottom labels are watched by eventFilter, so clicking either the date or its caption
    // goes to today.
    for (QLabel *label : {m_todayLabel, m_staticLabel}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(text);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    // The month arrows; in a right-to-left calendar the next month lies to the left.
    m_upDown = new QWidget(m_monthLabel);
    m_upDown->setObjectName(QStringLiteral("m_upDown"));
    m_upDown->setGeometry(160, 5, 46, 20);
    // The left-to-right layout puts m_forward, which is added first, on the left side.
    m_upDown->setLayoutDirection(Qt::LeftToRight);
    auto *arrows = new QHBoxLayout(m_upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    m_forward = new QToolButton(m_upDown);
    m_forward->setObjectName(QStringLiteral("forward"));
    m_forward->setArrowType(Qt::LeftArrow);
    m_forward->setToolTip(QStringLiteral("ماه بعد"));
    m_back = new QToolButton(m_upDown);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setArrowType(Qt::RightArrow);
    m_back->setToolTip(QStringLiteral("ماه قبل"));
    for (QToolButton *arrow : {m_forward, m_back}) {
        arrow->setFixedSize(23, 20);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrows->addWidget(arrow);
    }
    connect(m_forward, &QToolButton::clicked, this, [this] { MonthSpinChanging(true); });
    connect(m_back, &QToolButton::clicked, this, [this] { MonthSpinChanging(false); });

    // The list is loaded before InitFromClock, so the first FillGrid already colours the off days.
    if (m_setOffDay)
        loadOffDays();
    InitFromClock(clock);
}

KVSunCalendar::~KVSunCalendar()
{
    // The whole list is written back whenever a calendar with setOffDay closes, even if nothing
    // was toggled. A file that existed but could not be read is left as it is.
    if (m_setOffDay && !m_offDaysUnread)
        saveOffDays();
}

QString KVSunCalendar::offDayFilePath()
{
    // The path depends on the process's current directory, so a change of directory changes which
    // file is read and written.
    return QDir::current().filePath(QStringLiteral("OffDays.Txt"));
}

void KVSunCalendar::loadOffDays()
{
    // The list is cleared first, so a missing file leaves the calendar with no off days. That is
    // not an error, and the file is created on saving.
    m_offDayList.clear();
    QByteArray bytes;
    QString reason;
    // A list of dates; anything near a megabyte is not one.
    const auto result = SafeFile::read(offDayFilePath(), 1024 * 1024, &bytes, &reason);
    if (result == SafeFile::ReadResult::Missing)
        return;
    if (result != SafeFile::ReadResult::Read) {
        // What could not be read is not written over with an empty list on closing.
        m_offDaysUnread = true;
        if (m_messages)
            m_messages->showError(QStringLiteral("پرونده روزهای تعطیل «%1» خوانده نشد: %2")
                                      .arg(PersianText::displayPath(offDayFilePath()), reason));
        return;
    }
    // Splitting on line feeds and dropping a trailing carriage return reads both CRLF and LF
    // files. For example, "a\r\nb\r\n" splits into "a", "b" and "", and the empty last piece is
    // removed below. Blank lines in the middle stay as entries.
    const QString text = Windows1256::decode(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        m_offDayList.append(line);
    }
    // A final line break does not start another entry.
    if (!m_offDayList.isEmpty() && m_offDayList.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
        m_offDayList.removeLast();
}

// Every entry, the last one included, ends with CRLF, so loadOffDays reads the same list back.
void KVSunCalendar::saveOffDays()
{
    QByteArray bytes;
    for (const QString &entry : std::as_const(m_offDayList))
        bytes += Windows1256::encode(entry) + "\r\n";
    QString reason;
    if (!SafeFile::write(offDayFilePath(), bytes, &reason) && m_messages)
        m_messages->showError(QStringLiteral("پرونده روزهای تعطیل «%1» ذخیره نشد: %2")
                                  .arg(PersianText::displayPath(offDayFilePath()), reason));
}

// The static told is shared by all calendars in the process, so a given out-of-range clock date is
// reported only once. A date inside the range converts to today's solar date and back to the same
// Gregorian date, and is not reported.
void KVSunCalendar::reportClock(UserMessages *messages, const QDate &clock)
{
    static QDate told;
    if (!messages || clock == told || clock.isNull())
        return;
    const QString today = SolarCalendar::todayFromClock(clock);
    if (SolarCalendar::ToGregorian(SolarCalendar::TextToParts(today)) == clock)
        return;
    told = clock;
    messages->showError(
        QStringLiteral(
            "تاریخ سیستم (%1) بیرون از محدوده تقویم است؛ تقویم سال‌های %2 تا %3 را "
            "می‌شناسد و امروز را %4 گرفت. تاریخ سیستم را درست کنید.")
            .arg(clock.toString(QStringLiteral("yyyy/MM/dd")))
            .arg(SolarCalendar::FirstYear)
            .arg(SolarCalendar::LastYear)
            .arg(today));
}

// The parts must be set by takeParts before FillGrid, which reads only the shown month and year
// and the selected day.
void KVSunCalendar::InitFromClock(const QDate &clock)
{
    reportClock(m_messages, clock);
    m_today = SolarCalendar::todayFromClock(clock);
    takeParts(m_today);
    m_selectedDate = m_today;
    FillGrid();
}

// Any date that passes CheckDate and has weekday index 6 is an off day, as is any date in the
// list. A date that fails the check is never an off day.
bool KVSunCalendar::IsOffDay(const QString &Date) const
{
    QString date = Date;
    if (!m_dates.CheckDate(date))
        return false;
    return m_dates.WeekDayIndex(date) == 6 || m_offDayList.contains(date);
}

// w is the weekday index of the 1st of the shown month, with 0 counted as 7, so cells 1..w show
// the end of the previous month. With w = 3 and a 31-day previous month, cells 1 to 3 show 29, 30
// and 31, and cell 4 shows the 1st. Since w is at most 7 and a month has at most 31 days, at least
// 4 cells always remain for the next month.
void KVSunCalendar::FillGrid()
{
    int w = m_dates.WeekDayIndex(SolarCalendar::PartsToText({1, m_shownMonth, m_shownYear}));
    if (w == 0)
        w = 7;
    const int prevMonth = m_shownMonth == 1 ? 12 : m_shownMonth - 1;
    const int prevYear = m_shownMonth == 1 ? m_shownYear - 1 : m_shownYear;
    const int nextMonth = m_shownMonth == 12 ? 1 : m_shownMonth + 1;
    const int nextYear = m_shownMonth == 12 ? m_shownYear + 1 : m_shownYear;
    // The table length gets one extra day only when the previous month is the twelfth of a leap
    // year, which is the case when the shown month is the first.
    const int pl = SolarCalendar::MonthDays[prevMonth - 1] +
                   (m_shownMonth == 1 && SolarCalendar::isLeapYear(prevYear) ? 1 : 0);
    const int cl = SolarCalendar::monthLength(m_shownYear, m_shownMonth);

    TKVColor2DOpenArray &colours = m_grid->cellColors();
    // If the selected day does not fall in the shown month, the current cell stays at column 0 of
    // the first day row.
    int selectedCol = 0;
    int selectedRow = 1;
    for (int k = 1; k <= 42; ++k) {
        const int col = (k - 1) % 7;
        const int row = 1 + (k - 1) / 7;
        int day = 0;
        bool outside = false;
        QColor colour;
        if (k <= w) {
            day = pl - w + k;
            // Days of a neighbouring month in a year outside the calendar's range are marked as
            // outside and get the disabled colour; GridCellClicked ignores them.
            outside = prevYear < SolarCalendar::FirstYear;
            colour =
                !outside && IsOffDay(plainDate(prevYear, prevMonth, day)) ? m_offDayColor : m_disableColor;
        } else if (k <= w + cl) {
            day = k - w;
            colour = IsOffDay(plainDate(m_shownYear, m_shownMonth, day)) ? m_offDayColor : m_enableColor;
            if (day == m_selectedDay) {
                selectedCol = col;
                selectedRow = row;
            }
        } else {
            day = k - w - cl;
            outside = nextYear > SolarCalendar::LastYear;
            colour =
                !outside && IsOffDay(plainDate(nextYear, nextMonth, day)) ? m_offDayColor : m_disableColor;
        }
        // A cell stores only its day number. GridCellClicked later works out the month from the
        // number and the cell's row.
        m_grid->setCellText(col, row, QString::number(day));
        m_grid->setCellDate(col, row, day);
        m_grid->setCellOutside(col, row, outside);
        colours.SetItem(col, row, colour.rgb());
    }
    // Moving the current cell here is not the user's click.
    m_gridForcesExit = true;
    // GridCellClicked clears the flag and returns when it is set; resetting it here covers a move
    // that reports no click.
    m_grid->moveCurrentCell(selectedCol, selectedRow);
    m_gridForcesExit = false;

    m_todayLabel->setText(m_today);
    m_monthLabel->setText(SolarCalendar::MonthNames().at(m_shownMonth - 1));
    m_yearLabel->setText(QString::number(m_shownYear));
    // The arrows are disabled at the ends of the range, matching the early returns in
    // MonthSpinChanging.
    m_forward->setEnabled(!(m_shownMonth == 12 && m_shownYear == SolarCalendar::LastYear));
    m_back->setEnabled(!(m_shownMonth == 1 && m_shownYear == SolarCalendar::FirstYear));
    m_grid->update();
}

// The date is rebuilt from the parts and goes through SetDay, so a combination that fails
// CheckDate does not refill the grid.
void KVSunCalendar::ShowCurrentDay()
{
    SetDay(SolarCalendar::PartsToText({m_selectedDay, m_shownMonth, m_shownYear}));
}

// A copy of the value is checked with CheckDate, stored as the selected date, split into parts and
// then shown.
void KVSunCalendar::SetDay(const QString &Value)
{
    QString date = Value;
    if (!m_dates.CheckDate(date))
        return;
    m_selectedDate = date;
    takeParts(date);
    FillGrid();
}

void KVSunCalendar::takeParts(const QString &date)
{
    const TDateParts parts = SolarCalendar::TextToParts(date);
    m_selectedDay = parts.day;
    m_shownMonth = parts.month;
    m_shownYear = parts.year;
}

// Setting today also moves the view to today's month and selects that day.
void KVSunCalendar::setToday(const QString &value)
{
    QString date = value;
    if (!m_dates.CheckDate(date))
        return;
    m_today = date;
    takeParts(date);
    m_todayLabel->setText(m_today);
    ShowCurrentDay();
}

// The new list is shown at once but only reaches the file when the calendar is destroyed.
void KVSunCalendar::setOffDays(const QStringList &list)
{
    m_offDayList = list;
    FillGrid();
}

// This does not emit clicked, unlike selections made on the grid or by keys.
void KVSunCalendar::TodayLabelClick()
{
    takeParts(m_today);
    ShowCurrentDay();
}

void KVSunCalendar::MonthSpinChanging(bool forward)
{
    // If the grid's day was the last day of the old month in the table, it becomes the last day of
    // the new month. For example, the 30th of a 30-day month moved into a 31-day month becomes the
    // 31st.
    const int oldMonthDays = SolarCalendar::MonthDays[m_shownMonth - 1];
    if (forward) {
        if (m_shownMonth < 12) {
            ++m_shownMonth;
        } else {
            if (m_shownYear == SolarCalendar::LastYear)
                return;
            m_shownMonth = 1;
            ++m_shownYear;
        }
    } else {
        if (m_shownMonth > 1) {
            --m_shownMonth;
        } else {
            if (m_shownYear == SolarCalendar::FirstYear)
                return;
            m_shownMonth = 12;
            --m_shownYear;
        }
    }
    // The day comes from the grid's current cell, not from m_selectedDay. A cell with no day (0)
    // gives day 1.
    int day = m_grid->cellDate(m_grid->col(), m_grid->row());
    if (day == oldMonthDays)
        day = SolarCalendar::MonthDays[m_shownMonth - 1];
    if (day == 0)
        day = 1;
    // A day the new month does not have (Farvardin 30 into a common Esfand) becomes its last.
    day = qMin(day, SolarCalendar::monthLength(m_shownYear, m_shownMonth));
    m_selectedDay = day;
    ShowCurrentDay();
}

void KVSunCalendar::stepByKey(bool forward, bool wholeYear)
{
    // clicked is emitted only when the selected date text changes, so a step blocked at either end
    // of the range emits nothing.
    const QString before = m_selectedDate;
    if (wholeYear) {
        const int year = m_shownYear + (forward ? 1 : -1);
        if (year < SolarCalendar::FirstYear || year > SolarCalendar::LastYear)
            return;
        m_shownYear = year;
        // Esfand 30 of a leap year into a common one.
        m_selectedDay = qMin(m_selectedDay, SolarCalendar::monthLength(m_shownYear, m_shownMonth));
        ShowCurrentDay();
    } else {
        MonthSpinChanging(forward);
    }
    if (m_selectedDate != before)
        Q_EMIT clicked();
}

// The month is judged from the cell's position: a day below 15 in rows 5 or 6 belongs to the next
// month, and a day above 15 in rows 1 or 2 to the previous one. For example, 30 in row 1 selects
// the 30th of the previous month. Moving past month 12 or before month 1 carries into the year.
void KVSunCalendar::GridCellClicked(int col, int row)
{
    if (row == 0)
        return;
    if (m_gridForcesExit) {
        m_gridForcesExit = false;
        return;
    }
    if (m_grid->cellOutside(col, row))
        return;
    const int day = m_grid->cellDate(col, row);
    int month = m_shownMonth;
    int year = m_shownYear;
    if (day < 15 && row >= 5)
        ++month;
    else if (day > 15 && row <= 2)
        --month;
    if (month == 0) {
        month = 12;
        --year;
    } else if (month == 13) {
        month = 1;
        ++year;
    }
    if (year < SolarCalendar::FirstYear || year > SolarCalendar::LastYear)
        return;
    m_selectedDay = day;
    m_shownMonth = month;
    m_shownYear = year;
    ShowCurrentDay();
    Q_EMIT clicked();
}

// doubleClicked is emitted, and the calendar hidden if m_exitOnSelect is set, before any check, so
// a double-click on the header row still does both.
void KVSunCalendar::GridDblClick(int col, int row, bool setOffDay)
{
    Q_EMIT doubleClicked();
    if (m_exitOnSelect)
        hide();
    // setOffDay is false for a day of a neighbouring month: only the signal goes out.
    if (!setOffDay || row == 0 || col == 6)
        return;
    const int day = m_grid->cellDate(col, row);
    // The day is always taken as one of the shown month. The recoloured cell is set directly,
    // without FillGrid.
    const QString date = m_dates.StrTo10CharFormat(plainDate(m_shownYear, m_shownMonth, day));
    if (date.isEmpty())
        return;
    if (m_offDayList.contains(date)) {
        m_offDayList.removeAll(date);
        m_grid->cellColors().SetItem(col, row, m_enableColor.rgb());
    } else {
        m_offDayList.append(date);
        m_grid->cellColors().SetItem(col, row, m_offDayColor.rgb());
    }
    m_grid->update();
}

// Setting a colour equal to the current one does not redraw the grid.
void KVSunCalendar::setColor(QColor &field, const QColor &color)
{
    if (field == color)
        return;
    field = color;
    FillGrid();
}

void KVSunCalendar::setOffDayColor(const QColor &color)
{
    setColor(m_offDayColor, color);
}

void KVSunCalendar::setDisableColor(const QColor &color)
{
    setColor(m_disableColor, color);
}

void KVSunCalendar::setEnableColor(const QColor &color)
{
    setColor(m_enableColor, color);
}

void KVSunCalendar::setFocusedCellColor(const QColor &color)
{
    setColor(m_focusedCellColor, color);
}

// A left-button release on either bottom label goes to today and is consumed; all other events
// pass on to QFrame.
bool KVSunCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_todayLabel || watched == m_staticLabel) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        TodayLabelClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
