// Times laying out the A4 invoice and writing it as PDF for 10, 100 and 1,000 rows; the
// pages per second show whether the cost per page stays flat as invoices grow.
//   build/bench/bench_report
#include "assets/Assets.h"
#include "assets/Fonts.h"
#include "report/LayoutEngine.h"
#include "report/Output.h"
#include "report/PictureReader.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

Report::Resolver rows()
{
    return [](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1")
            return QStringLiteral("کالای شماره %1 با شرحی که گاهی به دو سطر می رسد").arg(record);
        if (name.startsWith('C'))
            return QString::number(1000 + record * 7);
        if (name == "memNote")
            return QStringLiteral("يك ميليون ريال\r\nتحویل در محل\r\n");
        if (name == "Page" || name == "TotalPages#")
            return std::nullopt;
        return QStringLiteral("متن");
    };
}

void BM_Layout(benchmark::State &state)
{
    const Report::Template invoice = Report::a4Invoice();
    const auto resolve = rows();
    qint64 pages = 0;
    for (auto _ : state) {
        const Report::Prepared report = Report::LayoutEngine::prepare(invoice, int(state.range(0)), resolve);
        pages += report.pages.size();
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(pages);
    state.counters["pages"] = double(pages) / double(state.iterations());
}
BENCHMARK(BM_Layout)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LayoutAndPdf(benchmark::State &state)
{
    const Report::Template invoice = Report::a4Invoice();
    const auto resolve = rows();
    qint64 pages = 0;
    for (auto _ : state) {
        const Report::Prepared report = Report::LayoutEngine::prepare(invoice, int(state.range(0)), resolve);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        Report::writePdf(report, &buffer, QStringLiteral("تولوکس"), &error);
        pages += report.pages.size();
        benchmark::DoNotOptimize(buffer.data().size());
    }
    state.SetItemsProcessed(pages);
    state.counters["pages"] = double(pages) / double(state.iterations());
}
BENCHMARK(BM_LayoutAndPdf)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A logo of side N x N pixels read down to the A4 logo frame at print resolution: the time a
// preview waits for it. (Its memory is measured on the whole process: bin/tolvex --export with
// such a logo peaks no higher than without one.)
void BM_HugeLogo(benchmark::State &state)
{
    static QTemporaryDir folder;
    const int side = int(state.range(0));
    const QString path = folder.filePath(QStringLiteral("logo-%1.png").arg(side));
    if (!QFile::exists(path)) {
        QImage picture(side, side, QImage::Format_Mono);
        picture.setColorTable({qRgb(200, 30, 40), qRgb(0, 0, 0)});
        picture.fill(0);
        for (int y = 0; y < side; ++y)
            std::memset(picture.scanLine(y), 0xFF, size_t(side / 16));
        picture.save(path);
    }
    for (auto _ : state) {
        const QImage logo = Report::readPictureWithin(path, QSize(590, 472));
        benchmark::DoNotOptimize(logo.constBits());
    }
    state.counters["Mpixels"] = double(side) * side / 1e6;
}
BENCHMARK(BM_HugeLogo)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Assets::initialise();
    Fonts::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
