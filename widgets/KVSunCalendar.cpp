#include "widgets/KVSunCalendar.h"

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

constexpr int kViewWidth = TKVStringGrid::DefaultColWidth * TKVStringGrid::ColCount + 4;
constexpr int kViewHeight = TKVStringGrid::RowCount * (TKVStringGrid::DefaultRowHeight + 1) + 60;

QString plainDate(int year, int month, int day)
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
}

} // namespace

KVSunCalendar::KVSunCalendar(UserMessages *messages, bool setOffDay, const QDate &clock, QWidget *parent)
    : QFrame(parent), m_messages(messages),
      m_dates(messages, SolarCalendar::TextToParts(SolarCalendar::todayFromClock(clock)).year),
      FSetOffDay(setOffDay)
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

    FStringGrid = new TKVStringGrid(this, setOffDay, this);
    FStringGrid->move(2, 30);

    FMonthLabel = new QLabel(this);
    FMonthLabel->setObjectName(QStringLiteral("FMonthLabel"));
    FMonthLabel->setGeometry(0, 0, kViewWidth, 30);
    FMonthLabel->setAlignment(Qt::AlignCenter);
    FMonthLabel->setAutoFillBackground(true);
    QPalette band = FMonthLabel->palette();
    band.setColor(QPalette::Window, QColor(236, 240, 234));
    band.setColor(QPalette::WindowText, QColor(8, 55, 114));
    FMonthLabel->setPalette(band);
    QFont bandFont = font();
    bandFont.setBold(true);
    FMonthLabel->setFont(bandFont);

    FYearLabel = new QLabel(FMonthLabel);
    FYearLabel->setObjectName(QStringLiteral("FYearLabel"));
    FYearLabel->setGeometry(5, 5, 62, 24);

    FTodayLabel = new QLabel(this);
    FTodayLabel->setObjectName(QStringLiteral("FTodayLabel"));
    FTodayLabel->setGeometry(10, kViewHeight - 25, 116, 20);
    FStaticLabel = new QLabel(QStringLiteral("امروز"), this);
    FStaticLabel->setObjectName(QStringLiteral("FStaticLabel"));
    FStaticLabel->setGeometry(162, kViewHeight - 25, 41, 20);
    for (QLabel *label : {FTodayLabel, FStaticLabel}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(text);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    // The month arrows; in a right-to-left calendar the next month lies to the left.
    FUpDown = new QWidget(FMonthLabel);
    FUpDown->setObjectName(QStringLiteral("FUpDown"));
    FUpDown->setGeometry(160, 5, 46, 20);
    FUpDown->setLayoutDirection(Qt::LeftToRight);
    auto *arrows = new QHBoxLayout(FUpDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    m_forward = new QToolButton(FUpDown);
    m_forward->setObjectName(QStringLiteral("forward"));
    m_forward->setArrowType(Qt::LeftArrow);
    m_forward->setToolTip(QStringLiteral("ماه بعد"));
    m_back = new QToolButton(FUpDown);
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

    if (FSetOffDay)
        loadOffDays();
    InitFromClock(clock);
}

KVSunCalendar::~KVSunCalendar()
{
    if (FSetOffDay && !m_offDaysUnread)
        saveOffDays();
}

QString KVSunCalendar::offDayFilePath()
{
    return QDir::current().filePath(QStringLiteral("OffDays.Txt"));
}

void KVSunCalendar::loadOffDays()
{
    FOffDayList.clear();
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
            m_messages->showError(
                QStringLiteral("پرونده روزهای تعطیل «%1» خوانده نشد: %2").arg(offDayFilePath(), reason));
        return;
    }
    const QString text = Windows1256::decode(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        FOffDayList.append(line);
    }
    // A final line break does not start another entry.
    if (!FOffDayList.isEmpty() && FOffDayList.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
        FOffDayList.removeLast();
}

void KVSunCalendar::saveOffDays()
{
    QByteArray bytes;
    for (const QString &entry : std::as_const(FOffDayList))
        bytes += Windows1256::encode(entry) + "\r\n";
    QString reason;
    if (!SafeFile::write(offDayFilePath(), bytes, &reason) && m_messages)
        m_messages->showError(
            QStringLiteral("پرونده روزهای تعطیل «%1» ذخیره نشد: %2").arg(offDayFilePath(), reason));
}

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

void KVSunCalendar::InitFromClock(const QDate &clock)
{
    reportClock(m_messages, clock);
    FToday = SolarCalendar::todayFromClock(clock);
    takeParts(FToday);
    FD = FToday;
    FillGrid();
}

bool KVSunCalendar::IsOffDay(const QString &Date) const
{
    QString date = Date;
    if (!m_dates.CheckDate(date))
        return false;
    return m_dates.WeekDayIndex(date) == 6 || FOffDayList.contains(date);
}

void KVSunCalendar::FillGrid()
{
    int w = m_dates.WeekDayIndex(SolarCalendar::PartsToText({1, FMah, FSal}));
    if (w == 0)
        w = 7;
    const int prevMonth = FMah == 1 ? 12 : FMah - 1;
    const int prevYear = FMah == 1 ? FSal - 1 : FSal;
    const int nextMonth = FMah == 12 ? 1 : FMah + 1;
    const int nextYear = FMah == 12 ? FSal + 1 : FSal;
    const int pl =
        SolarCalendar::MonthDays[prevMonth - 1] + (FMah == 1 && SolarCalendar::IsKabise(prevYear) ? 1 : 0);
    const int cl = SolarCalendar::monthLength(FSal, FMah);

    TKVColor2DOpenArray &colours = FStringGrid->cellColors();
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
            outside = prevYear < SolarCalendar::FirstYear;
            colour = !outside && IsOffDay(plainDate(prevYear, prevMonth, day)) ? FOffDayColor : FDisableColor;
        } else if (k <= w + cl) {
            day = k - w;
            colour = IsOffDay(plainDate(FSal, FMah, day)) ? FOffDayColor : FEnableColor;
            if (day == FDay) {
                selectedCol = col;
                selectedRow = row;
            }
        } else {
            day = k - w - cl;
            outside = nextYear > SolarCalendar::LastYear;
            colour = !outside && IsOffDay(plainDate(nextYear, nextMonth, day)) ? FOffDayColor : FDisableColor;
        }
        FStringGrid->setCellText(col, row, QString::number(day));
        FStringGrid->setCellDate(col, row, day);
        FStringGrid->setCellOutside(col, row, outside);
        colours.SetItem(col, row, colour.rgb());
    }
    // Moving the current cell here is not the user's click.
    DrawGridForcesExit = true;
    FStringGrid->moveCurrentCell(selectedCol, selectedRow);
    DrawGridForcesExit = false;

    FTodayLabel->setText(FToday);
    FMonthLabel->setText(SolarCalendar::MonthNames().at(FMah - 1));
    FYearLabel->setText(QString::number(FSal));
    m_forward->setEnabled(!(FMah == 12 && FSal == SolarCalendar::LastYear));
    m_back->setEnabled(!(FMah == 1 && FSal == SolarCalendar::FirstYear));
    FStringGrid->update();
}

