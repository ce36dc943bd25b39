// The local history with a million sent messages: the delivery worker's selection, the
// message-id count and the grid's first page, each against the same statement forced to scan
// the whole table. Prints figures only.

#include "BenchNotifier.h"
#include "store/HistoryDatabase.h"
#include "store/HistoryRoutines.h"
#include "store/HistorySchema.h"
#include "store/HistoryTables.h"
#include "store/SqlStatement.h"
#include "util/Dm.h"
#include "util/Notifier.h"
#include "util/ProgramFolder.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

using namespace zuvelo;

namespace {

// One million rows; the spread of times in fill and the ids in someMessageId both use this count.
constexpr int kRows = 1'000'000;
// The delivery worker's selection, as it runs it.
const char* const kSelection = "select * from outgoing%1 where status>:pstatus and sent>:psent";

// Set from the opened history in main and reset before main returns, so no copy of the connection
// stays in the global.
QSqlDatabase g_db;
// Taken once, so the fill, the plans and every selection measure from the same moment.
QDateTime g_now;

// Two years of traffic, oldest first; 30 days hold about 41,000 rows. Most messages are
// delivered; a few are still waiting or were not delivered.
void fill(const QSqlDatabase& db)
{
    // All million inserts run in one transaction between BEGIN and COMMIT.
    QSqlQuery query(db);
    query.exec("BEGIN");
    query.prepare(
        "insert into outgoing(name, phone, sms, sent, messageid, price, credit, "
        "status) values(:pname, :pphone, :psms, :psent, :pmessageid, :pprice, "
        ":pcredit, :pstatus)");
    // 730 days in seconds: 63,072,000.
    const qint64 span = 730LL * 24 * 3600;
    for (int i = 0; i < kRows; ++i) {
        // Row i is sent span·i/kRows seconds after the point span ago. i = 0 falls two years back
        // and the last row just before now; 30 of 730 days hold 1,000,000·30/730 ≈ 41,096 rows.
        const QDateTime sent = g_now.addSecs(-span + span * i / kRows);
        const int kind = i % 100;
        // kind 0 to 2 gives 1000, kind 3 and 4 give 67 and 68, and any other kind gives 1 + kind %
        // 31, from 1 to 31 (kind 40 gives 10). Under the 31 that printPlan binds, only 1000, 67
        // and 68 pass, 5 rows in 100.
        const int status = kind < 3 ? 1000 : kind < 5 ? 64 + kind : 1 + kind % 31;
        query.bindValue(":pname", QStringLiteral("Zákazník %1").arg(i % 5000));
        // Phones cycle through 5000 values, one for each name.
        query.bindValue(":pphone", QStringLiteral("+420%1").arg(600000000 + i % 5000));
        query.bindValue(":psms",
                        QStringLiteral("Vaše zakázka %1 je připravena k vyzvednutí.").arg(i));
        query.bindValue(":psent", sqlDateTime(sent));
        // The message id is i padded to ten digits, unique for each row.
        query.bindValue(":pmessageid", QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
        query.bindValue(":pprice", 1.1);
        query.bindValue(":pcredit", 1000.0 - (i % 1000));
        query.bindValue(":pstatus", status);
        // A failed insert prints the error and ends the process, rather than timing a partial
        // table.
        if (!query.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(query.lastError().text()));
            std::exit(1);
        }
    }
    query.exec("COMMIT");
    // A file grown over two years has long been checkpointed: its pages are read from the
    // database file, not looked up in a write-ahead log of a million rows.
    query.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Binds the same values the benchmarks use, so the plan is that of the statement as the benchmarks
// run it; column 3 holds the detail text.
void printPlan(const char* label, const QString& statement)
{
    QSqlQuery query(g_db);
    query.prepare("explain query plan " + statement);
    query.bindValue(":pstatus", 31);
    query.bindValue(":psent", sqlDateTime(g_now.addDays(-30)));
    query.bindValue(":pmessageid", QStringLiteral("x"));
    query.exec();
    while (query.next()) {
        std::printf("plan %-26s %s\n", label, qPrintable(query.value(3).toString()));
    }
}

void selection(benchmark::State& state, const char* hint)
{
    // An empty hint leaves SQLite free to use an index; " not indexed" makes it scan the table.
    const QString statement = QString::fromLatin1(kSelection).arg(QLatin1String(hint));
    qint64 rows = 0;
    for (auto _ : state) {
        // Read as the worker reads it.
        const auto waiting = historytables::selectWaiting(g_db, statement, g_now.addDays(-30));
        // Kept from the last iteration and reported as the rows counter.
        rows = static_cast<qint64>(waiting.size());
        benchmark::DoNotOptimize(waiting.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_DeliverySelection(benchmark::State& state)
{
    selection(state, "");
}

void BM_DeliverySelection_FullScan(benchmark::State& state)
{
    selection(state, " not indexed");
}

// Steps through the ids by 7919, which shares no factor with 1,000,000, so a million calls never
// repeat an id. n = 1 gives "0000007919"; n = 200 gives 1,583,800 mod 1,000,000, so "0000583800".
// Each id is below kRows, so a row with it exists.
QString someMessageId(qint64 n)
{
    return QStringLiteral("%1").arg((n * 7919) % kRows, 10, 10, QLatin1Char('0'));
}

void BM_Smsexistuje(benchmark::State& state)
{
    qint64 n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(smsexistuje(g_db, someMessageId(++n), "outgoing"));
    }
}

void BM_Smsexistuje_FullScan(benchmark::State& state)
{
    qint64 n = 0;
    for (auto _ : state) {
        // The same count with the index out of play.
        QSqlQuery query(g_db);
        // Forward-only, as the count needs no scrolling back.
        query.setForwardOnly(true);
        query.prepare("select count(*) from outgoing not indexed where messageid=:pmessageid");
        query.bindValue(":pmessageid", someMessageId(++n));
        query.exec();
        query.next();
        benchmark::DoNotOptimize(query.value(0).toInt());
    }
}

void grid(benchmark::State& state, const QString& statement)
{
    for (auto _ : state) {
        // A fresh model in each iteration. QSqlQueryModel fetches SQLite rows in batches, so
        // rowCount() reports the first fetch, not the whole table.
        QSqlQueryModel model;
        model.setQuery(statement, g_db);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_GridFirstPage(benchmark::State& state)
{
    grid(state, HistorySchema::outgoingqStatement());
}

void BM_GridFirstPage_FullScan(benchmark::State& state)
{
    // The grid's ordering without an index, so every row is read and sorted.
    grid(state, "select * from outgoing not indexed order by sent desc");
}

// The units differ per benchmark, so each figure prints at a readable scale.
BENCHMARK(BM_DeliverySelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverySelection_FullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smsexistuje)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Smsexistuje_FullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFirstPage_FullScan)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the ratios can be printed at the end.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    // Keeps the mean real time per iteration, in seconds, for iteration runs only, not aggregates;
    // a later run under the same name overwrites it. Then prints the runs as the console reporter
    // does.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                m_times[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        // Each indexed benchmark is paired with the one of the same name followed by _FullScan.
        for (const char* name : {"BM_DeliverySelection", "BM_Smsexistuje", "BM_GridFirstPage"}) {
            const auto indexed = m_times.find(name);
            const auto scan = m_times.find(std::string(name) + "_FullScan");
            // A pair is skipped when either run is missing, for example left out by a filter, or
            // the indexed time is not positive, which keeps the division away from zero.
            if (indexed == m_times.end() || scan == m_times.end() || indexed->second <= 0) {
                continue;
            }
            std::printf(
                "%-22s %10.3f ms indexed, %10.3f ms full scan, full scan / indexed = "
                "%.1f\n",
                name, indexed->second * 1e3, scan->second * 1e3, scan->second / indexed->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Dm is given an empty path.
    const Dm dm{QString()};
    QTemporaryDir folder;
    // The program folder is pointed at the temporary directory before the history is opened. The
    // directory is removed when folder goes out of scope.
    setProgramFolder(folder.path());
    g_now = QDateTime::currentDateTime();

    bench::BenchNotifier notifier;
    SettingsStore settings;
    const SettingsFile settingsFile(folder.path());
    HistoryDatabase history;
    OpenRequest request;
    request.notifier = &notifier;
    request.settings = &settings;
    request.settingsFile = &settingsFile;
    // Any outcome other than Opened ends the program with code 1.
    if (history.open(request).outcome != OpenOutcome::Opened) {
        return 1;
    }
    g_db = history.database();
    QElapsedTimer timer;
    timer.start();
    fill(g_db);
    // elapsed() is in milliseconds; dividing by 1000 prints seconds.
    std::printf("filled %d outgoing rows in %.1f s\n", kRows, timer.elapsed() / 1000.0);
    // An empty hint gives the indexed form of the selection.
    printPlan("delivery selection", QString::fromLatin1(kSelection).arg(QString()));
    printPlan("smsexistuje", "select count(*) from outgoing where messageid=:pmessageid");
    printPlan("grid", HistorySchema::outgoingqStatement());

    RatioReporter reporter;
    // The reporter receives each run, records its time and prints it as usual; the ratios come
    // after all runs.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    g_db = QSqlDatabase();
    return 0;
}
