// Times filing a folder of 10,000 invoice files (tolvex --archive-import and the archive
// window's import) into an empty archive, on an SQLite file and on a PostgreSQL server of its
// own. The files are written once, before the first measure; each measure files all of them
// into a new database. The test server runs without fsync, so the two engines do not compare.
// TOLVEX_BENCH_FILES sets another number of files.
//   build/bench/bench_import --benchmark_filter=SQLite
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/InvoiceFile.h"
#include "services/ArchiveImport.h"
#include "support/PostgresServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <random>

namespace {

const QStringList kCustomers = {
    QStringLiteral("فروشگاه رضایی"), QStringLiteral("بازرگانی کریمی"),    QStringLiteral("شرکت نوین پارس"),
    QStringLiteral("پخش مهر"),       QStringLiteral("لوازم خانگی احمدی"), QStringLiteral("آقای حسینی"),
};

int fileCount()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("TOLVEX_BENCH_FILES", &ok);
    return ok && wanted > 0 ? wanted : 10000;
}

// Invoices as a shop writes them, a hundred to a folder by month, the same on every run.
struct Files
{
    QTemporaryDir folder;
    QStringList paths;
    QString error;
};

std::unique_ptr<Files> g_files;
std::unique_ptr<TestSupport::PostgresServer> g_server;
int g_databases = 0;

Files *files()
{
    if (g_files)
        return g_files->error.isEmpty() ? g_files.get() : nullptr;
    g_files = std::make_unique<Files>();
    Files &f = *g_files;
    std::mt19937 random(1405);
    const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    QElapsedTimer timer;
    timer.start();
    const int count = fileCount();
    for (int i = 0; i < count; ++i) {
        InvoiceContent content;
        content.number = QString::number(i + 1);
        const int month = pick(1, 12);
        content.date = QStringLiteral("1404/%1/%2")
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(pick(1, 29), 2, 10, QLatin1Char('0'));
        content.customerName = kCustomers.at(pick(0, int(kCustomers.size()) - 1));
        content.company = QStringLiteral("شعبه ") + QString::number(pick(1, 50));
        content.address = QStringLiteral("تهران، خیابان آزادی");
        content.discount = QString::number(pick(0, 5) * 1000);
        content.costs = QStringLiteral("0");
        const int rows = pick(1, 12);
        for (int row = 0; row < rows; ++row)
            content.items.append({QStringLiteral("کالای شماره %1").arg(pick(1, 2000)),
                                  QString::number(pick(1, 20)), QString::number(pick(1, 5000) * 100),
                                  QString(), QString()});
        const QString dir = f.folder.filePath(QStringLiteral("1404-%1/%2").arg(month).arg(i / 100));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/%1.KVT").arg(i + 1);
        if (!InvoiceFile::saveToFile(path, content, &f.error))
            return nullptr;
        f.paths.append(path);
    }
    std::fprintf(stderr, "wrote %d invoice files in %.1f s\n", count, double(timer.nsecsElapsed()) / 1e9);
    return g_files.get();
}

// A new, empty archive on the engine; empty with error set when there is none.
QString freshUrl(Database::Engine engine, const QTemporaryDir &place, QString *error)
{
    const QString name = QStringLiteral("import_%1").arg(++g_databases);
    if (engine == Database::Engine::SQLite)
        return QStringLiteral("sqlite:") + place.filePath(name + QStringLiteral(".sqlite"));
    if (!g_server) {
        g_server = std::make_unique<TestSupport::PostgresServer>();
        if (!g_server->start()) {
            *error = g_server->errorString();
            return {};
        }
    }
    if (!g_server->isRunning() || !g_server->createDatabase(name)) {
        *error = g_server->errorString();
        return {};
    }
    return g_server->url(name);
}

void BM_ImportFolder(benchmark::State &state, Database::Engine engine)
{
    Files *f = files();
    if (!f) {
        state.SkipWithError(qPrintable(g_files->error));
        return;
    }
    QTemporaryDir place;
    int filed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        const QString url = freshUrl(engine, place, &error);
        Database db;
        if (url.isEmpty() || !db.open(url)) {
            state.SkipWithError(qPrintable(url.isEmpty() ? error : db.errorString()));
            return;
        }
        Archive archive(db);
        ArchiveImport import(archive, InvoiceDefaults());
        import.setBatchSize(int(state.range(0)));
        state.ResumeTiming();
        // Listing the folder is part of it, as for the user.
        const ArchiveImport::Result result = import.run(ArchiveImport::invoiceFiles(f->folder.path()));
        if (!result.error.isEmpty() || !result.skipped.isEmpty()) {
            state.SkipWithError(
                qPrintable(result.error.isEmpty() ? result.skipped.first().reason : result.error));
            return;
        }
        filed = result.filed;
    }
    state.counters["filed"] = filed;
}

void runs(benchmark::internal::Benchmark *b)
{
    // Batches of 200 files as the program files them, and one transaction per file.
    b->Arg(200)->Arg(1)->ArgName("batch")->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
    b->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_ImportFolder, SQLite, Database::Engine::SQLite)->Apply(runs);
BENCHMARK_CAPTURE(BM_ImportFolder, PostgreSQL, Database::Engine::PostgreSQL)->Apply(runs);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server.reset();
    g_files.reset();
    return 0;
}
