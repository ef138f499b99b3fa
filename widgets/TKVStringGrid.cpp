/*
 * Draws and drives the month view's 7 by 7 day grid: row 0 shows the fixed weekday heads, and rows
 * 1 to 6 show days whose numbers, texts, outside flags and colours KVSunCalendar fills in. Cells
 * are laid out right to left, so column 0 sits at the right edge. Mouse presses and arrow keys go
 * through selectCell, which moves the ring and then reports the cell through GridCellClicked.
 * Double-clicks and Enter go to GridDblClick with whether an off day may be set, and Page keys ask
 * the calendar to step.
 */
#include "widgets/TKVStringGrid.h"

#include "widgets/KVSunCalendar.h"

#include <QKeyEvent>
#include <QPainter>

TKVStringGrid::TKVStringGrid(KVSunCalendar *calendar, bool setOffDay, QWidget *parent)
    : QWidget(parent), FCal(calendar), SetOffDay(setOffDay)
{
    setObjectName(QStringLiteral("m_grid"));
    // Sized to the grid, so GetItem on any cell returns a stored colour rather than OutOfRange.
    FCellColors.SetSize(ColCount, RowCount);
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPointSize(9);
    setFont(gridFont);
    setFocusPolicy(Qt::ClickFocus);
    // Each row takes one extra pixel of spacing, so the grid is 7*32 = 224 by 7*18 = 126 pixels.
    setFixedSize(DefaultColWidth * ColCount, RowCount * (DefaultRowHeight + 1));
}

QStringList TKVStringGrid::headerTexts()
{
    return {QStringLiteral("ش"),  QStringLiteral("1ش"), QStringLiteral("2ش"),  QStringLiteral("3ش"),
            QStringLiteral("4ش"), QStringLiteral("5ش"), QStringLiteral("جمعه")};
}

int TKVStringGrid::cellDate(int col, int row) const
{
    // Cells off the grid, such as the (-1, -1) that cellAt gives for a miss, read as day 0.
    if (col < 0 || col >= ColCount || row < 0 || row >= RowCount)
        return 0;
    return FCellDates[col][row];
}

void TKVStringGrid::setCellDate(int col, int row, int day)
{
    // Unchecked: the caller must keep col and row within 0..6, as for the other setters and
    // getters below.
    FCellDates[col][row] = day;
}

QString TKVStringGrid::cellText(int col, int row) const
{
    // Header texts always come from headerTexts, whatever setCellText stored for row 0.
    if (row == 0)
        return headerTexts().value(col);
    return m_texts[col][row];
}

void TKVStringGrid::setCellText(int col, int row, const QString &text)
{
    m_texts[col][row] = text;
}

bool TKVStringGrid::cellOutside(int col, int row) const
{
    return m_outside[col][row];
}

void TKVStringGrid::setCellOutside(int col, int row, bool outside)
{
    m_outside[col][row] = outside;
}

QRect TKVStringGrid::cellRect(int col, int row) const
{
    // Right to left: column 0 at the right edge.
    const int left = (ColCount - 1 - col) * DefaultColWidth;
    // Column 0 has left 6*32 = 192; row 2 has top 2*18 = 36.
    return QRect(left, row * (DefaultRowHeight + 1), DefaultColWidth, DefaultRowHeight);
}

QPoint TKVStringGrid::cellAt(const QPoint &pos) const
{
    for (int row = 0; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            // Each rect is grown by the one-pixel gap below it, so a press on the spacing still
            // hits the row above.
            if (cellRect(col, row).adjusted(0, 0, 0, 1).contains(pos))
                return {col, row};
        }
    }
    return {-1, -1};
}

void TKVStringGrid::moveCurrentCell(int col, int row)
{
    m_col = col;
    m_row = row;
    update();
}

void TKVStringGrid::selectCell(int col, int row)
{
    // Rejects the header row and the (-1, -1) of a missed press.
    if (col < 0 || col >= ColCount || row < 1 || row >= RowCount)
        return;
    // A day outside the calendar's range takes neither the ring nor the selection: the next
    // month step would carry its number.
    if (cellOutside(col, row))
        return;
    moveCurrentCell(col, row);
    // Click runs after the move because it reports m_col and m_row.
    Click();
}

void TKVStringGrid::Click()
{
    FCal->GridCellClicked(m_col, m_row);
}

