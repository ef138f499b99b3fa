// Times the archive's heavy reads over 100,000 filed invoices, on an SQLite file and on a
// PostgreSQL server of its own: a search by a part of the customer's name within a date range,
// the archive window's list of the first 500 matches with the count and sum of all of them,
// the monthly sales of all invoices, and the customers as their window and the completion
// list them. The invoices are filed once per engine before the first measure of that engine;
// the time that took is printed and kept as the counter filing_s. Each invoice is its own transaction
// (fileInvoice opens one), and the test server runs without fsync, so filing times of the two engines do not
// compare. TOLVEX_BENCH_INVOICES sets another number of invoices.
//   build/bench/bench_archive --benchmark_filter=SQLite
#include "archive/Archive.h"
#include "archive/Customers.h"
#include "archive/Database.h"
#include "invoice/Totals.h"
#include "support/PostgresServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <random>

namespace {

// A few names, each with many numbered branches, so that a part of a name matches a share of
// the invoices rather than one of them.
const QStringList kCustomers = {
    QStringLiteral("فروشگاه رضایی"),      QStringLiteral("بازرگانی کریمی"), QStringLiteral("شرکت نوین پارس"),
    QStringLiteral("لوازم خانگی احمدی"),  QStringLiteral("پخش مهر"),        QStringLiteral("تعاونی کارکنان"),
    QStringLiteral("فروشگاه یاس"),        QStringLiteral("آقای حسینی"),     QStringLiteral("خانم موسوی"),
    QStringLiteral("کارگاه صنعتی البرز"),
};

// Filed invoices on one engine; the server (when there is one) outlives the connection.
struct Filled
{
    QTemporaryDir folder;
    std::unique_ptr<TestSupport::PostgresServer> server;
    Database db;
    double filingSeconds = 0;
    qint64 invoices = 0;
};

int invoiceCount()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("TOLVEX_BENCH_INVOICES", &ok);
    return ok && wanted > 0 ? wanted : 100000;
}

// The same invoices on every run and engine (fixed seed), so figures compare.
bool fileInvoices(Archive &archive, int count, QString *error)
{
    std::mt19937 random(1405);
    const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const QDateTime filedAt(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        ArchiveEntry entry;
        InvoiceContent &content = entry.content;
        content.number = QString::number(i + 1);
        content.date = QStringLiteral("%1/%2/%3")
                           .arg(pick(1400, 1405))
                           .arg(pick(1, 12), 2, 10, QLatin1Char('0'))
                           .arg(pick(1, 29), 2, 10, QLatin1Char('0'));
        content.customerName = kCustomers.at(pick(0, int(kCustomers.size()) - 1)) + QStringLiteral(" شعبه ") +
                               QString::number(pick(1, 500));
        content.address = QStringLiteral("تهران، خیابان آزادی");
        content.discount = QStringLiteral("0");
        content.costs = QStringLiteral("0");
        qint64 sum = 0;
        const int rows = pick(1, 10);
        for (int row = 0; row < rows; ++row) {
            const int quantity = pick(1, 20);
            const qint64 price = qint64(pick(1, 5000)) * 1000;
            sum += quantity * price;
            content.items.append({QStringLiteral("کالای شماره %1").arg(pick(1, 2000)),
                                  QString::number(quantity), QString::number(price),
                                  QString::number(quantity * price), QString()});
        }
        entry.finalAmount = sum * Totals::kScale;
        entry.rowsTotal = entry.finalAmount;
        entry.filePath = QStringLiteral("/archive/%1.KVT").arg(i + 1);
        entry.checksum = Archive::checksumOf(entry.filePath.toUtf8());
        entry.filedAt = filedAt;
        // fileInvoice opens its own transaction, so there is no batch to wrap it in.
        if (!archive.fileInvoice(entry)) {
            *error = archive.errorString();
            return false;
        }
    }
    return true;
}

// Set up on first use, outside any timed loop; released by main before the application goes.
std::unique_ptr<Filled> g_sqlite;
std::unique_ptr<Filled> g_postgres;

Filled *filled(Database::Engine engine, benchmark::State &state)
{
    std::unique_ptr<Filled> &slot = engine == Database::Engine::SQLite ? g_sqlite : g_postgres;
    if (slot)
        return slot->invoices > 0 ? slot.get() : nullptr;
    slot = std::make_unique<Filled>();
    Filled &f = *slot;
    QString url;
    if (engine == Database::Engine::SQLite) {
        url = QStringLiteral("sqlite:") + f.folder.filePath(QStringLiteral("bench.sqlite"));
    } else {
        f.server = std::make_unique<TestSupport::PostgresServer>();
        if (!f.server->start() || !f.server->createDatabase(QStringLiteral("bench"))) {
            state.SkipWithError(qPrintable(f.server->errorString()));
            return nullptr;
        }
        url = f.server->url(QStringLiteral("bench"));
    }
    if (!f.db.open(url)) {
        state.SkipWithError(qPrintable(f.db.errorString()));
        return nullptr;
    }
    Archive archive(f.db);
    const int count = invoiceCount();
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!fileInvoices(archive, count, &error)) {
        state.SkipWithError(qPrintable(error));
        return nullptr;
    }
    f.filingSeconds = double(timer.nsecsElapsed()) / 1e9;
    f.invoices = count;
    std::fprintf(stderr, "%s: filed %d invoices in %.1f s\n",
                 engine == Database::Engine::SQLite ? "SQLite" : "PostgreSQL", count, f.filingSeconds);
    return slot.get();
}

