#pragma once

#include "archive/Archive.h"
#include "archive/GoodsSalesModel.h"
#include "archive/SalesModel.h"

#include <functional>
#include <QDate>
#include <QDialog>
#include <QLocale>

class QComboBox;
class QChart;
class QChartView;
class QLabel;
class FigureDelegate;
class QTableView;
class TKVCalendarEdit;
class UserMessages;

// The sales view: the archived invoices of a Solar date range added up per day, month or
// year, as a table beside a bar chart, with the goods sold most in the range. The table
// goes out as CSV, the chart as PNG.
class SalesWindow : public QDialog
{
    Q_OBJECT
public:
    using Clock = std::function<QDate()>;

    // The range starts at the first day of the clock's Solar year and ends on its day.
    SalesWindow(Archive &archive, UserMessages *messages, const QLocale &numberLocale,
                QWidget *parent = nullptr, Clock clock = {});

    // Reads the range again; false (the user told why) when the dates or the database failed.
    bool showSales();
    bool exportCsv();
    bool exportChart();
    // Figures in Persian digits or ASCII ones, as the main window's setting says.
    void setPersianDigits(bool on);

    const QList<SalesLine> &lines() const { return m_salesModel.lines(); }
    const QList<GoodsSales> &goods() const { return m_goodsModel.goods(); }
    QChartView *chartView() const { return m_chartView; }

private:
    void buildWindow(const Clock &clock);
    void showSummary();
    void showChart();
    QString shown(const QString &figure) const;
    SalesPeriod period() const;

    Archive &m_archive;
    UserMessages *m_messages;
    QLocale m_locale;
    bool m_persianDigits = false;
    TKVCalendarEdit *m_fromEdit = nullptr;
    TKVCalendarEdit *m_toEdit = nullptr;
    QComboBox *m_periodBox = nullptr;
    SalesModel m_salesModel;
    GoodsSalesModel m_goodsModel;
    QTableView *m_salesTable = nullptr;
    QTableView *m_goodsTable = nullptr;
    QList<FigureDelegate *> m_figureDelegates;
    QChartView *m_chartView = nullptr;
    QLabel *m_summaryLabel = nullptr;
};