void KVSunCalendar::ShowCurrentDay()
{
    SetDay(SolarCalendar::PartsToText({FDay, FMah, FSal}));
}

void KVSunCalendar::SetDay(const QString &Value)
{
    QString date = Value;
    if (!m_dates.CheckDate(date))
        return;
    FD = date;
    takeParts(date);
    FillGrid();
}

void KVSunCalendar::takeParts(const QString &date)
{
    const TDateParts parts = SolarCalendar::TextToParts(date);
    FDay = parts.day;
    FMah = parts.month;
    FSal = parts.year;
}

void KVSunCalendar::setToday(const QString &value)
{
    QString date = value;
    if (!m_dates.CheckDate(date))
        return;
    FToday = date;
    takeParts(date);
    FTodayLabel->setText(FToday);
    ShowCurrentDay();
}

void KVSunCalendar::setOffDays(const QStringList &list)
{
    FOffDayList = list;
    FillGrid();
}

void KVSunCalendar::TodayLabelClick()
{
    takeParts(FToday);
    ShowCurrentDay();
}

void KVSunCalendar::MonthSpinChanging(bool forward)
{
    const int oldMonthDays = SolarCalendar::MonthDays[FMah - 1];
    if (forward) {
        if (FMah < 12) {
            ++FMah;
        } else {
            if (FSal == SolarCalendar::LastYear)
                return;
            FMah = 1;
            ++FSal;
        }
    } else {
        if (FMah > 1) {
            --FMah;
        } else {
            if (FSal == SolarCalendar::FirstYear)
                return;
            FMah = 12;
            --FSal;
        }
    }
    int day = FStringGrid->cellDate(FStringGrid->col(), FStringGrid->row());
    if (day == oldMonthDays)
        day = SolarCalendar::MonthDays[FMah - 1];
    if (day == 0)
        day = 1;
    // A day the new month does not have (Farvardin 30 into a common Esfand) becomes its last.
    day = qMin(day, SolarCalendar::monthLength(FSal, FMah));
    FDay = day;
    ShowCurrentDay();
}

