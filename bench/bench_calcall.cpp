// Times the totals computation on invoices of 10 to 10,000 rows: the rules alone, and the
// main window's CalcAll that reads the grid and writes every derived place, as one
// keystroke in the discount field makes it run.
//   build/bench/bench_calcall [--benchmark_filter=...]
#include "app/MessageBoxMessages.h"
#include "app/TfrmTolvexMain.h"
#include "assets/Assets.h"
#include "assets/Fonts.h"
#include "invoice/Totals.h"
#include "widgets/InvoiceGrid.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Rows with a description, a quantity cycling 1 to 17 and a price of 1000 + (i*37) % 90000,
// leaving the total and note empty for the computation to fill; row 3 gets quantity 4 and price
// 1111.
QList<InvoiceItem> sampleItems(int rows)
{
    QList<InvoiceItem> items(rows);
    for (int i = 0; i < rows; ++i) {
        items[i].cells = {QStringLiteral("کالای شماره %1").arg(i), QString::number(1 + i % 17),
                          QString::number(1000 + (i * 37) % 90000), QString(), QString()};
    }
    return items;
}

void BM_CalculateRules(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Totals::Input input;
    // A fixed locale, so the plain digit texts are read the same way on every machine.
    input.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    input.discount = QStringLiteral("500");
    input.costs = QStringLiteral("0");
    for (const InvoiceItem &item : sampleItems(rows))
        input.rows.push_back({item.cells[1], item.cells[2], item.cells[3]});
    for (auto _ : state)
        benchmark::DoNotOptimize(Totals::calculate(input));
    // Counting rows makes the reported rate rows per second, so the four sizes compare.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_CalculateRules)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CalcAllKeystroke(benchmark::State &state)
{
    const int rows = int(state.range(0));
    MessageBoxMessages messages;
    QTemporaryDir settings;
    TfrmTolvexMain::Options options;
    options.showSplash = false;
    // Options go to a temporary file, so the run leaves the user's own settings untouched.
    options.settingsPath = settings.filePath(QStringLiteral("options.ini"));
    TfrmTolvexMain window(&messages, options);
    window.document()->items()->setItems(sampleItems(rows));
    window.show();
    // One full pass before timing, so the loop measures only what a keystroke sets off.
    window.CalcAll();
    auto *discount = window.findChild<QLineEdit *>(QStringLiteral("edtRO1"));
    int keystroke = 0;
    for (auto _ : state) {
        // Each text change of the discount field runs CalcAll once.
        discount->setText(QString::number(++keystroke % 1000));
    }
    state.SetItemsProcessed(state.iterations() * rows);
    // Clears the modified mark that the typed discounts left, before the window is destroyed at
    // the end of the scope.
    window.document()->setModified(false);
}
BENCHMARK(BM_CalcAllKeystroke)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Without a chosen platform the window is drawn offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Resources and fonts are set up before any window is built, so its icons and text draw as in
    // the program.
    Assets::initialise();
    Fonts::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