void BM_SearchCustomerInDates(benchmark::State &state, Database::Engine engine)
{
    Filled *f = filled(engine, state);
    if (!f)
        return;
    Archive archive(f->db);
    ArchiveCriteria criteria;
    criteria.customer = QStringLiteral("رضایی");
    criteria.dateFrom = QStringLiteral("1403/01/01");
    criteria.dateTo = QStringLiteral("1403/12/29");
    qsizetype found = 0;
    for (auto _ : state) {
        const auto result = archive.search(criteria);
        if (!result) {
            state.SkipWithError(qPrintable(archive.errorString()));
            return;
        }
        found = result->size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
    state.counters["filing_s"] = f->filingSeconds;
}

void BM_MonthlySales(benchmark::State &state, Database::Engine engine)
{
    Filled *f = filled(engine, state);
    if (!f)
        return;
    Archive archive(f->db);
    qsizetype months = 0;
    for (auto _ : state) {
        const auto result = archive.sales(QString(), QString(), SalesPeriod::Month);
        if (!result) {
            state.SkipWithError(qPrintable(archive.errorString()));
            return;
        }
        months = result->size();
        benchmark::DoNotOptimize(months);
    }
    state.counters["months"] = double(months);
    state.counters["filing_s"] = f->filingSeconds;
}

// What the archive window asks on each pause in typing: the first 500 matches by date, and
// the count and sum of all of them. Argument 0: nothing typed yet; 1: a part of a name.
void BM_WindowSearch(benchmark::State &state, Database::Engine engine)
{
    Filled *f = filled(engine, state);
    if (!f)
        return;
    Archive archive(f->db);
    ArchiveCriteria criteria;
    if (state.range(0) == 1)
        criteria.customer = QStringLiteral("رضا");
    qint64 matches = 0;
    for (auto _ : state) {
        const auto listed = archive.search(criteria, 500);
        const auto summary = archive.summary(criteria);
        if (!listed || !summary) {
            state.SkipWithError(qPrintable(archive.errorString()));
            return;
        }
        matches = summary->invoices;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(matches);
}

// The customers met on those invoices (5,000 with the default number), as the customers window
// lists them (argument 0: all, sorted in Persian order) and as the header's completion offers
// them on a key (argument 1: twelve whose name or company holds a part typed).
void BM_FindCustomers(benchmark::State &state, Database::Engine engine)
{
    Filled *f = filled(engine, state);
    if (!f)
        return;
    Customers customers(f->db);
    const bool completion = state.range(0) == 1;
    qsizetype found = 0;
    for (auto _ : state) {
        const auto result =
            completion ? customers.find(QStringLiteral("شعبه 1"), 12) : customers.find(QString());
        if (!result) {
            state.SkipWithError(qPrintable(customers.errorString()));
            return;
        }
        found = result->size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

void medians(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_SearchCustomerInDates, SQLite, Database::Engine::SQLite)->Apply(medians);
BENCHMARK_CAPTURE(BM_MonthlySales, SQLite, Database::Engine::SQLite)->Apply(medians);
BENCHMARK_CAPTURE(BM_WindowSearch, SQLite, Database::Engine::SQLite)->Arg(0)->Arg(1)->Apply(medians);
BENCHMARK_CAPTURE(BM_FindCustomers, SQLite, Database::Engine::SQLite)->Arg(0)->Arg(1)->Apply(medians);
BENCHMARK_CAPTURE(BM_SearchCustomerInDates, PostgreSQL, Database::Engine::PostgreSQL)->Apply(medians);
BENCHMARK_CAPTURE(BM_MonthlySales, PostgreSQL, Database::Engine::PostgreSQL)->Apply(medians);
BENCHMARK_CAPTURE(BM_WindowSearch, PostgreSQL, Database::Engine::PostgreSQL)->Arg(0)->Arg(1)->Apply(medians);
BENCHMARK_CAPTURE(BM_FindCustomers, PostgreSQL, Database::Engine::PostgreSQL)->Arg(0)->Arg(1)->Apply(medians);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Connections close and the server stops while Qt is still there.
    g_sqlite.reset();
    g_postgres.reset();
    return 0;
}