void KVSunCalendar::stepByKey(bool forward, bool wholeYear)
{
    const QString before = FD;
    if (wholeYear) {
        const int year = FSal + (forward ? 1 : -1);
        if (year < SolarCalendar::FirstYear || year > SolarCalendar::LastYear)
            return;
        FSal = year;
        // Esfand 30 of a leap year into a common one.
        FDay = qMin(FDay, SolarCalendar::monthLength(FSal, FMah));
        ShowCurrentDay();
    } else {
        MonthSpinChanging(forward);
    }
    if (FD != before)
        Q_EMIT clicked();
}

void KVSunCalendar::GridCellClicked(int col, int row)
{
    if (row == 0)
        return;
    if (DrawGridForcesExit) {
        DrawGridForcesExit = false;
        return;
    }
    if (FStringGrid->cellOutside(col, row))
        return;
    const int day = FStringGrid->cellDate(col, row);
    int month = FMah;
    int year = FSal;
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
    FDay = day;
    FMah = month;
    FSal = year;
    ShowCurrentDay();
    Q_EMIT clicked();
}

void KVSunCalendar::GridDblClick(int col, int row, bool setOffDay)
{
    Q_EMIT doubleClicked();
    if (FExitOnSelect)
        hide();
    // setOffDay is false for a day of a neighbouring month: only the signal goes out.
    if (!setOffDay || row == 0 || col == 6)
        return;
    const int day = FStringGrid->cellDate(col, row);
    const QString date = m_dates.StrTo10CharFormat(plainDate(FSal, FMah, day));
    if (date.isEmpty())
        return;
    if (FOffDayList.contains(date)) {
        FOffDayList.removeAll(date);
        FStringGrid->cellColors().SetItem(col, row, FEnableColor.rgb());
    } else {
        FOffDayList.append(date);
        FStringGrid->cellColors().SetItem(col, row, FOffDayColor.rgb());
    }
    FStringGrid->update();
}

void KVSunCalendar::setColor(QColor &field, const QColor &color)
{
    if (field == color)
        return;
    field = color;
    FillGrid();
}

void KVSunCalendar::setOffDayColor(const QColor &color)
{
    setColor(FOffDayColor, color);
}

void KVSunCalendar::setDisableColor(const QColor &color)
{
    setColor(FDisableColor, color);
}

void KVSunCalendar::setEnableColor(const QColor &color)
{
    setColor(FEnableColor, color);
}

void KVSunCalendar::setFocusedCellColor(const QColor &color)
{
    setColor(FFocusedCellColor, color);
}

bool KVSunCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == FTodayLabel || watched == FStaticLabel) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        TodayLabelClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
