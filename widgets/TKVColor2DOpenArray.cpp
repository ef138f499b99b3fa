/*
 * Keeps a column-major grid of colours sized by SetSize; writes outside the bounds are dropped and
 * reads outside them return OutOfRange.
 */
#include "widgets/TKVColor2DOpenArray.h"

void TKVColor2DOpenArray::SetSize(int colCount, int rowCount)
{
    colCount = qMax(0, colCount);
    rowCount = qMax(0, rowCount);
    m_array.resize(colCount);
    // Resizing keeps the values still in range and fills new cells with 0; negative counts were
    // already clamped to 0.
    for (QVector<QRgb> &column : m_array)
        column.resize(rowCount, 0);
    m_colCount = colCount;
    m_rowCount = rowCount;
}

void TKVColor2DOpenArray::setColCount(int count)
{
    if (count >= 0 && count != m_colCount)
        SetSize(count, m_rowCount);
}

void TKVColor2DOpenArray::setRowCount(int count)
{
    if (count >= 0 && count != m_rowCount)
        SetSize(m_colCount, count);
}

void TKVColor2DOpenArray::SetItem(int ACol, int ARow, QRgb value)
{
    if (ACol >= 0 && ACol < m_colCount && ARow >= 0 && ARow < m_rowCount)
        m_array[ACol][ARow] = value;
}

QRgb TKVColor2DOpenArray::GetItem(int ACol, int ARow) const
{
    if (ACol >= 0 && ACol < m_colCount && ARow >= 0 && ARow < m_rowCount)
        return m_array[ACol][ARow];
    return OutOfRange;
}
