/*
 * Builds the sales report dialog: a bar with two solar-calendar date edits, a grouping choice and
 * buttons, and below it a splitter holding two tables and a bar chart. showSales asks the Archive
 * for sales per period and for the top goods between the two dates, fills both models, and redraws
 * the summary line and the chart from the sales lines. The constructor calls it once; the Show
 * button and a change of grouping call it again. setPersianDigits redraws the existing results
 * without a new query, and the two exports save the sales lines as CSV or the chart as PNG.
 */
#include "app/SalesWindow.h"

#include "calendar/SolarCalendar.h"
#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "core/UserMessages.h"
#include "invoice/Totals.h"
#include "services/SalesCsv.h"
#include "widgets/FigureDelegate.h"
#include "widgets/TKVCalendarEdit.h"

#include <cmath>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QtNumeric>
#include <QVBoxLayout>

namespace {

// Enough to see what sells; the rest is in the archive.
constexpr int kTopGoods = 10;
// More bars than this leave no room for a label under each.
constexpr int kLabelledBars = 40;

// Builds read-only tables that select whole rows, with compact rows sized to the font and the last
// column stretched. Tab moves focus out of the table instead of between cells.
QTableView *makeTable(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setTabKeyNavigation(false);
    return table;
}

// A step of 1, 2 or 5 times a power of ten that gives about five lines up to the top.
double niceStep(double top)
{
    // Example: top 230 gives rough 46 and power 10; 1×10 and 2×10 are below 46, but 5×10 = 50 is
    // not, so the step is 50. For top 4,300,000, rough is 860,000 and power is 100,000; no factor
    // reaches 860,000, so the step is 10 × power = 1,000,000. top must be positive, because log10
    // of zero is not finite; showChart guarantees this.
    const double rough = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (rough <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

} // namespace

SalesWindow::SalesWindow(Archive &archive, UserMessages *messages, const QLocale &numberLocale,
                         QWidget *parent, Clock clock)
    : QDialog(parent), m_archive(archive), m_messages(messages), m_locale(numberLocale),
      m_salesModel(numberLocale), m_goodsModel(numberLocale)
{
    setObjectName(QStringLiteral("frmSales"));
    setWindowTitle(QStringLiteral("فروش"));
    setLayoutDirection(Qt::RightToLeft);
    // An empty Clock falls back to the system date. A supplied clock decides what the date edits
    // and the default range treat as today.
    buildWindow(clock ? clock : Clock([] { return QDate::currentDate(); }));
    resize(1000, 620);
    setMinimumSize(720, 480);
    // The window opens already filled with the default range.
    showSales();
}

void SalesWindow::buildWindow(const Clock &clock)
{
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    m_fromEdit = new TKVCalendarEdit(m_messages, this, clock);
    m_fromEdit->setObjectName(QStringLiteral("edtFrom"));
    m_toEdit = new TKVCalendarEdit(m_messages, this, clock);
    m_toEdit->setObjectName(QStringLiteral("edtTo"));
    const QString today = SolarCalendar::todayFromClock(clock());
    // The range starts from the first four characters of today's date followed by /01/01; for
    // example, 1403/05/12 gives 1403/01/01.
    m_fromEdit->SetDate(today.left(4) + QStringLiteral("/01/01"));
    m_toEdit->SetDate(today);
    for (TKVCalendarEdit *edit : {m_fromEdit, m_toEdit}) {
        edit->setFixedSize(99, 22);
        // Dates read left to right inside the otherwise right-to-left window.
        edit->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    }
    m_periodBox = new QComboBox(this);
    m_periodBox->setObjectName(QStringLiteral("cmbPeriod"));
    m_periodBox->addItems({QStringLiteral("روزانه"), QStringLiteral("ماهانه"), QStringLiteral("سالانه")});
    // Index 1 makes Month the default grouping, through the mapping in period().
    m_periodBox->setCurrentIndex(1);
    // Each label's buddy takes focus when the label's & shortcut is pressed.
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *result = new QLabel(text, this);
        result->setBuddy(buddy);
        return result;
    };
    bar->addWidget(label(QStringLiteral("از(&F):"), m_fromEdit->lineEdit()));
    bar->addWidget(m_fromEdit);
    bar->addSpacing(8);
    bar->addWidget(label(QStringLiteral("تا(&T):"), m_toEdit->lineEdit()));
    bar->addWidget(m_toEdit);
    bar->addSpacing(8);
    bar->addWidget(label(QStringLiteral("جمع(&G):"), m_periodBox));
    bar->addWidget(m_periodBox);
    bar->addSpacing(8);
    auto *showButton = new QPushButton(QStringLiteral("نمایش(&N)"), this);
    showButton->setObjectName(QStringLiteral("btnShow"));
    // Show takes the Enter key. The export buttons are not auto-default, so Enter in a date edit
    // shows sales instead of starting an export.
    showButton->setDefault(true);
    bar->addWidget(showButton);
    bar->addStretch(1);
    auto *csvButton = new QPushButton(QStringLiteral("جدول در CSV(&C)..."), this);
    csvButton->setObjectName(QStringLiteral("btnCsv"));
    csvButton->setAutoDefault(false);
    auto *pngButton = new QPushButton(QStringLiteral("نمودار در PNG(&P)..."), this);
    pngButton->setObjectName(QStringLiteral("btnPng"));
    pngButton->setAutoDefault(false);
    bar->addWidget(csvButton);
    bar->addWidget(pngButton);
    layout->addLayout(bar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    auto *tables = new QWidget(splitter);
    auto *tablesLayout = new QVBoxLayout(tables);
    tablesLayout->setContentsMargins(0, 0, 2, 0);
    m_salesTable = makeTable(QStringLiteral("tblSales"), &m_salesModel, tables);
    m_salesTable->setColumnWidth(SalesModel::Period, 90);
    m_salesTable->setColumnWidth(SalesModel::Invoices, 70);
    // The stretch factors give the sales table three parts of the spare height and the goods table
    // two.
    tablesLayout->addWidget(m_salesTable, 3);
    m_summaryLabel = new QLabel(tables);
    m_summaryLabel->setObjectName(QStringLiteral("lblSummary"));
    m_summaryLabel->setWordWrap(true);
    tablesLayout->addWidget(m_summaryLabel);
    auto *goodsTitle = new QLabel(QStringLiteral("پرفروش‌ترین کالاها"), tables);
    goodsTitle->setObjectName(QStringLiteral("lblGoods"));
    QFont bold = goodsTitle->font();
    bold.setBold(true);
    goodsTitle->setFont(bold);
    tablesLayout->addWidget(goodsTitle);
    m_goodsTable = makeTable(QStringLiteral("tblGoods"), &m_goodsModel, tables);
    m_goodsTable->setColumnWidth(GoodsSalesModel::Description, 120);
    m_goodsTable->setColumnWidth(GoodsSalesModel::Rows, 40);
    m_goodsTable->setColumnWidth(GoodsSalesModel::Quantity, 60);
    // Every figure in the chosen digits; a description is shown as written.
    const auto figureDelegate = [this](QTableView *table) {
        auto *delegate = new FigureDelegate(table);
        // The delegates are kept so that setPersianDigits can switch all of them later.
        m_figureDelegates.append(delegate);
        return delegate;
    };
    m_salesTable->setItemDelegate(figureDelegate(m_salesTable));
    for (const int column : {GoodsSalesModel::Rows, GoodsSalesModel::Quantity, GoodsSalesModel::Amount})
        m_goodsTable->setItemDelegateForColumn(column, figureDelegate(m_goodsTable));
    tablesLayout->addWidget(m_goodsTable, 2);

    auto *chart = new QChart;
    chart->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    chart->legend()->hide();
    chart->setFont(font());
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_chartView = new QChartView(chart, splitter);
    m_chartView->setObjectName(QStringLiteral("chtSales"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(360);
    splitter->addWidget(tables);
    splitter->addWidget(m_chartView);
    // Spare width is split 2 to 3 between the tables and the chart; setSizes sets the first
    // 420/560 split.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({420, 560});
    layout->addWidget(splitter, 1);

    connect(showButton, &QPushButton::clicked, this, &SalesWindow::showSales);
    // A change of grouping queries the archive again at once, while changed dates take effect only
    // through Show.
    connect(m_periodBox, &QComboBox::currentIndexChanged, this, &SalesWindow::showSales);
    connect(csvButton, &QPushButton::clicked, this, &SalesWindow::exportCsv);
    connect(pngButton, &QPushButton::clicked, this, &SalesWindow::exportChart);
}

SalesPeriod SalesWindow::period() const
{
    // Index 0 is Day and 2 is Year; anything else, including -1 for no selection, is Month.
    switch (m_periodBox->currentIndex()) {
    case 0:
        return SalesPeriod::Day;
    case 2:
        return SalesPeriod::Year;
    default:
        return SalesPeriod::Month;
    }
}

bool SalesWindow::showSales()
{
    const QString from = m_fromEdit->GetDate();
    const QString to = m_toEdit->GetDate();
    const auto lines = m_archive.sales(from, to, period());
    // The top goods are queried only when the sales query succeeded. If either query fails, the
    // archive's errorString is shown and both models keep their previous contents.
    const auto goods = lines ? m_archive.topGoods(from, to, kTopGoods) : std::nullopt;
    if (!lines || !goods) {
        m_messages->showError(QStringLiteral("فروش خوانده نشد: %1.").arg(m_archive.errorString()));
        return false;
    }
    m_salesModel.setLines(*lines);
    m_goodsModel.setGoods(*goods);
    showSummary();
    showChart();
    return true;
}

void SalesWindow::setPersianDigits(bool on)
{
    m_persianDigits = on;
    for (FigureDelegate *delegate : std::as_const(m_figureDelegates))
        delegate->setPersianDigits(on);
    // Delegates convert digits at paint time, so repainting the viewports is enough for the
    // tables. The summary and the chart hold text built earlier, so they must be rebuilt.
    m_salesTable->viewport()->update();
    m_goodsTable->viewport()->update();
    showSummary();
    showChart();
}

QString SalesWindow::shown(const QString &figure) const
{
    return PersianText::shownFigure(figure, m_persianDigits);
}

void SalesWindow::showSummary()
{
    qint64 invoices = 0;
    qint64 total = 0;
    bool totalKnown = true;
    for (const SalesLine &line : m_salesModel.lines()) {
        invoices += line.invoices;
        // A line without a total, or a sum beyond qint64, marks the total unknown. The summary
        // then shows Totals::outOfRangeFigures() in place of a figure.
        if (!line.total || qAddOverflow(total, *line.total, &total))
            totalKnown = false;
    }
    // An empty range gets its own message instead of zero counts.
    if (m_salesModel.lines().isEmpty())
        m_summaryLabel->setText(
            QStringLiteral("در این بازه صورتحساب بایگانی‌شده‌ای نیست."));
    else
        m_summaryLabel->setText(QStringLiteral("%1 صورتحساب، جمع %2")
                                    .arg(shown(QString::number(invoices)),
                                         totalKnown ? shown(SalesModel::amountText(total, m_locale))
                                                    : Totals::outOfRangeFigures()));
}

void SalesWindow::showChart()
{
    QChart *chart = m_chartView->chart();
    // removeAllSeries deletes the old series together with its bar set. Removed axes are handed
    // back to the caller, so they are deleted here before new ones are made.
    chart->removeAllSeries();
    const QList<QAbstractAxis *> axes = chart->axes();
    for (QAbstractAxis *axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }

    auto *set = new QBarSet(QStringLiteral("فروش"));
    set->setColor(QColor(66, 120, 190));
    QStringList periods;
    double top = 0;
    double bottom = 0;
    // Earlier periods on the right, as the window reads: the bars are added latest first.
    for (auto line = lines().crbegin(); line != lines().crend(); ++line) {
        // A total beyond the range has no bar: a bar of the wrong height would mislead.
        const double value = line->total ? double(*line->total) : 0.0;
        // top and bottom start at 0, so the range always includes zero; bottom drops below zero
        // only for negative totals.
        set->append(value);
        top = std::max(top, value);
        bottom = std::min(bottom, value);
        periods.append(shown(line->period));
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    chart->setTitle(lines().isEmpty() ? QStringLiteral("در این بازه فروشی نیست")
                                      : QStringLiteral("جمع فروش در هر %1")
                                            .arg(period() == SalesPeriod::Day     ? QStringLiteral("روز")
                                                 : period() == SalesPeriod::Month ? QStringLiteral("ماه")
                                                                                  : QStringLiteral("سال")));

    auto *periodAxis = new QBarCategoryAxis;
    periodAxis->append(periods);
    // Past 40 bars the labels are hidden, and past 12 they are turned vertical so each fits under
    // its bar.
    periodAxis->setLabelsVisible(periods.size() <= kLabelledBars);
    if (periods.size() > 12)
        periodAxis->setLabelsAngle(-90);
    periodAxis->setGridLineVisible(false);
    chart->addAxis(periodAxis, Qt::AlignBottom);
    series->attachAxis(periodAxis);

    // Amounts in the chosen digits, in thousands, millions or billions when they are long: the
    // value axis's own labels would be printf figures, and long ones do not fit beside the bars.
    auto *amountAxis = new QCategoryAxis;
    amountAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Both ends are zero when there are no lines or every total is 0. Setting top to 1 keeps
    // niceStep away from log10 of zero.
    if (top <= 0 && bottom >= 0)
        top = 1;
    // The step is chosen for the larger side, so negative bars share the same grid; low and high
    // round bottom and top outward to whole steps. Example: bottom 0 and top 4,300,000 give step
    // 1,000,000, low 0 and high 5,000,000.
    const double step = niceStep(std::max(top, -bottom));
    const double low = std::floor(bottom / step) * step;
    const double high = std::ceil(top / step) * step;
    double unit = 1;
    QString unitName;
    for (const auto &[size, name] :
         {std::pair{1e9, QStringLiteral("میلیارد")}, std::pair{1e6, QStringLiteral("میلیون")},
          std::pair{1e3, QStringLiteral("هزار")}}) {
        // The largest unit not above the step is taken. A step of 1,000,000 therefore labels in
        // millions: the values 0 to 5,000,000 show as 0 to 5, with the unit's name as the axis
        // title. Steps under 1,000 keep plain figures and have no title.
        if (step >= size) {
            unit = size;
            unitName = name;
            break;
        }
    }
    amountAxis->setRange(low, high);
    amountAxis->setStartValue(low);
    // Half a step of slack keeps the top line when repeated addition of a fractional step lands
    // just above high.
    for (double value = low; value <= high + step / 2; value += step)
        amountAxis->append(shown(SalesModel::amountText(qint64(std::llround(value / unit)), m_locale)),
                           value);
    amountAxis->setTitleText(unitName);
    chart->addAxis(amountAxis, Qt::AlignRight);
    series->attachAxis(amountAxis);
}

bool SalesWindow::exportCsv()
{
    const QString path =
        m_messages->askSaveFile(QStringLiteral("فروش در پرونده CSV"), QStringLiteral("پرونده CSV|*.csv"),
                                QStringLiteral("sales.csv"));
    if (path.isEmpty())
        return false;
    QString reason;
    // Any failure to write the CSV is shown with the displayed path and the reason SalesCsv gives.
    if (!SalesCsv::write(path, lines(), &reason)) {
        m_messages->showError(
            QStringLiteral("پرونده «%1» ساخته نشد: %2.").arg(PersianText::displayPath(path), reason));
        return false;
    }
    return true;
}

bool SalesWindow::exportChart()
{
    const QString path =
        m_messages->askSaveFile(QStringLiteral("نمودار فروش در پرونده PNG"),
                                QStringLiteral("تصویر PNG|*.png"), QStringLiteral("sales.png"));
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The chart view is grabbed as it is now displayed and encoded as PNG in memory, so a failed
    // encoding is reported before any file is touched.
    if (!m_chartView->grab().save(&buffer, "PNG")) {
        m_messages->showError(QStringLiteral("نمودار به تصویر درنیامد."));
        return false;
    }
    QString reason;
    // The encoded bytes go to disk in one call to SafeFile::write, which supplies a reason when it
    // fails.
    if (!SafeFile::write(path, bytes, &reason)) {
        m_messages->showError(
            QStringLiteral("پرونده «%1» ساخته نشد: %2.").arg(PersianText::displayPath(path), reason));
        return false;
    }
    return true;
}