void TKVStringGrid::DblClick()
{
    // Enter judges the neighbour case on the grid as it is now.
    FCal->GridDblClick(m_col, m_row, SetOffDay && !isNeighbourCell(m_col, m_row));
}

void TKVStringGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The heads read right to left whatever the application's direction: the digit of "1ش"
    // comes first, on the right.
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.fillRect(rect(), QColor(255, 255, 255));
    const QFontMetrics metrics(font());
    for (int col = 0; col < ColCount; ++col) {
        const QRect header = cellRect(col, 0);
        painter.fillRect(header.adjusted(0, 0, 0, 1), QColor(196, 211, 215));
        painter.setPen(Qt::black);
        painter.drawText(header, Qt::AlignCenter, cellText(col, 0));
    }
    // The one grid line: under the header row.
    painter.setPen(QColor(128, 128, 128));
    // The line lies at y = 17, the spacing pixel under the header.
    painter.drawLine(0, DefaultRowHeight, width(), DefaultRowHeight);

    for (int row = 1; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            const QRect cell = cellRect(col, row);
            painter.fillRect(cell, QColor::fromRgb(FCellColors.GetItem(col, row)));
            const QString text = cellText(col, row);
            painter.setPen(Qt::black);
            // Centred across the cell and shifted 2 px right; the baseline sits 2 px below the top
            // plus the font's ascent, and the clip keeps long text inside the cell.
            const int left = cell.left() + 2 + (cell.width() - metrics.horizontalAdvance(text)) / 2;
            painter.save();
            painter.setClipRect(cell);
            painter.drawText(QPoint(left, cell.top() + 2 + metrics.ascent()), text);
            painter.restore();
            if (col == m_col && row == m_row) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(FCal->FocusedCellColor(), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(
                    QRectF(cell.left() + 0.5, cell.top() + 1.5, cell.width() - 1, cell.height() - 3));
                painter.restore();
            }
        }
    }
}

void TKVStringGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = cellAt(event->position().toPoint());
    m_pressCell = cell;
    // Taken before selectCell, for mouseDoubleClickEvent to use.
    m_pressNeighbour = isNeighbourCell(cell.x(), cell.y());
    selectCell(cell.x(), cell.y());
}

bool TKVStringGrid::isNeighbourCell(int col, int row) const
{
    if (col < 0 || row < 1)
        return false;
    const int day = cellDate(col, row);
    // A low day in rows 5 or 6, such as 3, belongs to the next month, and a high day in rows 1 or
    // 2, such as 28, to the previous one; a day of exactly 15 is neither.
    return (day < 15 && row >= 5) || (day > 15 && row <= 2) || cellOutside(col, row);
}

void TKVStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = cellAt(event->position().toPoint());
    // A miss gives row -1 and is rejected before cellOutside is read.
    if (cell.y() < 1 || cellOutside(cell.x(), cell.y()))
        return;
    // The first press already chose the cell (and may have shown its month); whether it was
    // a day of a neighbouring month is judged by the grid as it was then.
    bool neighbour = m_pressNeighbour;
    // A double-click on a different cell than the press is judged and selected afresh.
    if (cell != m_pressCell) {
        neighbour = isNeighbourCell(cell.x(), cell.y());
        m_pressCell = cell;
        selectCell(cell.x(), cell.y());
    }
    FCal->GridDblClick(m_col, m_row, SetOffDay && !neighbour);
}

void TKVStringGrid::keyPressEvent(QKeyEvent *event)
{
    int col = m_col;
    int row = m_row;
    switch (event->key()) {
    case Qt::Key_Left: // right to left: leftwards is the next weekday
        // Moves stop at the edges without wrapping, and the row never reaches the header.
        col = qMin(col + 1, ColCount - 1);
        break;
    case Qt::Key_Right:
        col = qMax(col - 1, 0);
        break;
    case Qt::Key_Up:
        row = qMax(row - 1, 1);
        break;
    case Qt::Key_Down:
        row = qMin(row + 1, RowCount - 1);
        break;
    case Qt::Key_PageUp: // a month back; with Ctrl a year
    case Qt::Key_PageDown:
        FCal->stepByKey(event->key() == Qt::Key_PageDown, event->modifiers() & Qt::ControlModifier);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DblClick();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Only a real move reselects, so a key at an edge sends no extra click; an outside target
    // leaves the ring where it was.
    if (col != m_col || row != m_row)
        selectCell(col, row);
}
