#pragma once

#include <QRgb>
#include <QVector>

// The background colours of the month view's cells, by column and row.
class TKVColor2DOpenArray
{
public:
    static constexpr QRgb OutOfRange = 0x7FFFFFFF;

    void SetSize(int colCount, int rowCount);
    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    void setColCount(int count);
    void setRowCount(int count);
    void SetItem(int ACol, int ARow, QRgb value);
    QRgb GetItem(int ACol, int ARow) const;

private:
    QVector<QVector<QRgb>> m_array; // first index column, second row
    int m_colCount = 0;
    int m_rowCount = 0;
};
