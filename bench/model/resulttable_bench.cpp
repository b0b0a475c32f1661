// The result table under a whole day of deletions: appends, measure writes, heap held.
#include "model/resulttable.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <string>

namespace {

constexpr int DayOfDrops = 100'000;

QStringList domains(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("name%1.com.cn").arg(i));
    return names;
}

// Typical measure texts as the parsers write them.
const QString Measures[ResultColumn::ClassicMeasureCount] = {QStringLiteral("1230000"),
                                                             QStringLiteral("45600"),
                                                             QStringLiteral("3"),
                                                             QStringLiteral("78900"),
                                                             QStringLiteral("123456"),
                                                             QStringLiteral("已被注册"),
                                                             QStringLiteral("京ICP备08001234号-1"),
                                                             QStringLiteral("你好世界")};

// Bytes the program holds from malloc: the heap's chunks in use plus the blocks glibc maps on
// their own (a row vector of a million rows is one such block, outside uordblks).
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Resident memory in KB, from /proc.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void BM_AppendRows(benchmark::State &state)
{
    const QStringList names = domains(int(state.range(0)));
    for (auto _ : state) {
        ResultTable table;
        table.SetUpColumns(ResultView::Main);
        for (const QString &name : names)
            table.AppendRow(ResultView::Main, name);
        benchmark::DoNotOptimize(table.RowCount(ResultView::Main));
        state.PauseTiming();
        table.Clear(ResultView::Main);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendRows)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

void BM_SetEightMeasuresOfEveryRow(benchmark::State &state)
{
    const QStringList names = domains(int(state.range(0)));
    ResultTable table;
    table.SetUpColumns(ResultView::Main);
    for (const QString &name : names)
        table.AppendRow(ResultView::Main, name);
    int pass = 0;
    for (auto _ : state) {
        // Alternate texts so every write really changes the cell.
        const QString suffix = (pass++ % 2) ? QStringLiteral("0") : QString();
        for (int row = 1; row <= table.RowCount(ResultView::Main); ++row) {
            for (int measure = 0; measure < ResultColumn::ClassicMeasureCount; ++measure)
                table.SetCell(ResultView::Main, row, ResultColumn::FirstMeasure + measure,
                              Measures[measure] + suffix);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetEightMeasuresOfEveryRow)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

// Memory held by a full table: a day of rows, and a million, with all eight measures set. The
// resident growth is the cross-check of the malloc figure.
void BM_FullTableHeap(benchmark::State &state)
{
    const QStringList names = domains(int(state.range(0)));
    double megabytes = 0, residentMegabytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        const long residentBefore = residentKb();
        auto table = std::make_unique<ResultTable>();
        table->SetUpColumns(ResultView::Main);
        for (const QString &name : names)
            table->AppendRow(ResultView::Main, name);
        for (int row = 1; row <= table->RowCount(ResultView::Main); ++row) {
            for (int measure = 0; measure < ResultColumn::ClassicMeasureCount; ++measure)
                table->SetCell(ResultView::Main, row, ResultColumn::FirstMeasure + measure,
                               Measures[measure]);
        }
        megabytes = double(heapInUse() - before) / (1024.0 * 1024.0);
        residentMegabytes = double(residentKb() - residentBefore) / 1024.0;
        benchmark::DoNotOptimize(table.get());
    }
    state.counters["table_MB"] = megabytes;
    state.counters["rss_growth_MB"] = residentMegabytes;
}
BENCHMARK(BM_FullTableHeap)
    ->Arg(DayOfDrops)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
