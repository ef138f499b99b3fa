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
    bool isLeapYear(int year) const { return SolarCalendar::isLeapYear(year); }
    bool CheckDate(QString &FDate) const { return m_dates.CheckDate(FDate); }
    QString StrTo10CharFormat(const QString &s) const { return m_dates.StrTo10CharFormat(s); }
    std::optional<int> daysBetween(const QString &Date1, const QString &Date2) const
    {
        return m_dates.daysBetween(Date1, Date2);
    }
    QString WhatDayIsIt(const QString &t1) const { return m_dates.WhatDayIsIt(t1); }
    int WorkDays(const QString &Date1, const QString &Date2) const
    {
        return m_dates.WorkDays(Date1, Date2, m_offDayList);
    }

    QString Today() const { return m_today; }
    void setToday(const QString &value);
    QString DayOnGrid() const { return m_selectedDate; }
    void SetDay(const QString &Value);
    QStringList OffDays() const { return m_offDayList; }
    void setOffDays(const QStringList &list);
    bool IsOffDay(const QString &Date) const;
    bool ExitOnSelect() const { return m_exitOnSelect; }
    void setExitOnSelect(bool exit) { m_exitOnSelect = exit; }
    bool SetOffDay() const { return m_setOffDay; }
    QString InitialDate() const { return m_initialDate; }

    QColor OffDayColor() const { return m_offDayColor; }
    QColor DisableColor() const { return m_disableColor; }
    QColor EnableColor() const { return m_enableColor; }
    QColor FocusedCellColor() const { return m_focusedCellColor; }
    void setOffDayColor(const QColor &color);
    void setDisableColor(const QColor &color);
    void setEnableColor(const QColor &color);
    void setFocusedCellColor(const QColor &color);

    int shownMonth() const { return m_shownMonth; }
    int shownYear() const { return m_shownYear; }
    int selectedDay() const { return m_selectedDay; }
    TKVStringGrid *grid() const { return m_grid; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *backButton() const { return m_back; }
    QLabel *todayLabel() const { return m_todayLabel; }
    QLabel *staticLabel() const { return m_staticLabel; }
    QLabel *monthLabel() const { return m_monthLabel; }
    QLabel *yearLabel() const { return m_yearLabel; }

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
    int m_shownMonth = 1;
    int m_shownYear = SolarCalendar::FirstYear;
    int m_selectedDay = 1;
    bool m_gridForcesExit = false;
    QString m_today;
    QLabel *m_monthLabel;
    QLabel *m_yearLabel;
    QLabel *m_todayLabel;
    QLabel *m_staticLabel;
    TKVStringGrid *m_grid;
    QWidget *m_upDown;
    QToolButton *m_forward;
    QToolButton *m_back;
    QStringList m_offDayList;
    QColor m_offDayColor{245, 213, 211};
    QColor m_disableColor{215, 220, 223};
    QColor m_enableColor{233, 241, 220};
    QColor m_focusedCellColor{0, 0, 255};
    bool m_exitOnSelect = true;
    bool m_setOffDay;
    bool m_offDaysUnread = false;
    QString m_initialDate;
    QString m_selectedDate;
};

// The month view as the date edit control creates it.
class TKVCalendar : public KVSunCalendar
{
    Q_OBJECT
public:
    using KVSunCalendar::KVSunCalendar;
};
