#pragma once

#include "widgets/TKVColor2DOpenArray.h"

#include <array>
#include <QWidget>

class KVSunCalendar;

// The month view's day grid: a header row of weekday names over six week rows of seven day
// cells, laid out right to left (column 0, Saturday, at the right edge). It draws the cells
// itself and turns clicks into date selection and double-clicks into off-day toggling.
class TKVStringGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ColCount = 7;
    static constexpr int RowCount = 7;
    static constexpr int DefaultColWidth = 32;
    static constexpr int DefaultRowHeight = 17;

    TKVStringGrid(KVSunCalendar *calendar, bool setOffDay, QWidget *parent);

    int col() const { return m_col; }
    int row() const { return m_row; }
    // Moves the current cell as the user would; the view's click rules run.
    void selectCell(int col, int row);

    int cellDate(int col, int row) const;
    void setCellDate(int col, int row, int day);
    QString cellText(int col, int row) const;
    void setCellText(int col, int row, const QString &text);
    // A cell outside the calendar's range: drawn disabled, clicks ignored.
    bool cellOutside(int col, int row) const;
    void setCellOutside(int col, int row, bool outside);
    TKVColor2DOpenArray &cellColors() { return FCellColors; }
    QRect cellRect(int col, int row) const;
    QPoint cellAt(const QPoint &pos) const;
    static QStringList headerTexts();

    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class KVSunCalendar;
    void moveCurrentCell(int col, int row);
    bool isNeighbourCell(int col, int row) const;

    KVSunCalendar *FCal;
    std::array<std::array<int, RowCount>, ColCount> FCellDates{};
    std::array<std::array<QString, RowCount>, ColCount> m_texts;
    std::array<std::array<bool, RowCount>, ColCount> m_outside{};
    TKVColor2DOpenArray FCellColors;
    bool SetOffDay;
    int m_col = 0;
    int m_row = 1;
    QPoint m_pressCell{-1, -1};
    bool m_pressNeighbour = false;
};
