#pragma once

#include <QWidget>

class QHeaderView;

// The fixed footer row of a grid: drawn under the items with the header's column widths
// and scrolling, showing the model's footer texts.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(QHeaderView *header, int footerRole, QWidget *parent);

    // A column's text as it is painted: figures in the digits the setting chooses.
    QString text(int column) const;
    void setPersianDigits(bool on);
    // Where a column's cell is drawn.
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHeaderView *m_header;
    int m_role;
    bool m_persianDigits = false;
};
