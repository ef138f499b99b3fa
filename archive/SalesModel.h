#pragma once

#include "archive/Archive.h"

#include <QAbstractTableModel>
#include <QLocale>

// The sales of a date range added up per period (Archive::sales), as the sales window's table
// shows them: the period, its invoices and its total. Figures in ASCII digits; the view shows
// them in the digits the setting chooses.
class SalesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Period, Invoices, Total, ColumnCount };

    explicit SalesModel(const QLocale &numberLocale, QObject *parent = nullptr);

    void setLines(const QList<SalesLine> &lines);
    const QList<SalesLine> &lines() const { return m_lines; }

    // Whole units as the invoice writes amounts: grouped with the locale's separator, ASCII
    // digits.
    static QString amountText(qint64 units, const QLocale &locale);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const SalesLine &line, int column) const;

    QLocale m_locale;
    QList<SalesLine> m_lines;
};
