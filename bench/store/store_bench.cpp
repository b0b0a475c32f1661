// The store under a whole day: writing its values while the event loop runs, putting the day
// back into the table, asking the cache for every name at once.
#include "store/resultstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int DayOfDrops = 100'000;
const QDate Day(2024, 5, 1);

const QStringList Keys = {u"baidu_index"_s, u"baidu_links"_s,  u"pagerank"_s, u"yahoo_links"_s,
                          u"rank"_s,        u"registration"_s, u"filing"_s,   u"related_word"_s};
// Typical texts as the providers give them.
const QString Texts[ResultColumn::ClassicMeasureCount] = {u"1230000"_s,
                                                          u"45600"_s,
                                                          u"3"_s,
                                                          u"78900"_s,
                                                          u"123456"_s,
                                                          u"已被注册"_s,
                                                          u"京ICP备08001234号-1"_s,
                                                          u"你好世界"_s};

QStringList domains(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(u"name%1.com.cn"_s.arg(i));
    return names;
}

MeasureValue valueFor(int row, int measure)
{
    // One value in fifty a failure, as on a bad day.
    return row % 50 == 7 ? MeasureValue::failure(u"超时"_s) : MeasureValue::answer(Texts[measure]);
}

// A store holding a listed day of `rows` names, each with `measures` measured values.
struct DayStore
{
    QTemporaryDir dir;
    ResultStore store;
    QStringList names = domains(DayOfDrops);

    explicit DayStore(int measures)
    {
        store.open(dir.filePath(u"bench.sqlite"_s));
        store.recordListed(names, u"cnnic"_s, Day);
        for (int m = 0; m < measures; ++m) {
            for (int i = 0; i < names.size(); ++i)
                store.recordValue(names[i], Keys[m], u"bench"_s, valueFor(i, m));
        }
        store.flush();
    }
};

DayStore &dayStore(int measures)
{
    static std::map<int, std::unique_ptr<DayStore>> stores;
    auto &slot = stores[measures];
    if (!slot)
        slot = std::make_unique<DayStore>(measures);
    return *slot;
}

// 100,000 values arrive in bursts of 500 per turn of the event loop, as a fast run delivers
// them; a 5 ms probe timer measures the longest the loop went without turning. The time is from
// the first value queued to the last one committed.
void BM_WriteValuesWhileTheLoopRuns(benchmark::State &state)
{
    const QStringList names = domains(DayOfDrops);
    constexpr int Burst = 500;
    double longestGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ResultStore store;
        store.open(dir.filePath(u"bench.sqlite"_s));
        store.recordListed(names, u"cnnic"_s, Day);
        store.flush();
        QCoreApplication::sendPostedEvents(); // the names' own report of being written
        qsizetype committed = 0;
        QEventLoop loop;
        QObject::connect(&store, &ResultStore::written, &loop, [&](qsizetype records) {
            committed += records;
            if (committed >= DayOfDrops)
                loop.quit();
        });
        QElapsedTimer sinceTick;
        qint64 longestGapNs = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
            longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
            sinceTick.start();
        });
        int next = 0;
        QTimer producer;
        QObject::connect(&producer, &QTimer::timeout, &loop, [&] {
            for (int end = std::min(next + Burst, DayOfDrops); next < end; ++next)
                store.recordValue(names[next], u"rank"_s, u"tranco"_s, valueFor(next, 4));
            if (next == DayOfDrops)
                producer.stop();
        });
        state.ResumeTiming();

        sinceTick.start();
        probe.start(5);
        producer.start(0);
        loop.exec();

        state.PauseTiming();
        // The probe's own period is not a stall.
        longestGapMs = std::max(longestGapMs, longestGapNs / 1e6);
        state.ResumeTiming();
    }
    state.counters["longest_loop_gap_ms"] = longestGapMs;
    state.SetItemsProcessed(state.iterations() * DayOfDrops);
}
BENCHMARK(BM_WriteValuesWhileTheLoopRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stored day of 100,000 names back into the table, with one or all eight measures each.
void BM_LoadDayIntoTable(benchmark::State &state)
{
    DayStore &day = dayStore(int(state.range(0)));
    for (auto _ : state) {
        ResultTable table;
        benchmark::DoNotOptimize(day.store.loadDay(table, ResultView::Main, Day, u"cnnic"_s, Keys));
        state.PauseTiming();
        table.Clear(ResultView::Main);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * DayOfDrops);
}
BENCHMARK(BM_LoadDayIntoTable)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cache asked once for every name of the day.
void BM_CachedAnswersOfADay(benchmark::State &state)
{
    DayStore &day = dayStore(1);
    for (auto _ : state) {
        const auto found = day.store.cachedAnswers(day.names, Keys[0], u"bench"_s, 7);
        benchmark::DoNotOptimize(found.size());
    }
    state.SetItemsProcessed(state.iterations() * DayOfDrops);
}
BENCHMARK(BM_CachedAnswersOfADay)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
