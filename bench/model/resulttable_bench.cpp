// The result table under a whole day of deletions: appends, measure writes, heap held.
#include "model/resulttable.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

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
const QString Measures[ResultColumn::MeasureCount] = {QStringLiteral("1230000"),
                                                      QStringLiteral("45600"),
                                                      QStringLiteral("3"),
                                                      QStringLiteral("78900"),
                                                      QStringLiteral("123456"),
                                                      QStringLiteral("已被注册"),
                                                      QStringLiteral("京ICP备08001234号-1"),
                                                      QStringLiteral("你好世界")};

size_t heapInUse()
{
    return mallinfo2().uordblks;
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
            for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
                table.SetCell(ResultView::Main, row, ResultColumn::FirstMeasure + measure,
                              Measures[measure] + suffix);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetEightMeasuresOfEveryRow)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

// Heap held by a full table: 100,000 rows with all eight measures set.
void BM_FullTableHeap(benchmark::State &state)
{
    const QStringList names = domains(int(state.range(0)));
    double megabytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto table = std::make_unique<ResultTable>();
        table->SetUpColumns(ResultView::Main);
        for (const QString &name : names)
            table->AppendRow(ResultView::Main, name);
        for (int row = 1; row <= table->RowCount(ResultView::Main); ++row) {
            for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
                table->SetCell(ResultView::Main, row, ResultColumn::FirstMeasure + measure,
                               Measures[measure]);
        }
        megabytes = double(heapInUse() - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(table.get());
    }
    state.counters["table_MB"] = megabytes;
}
BENCHMARK(BM_FullTableHeap)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
