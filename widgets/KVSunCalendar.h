#pragma once

#include "calendar/SolarCalendar.h"

#include <QColor>
#include <QDate>
#include <QFrame>

class QLabel;
class QToolButton;
class TKVStringGrid;
class UserMessages;

// The month view: one month of the Solar calendar with its name, year and arrows on top,
// the day grid in the middle and today's date at the bottom. Clicking a day selects it,
// double-clicking reports a final choice; Fridays and the days of the off-day list are
// coloured as off days. It also answers the date arithmetic.
class KVSunCalendar : public QFrame
{
    Q_OBJECT
public:
    // clock: the computer's date to take today from. setOffDay: off-day editing, with the
    // list read from and written to "OffDays.Txt" in the working folder; fixed at creation.
    explicit KVSunCalendar(UserMessages *messages, bool setOffDay = false,
                           const QDate &clock = QDate::currentDate(), QWidget *parent = nullptr);
    ~KVSunCalendar() override;

    static QString offDayFilePath();
    // Tells the user when the clock lies outside the calendar's range, where today is taken
    // as its nearest end; once for each such clock date, however many views open.
    static void reportClock(UserMessages *messages, const QDate &clock);

    // The date arithmetic.
    const SolarCalendar &dates() const { return m_dates; }
    bool IsKabise(int Sal) const { return SolarCalendar::IsKabise(Sal); }
    bool CheckDate(QString &FDate) const { return m_dates.CheckDate(FDate); }
    QString StrTo10CharFormat(const QString &s) const { return m_dates.StrTo10CharFormat(s); }
    int Dec(const QString &Date1, const QString &Date2) const { return m_dates.Dec(Date1, Date2); }
    QString WhatDayIsIt(const QString &t1) const { return m_dates.WhatDayIsIt(t1); }
    int WorkDays(const QString &Date1, const QString &Date2) const
    {
        return m_dates.WorkDays(Date1, Date2, FOffDayList);
    }

    QString Today() const { return FToday; }
    void setToday(const QString &value);
    QString DayOnGrid() const { return FD; }
    void SetDay(const QString &Value);
    QStringList OffDays() const { return FOffDayList; }
    void setOffDays(const QStringList &list);
    bool IsOffDay(const QString &Date) const;
    bool ExitOnSelect() const { return FExitOnSelect; }
    void setExitOnSelect(bool exit) { FExitOnSelect = exit; }
    bool SetOffDay() const { return FSetOffDay; }
    QString InitialDate() const { return FInitialDate; }

    QColor OffDayColor() const { return FOffDayColor; }
    QColor DisableColor() const { return FDisableColor; }
    QColor EnableColor() const { return FEnableColor; }
    QColor FocusedCellColor() const { return FFocusedCellColor; }
    void setOffDayColor(const QColor &color);
    void setDisableColor(const QColor &color);
    void setEnableColor(const QColor &color);
    void setFocusedCellColor(const QColor &color);

    int shownMonth() const { return FMah; }
    int shownYear() const { return FSal; }
    int selectedDay() const { return FDay; }
    TKVStringGrid *grid() const { return FStringGrid; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *backButton() const { return m_back; }
    QLabel *todayLabel() const { return FTodayLabel; }
    QLabel *staticLabel() const { return FStaticLabel; }
    QLabel *monthLabel() const { return FMonthLabel; }
    QLabel *yearLabel() const { return FYearLabel; }

    void MonthSpinChanging(bool forward);
    // PageUp/PageDown: the selection a month (or, wholeYear, a year) back or on, its day
    // carried as the arrows carry it; chosen as a click chooses.
    void stepByKey(bool forward, bool wholeYear);
    void TodayLabelClick();

Q_SIGNALS:
    void clicked();       // the user selected a day in the grid
    void doubleClicked(); // the user double-clicked a cell of the grid

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TKVStringGrid;
    void InitFromClock(const QDate &clock);
    void FillGrid();
    void ShowCurrentDay();
    // Takes the day, month and year of a normalised date as the shown and selected ones.
    void takeParts(const QString &date);
    void GridCellClicked(int col, int row);
    void GridDblClick(int col, int row, bool setOffDay);
    void setColor(QColor &field, const QColor &color);
    void loadOffDays();
    void saveOffDays();

    UserMessages *m_messages;
    SolarCalendar m_dates;
    int FMah = 1;
    int FSal = SolarCalendar::FirstYear;
    int FDay = 1;
    bool DrawGridForcesExit = false;
    QString FToday;
    QLabel *FMonthLabel;
    QLabel *FYearLabel;
    QLabel *FTodayLabel;
    QLabel *FStaticLabel;
    TKVStringGrid *FStringGrid;
    QWidget *FUpDown;
    QToolButton *m_forward;
    QToolButton *m_back;
    QStringList FOffDayList;
    QColor FOffDayColor{245, 213, 211};
    QColor FDisableColor{215, 220, 223};
    QColor FEnableColor{233, 241, 220};
    QColor FFocusedCellColor{0, 0, 255};
    bool FExitOnSelect = true;
    bool FSetOffDay;
    bool m_offDaysUnread = false;
    QString FInitialDate;
    QString FD;
};

// The month view as the date edit control creates it.
class TKVCalendar : public KVSunCalendar
{
    Q_OBJECT
public:
    using KVSunCalendar::KVSunCalendar;
};
