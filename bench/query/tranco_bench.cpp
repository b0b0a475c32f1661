// The rank list of a million names: reading and indexing the file as the program does (with
// the RSS it adds and its peak over the load), and one look-up, of listed names, of names
// not listed, and of names as a domain cell writes them. The list is the simulator's.
//
//   tranco_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "query/trancolist.h"
#include "simdata.h"
#include "trancoservice.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "processmemory.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int Lines = 1'000'000;

// The peak RSS counts from here on.
void resetPeak()
{
    resetPeakCounter();
}

struct ListFile
{
    QTemporaryDir dir;
    QString path;
    QStringList listed;

    ListFile()
    {
        // Large blocks mapped and unmapped every time, so the RSS a load adds is not hidden in
        // the heap a previous load left behind (glibc otherwise raises its threshold).
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        SimData data;
        data.setToday(QDate(2026, 10, 7));
        const TrancoService service(data);
        const auto text = service.list(data.today(), Lines);
        path = dir.filePath(u"tranco-top1000000.csv"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the list");
        file.write(text->data(), qint64(text->size()));
        // Every 241st name, spread over the list, as the look-ups' sample.
        std::size_t pos = 0;
        for (int line = 0; pos < text->size(); ++line) {
            const std::size_t end = text->find('\n', pos);
            if (line % 241 == 0) {
                const std::size_t comma = text->find(',', pos);
                listed << QString::fromStdString(text->substr(comma + 1, end - comma - 1));
            }
            pos = end + 1;
        }
    }
};

const ListFile &listFile()
{
    static const ListFile file;
    return file;
}

void BM_LoadAndIndex(benchmark::State &state)
{
    const ListFile &file = listFile();
    long growthKb = 0, peakKb = 0;
    for (auto _ : state) {
        TrancoList list;
        const long before = statusKb("VmRSS");
        resetPeak();
        if (!list.loadFile(file.path))
            state.SkipWithError("the list did not load");
        growthKb = statusKb("VmRSS") - before;
        peakKb = statusKb("VmHWM") - before;
        benchmark::DoNotOptimize(list.size());
        if (list.size() != Lines)
            state.SkipWithError("names missing from the list");
    }
    state.counters["rss_growth_MB"] = double(growthKb) / 1024.0;
    state.counters["rss_peak_growth_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_LoadAndIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

void lookUp(benchmark::State &state, const QStringList &names, bool listed)
{
    const ListFile &file = listFile();
    TrancoList list;
    if (!list.loadFile(file.path))
        state.SkipWithError("the list did not load");
    qsizetype i = 0;
    int found = 0;
    for (auto _ : state) {
        const int rank = list.rank(names[i]);
        benchmark::DoNotOptimize(rank);
        found += rank > 0;
        if (++i == names.size())
            i = 0;
    }
    if ((found == int(state.iterations())) != listed)
        state.SkipWithError("look-ups answered wrongly");
}

void BM_LookupListed(benchmark::State &state)
{
    lookUp(state, listFile().listed, true);
}
BENCHMARK(BM_LookupListed);

void BM_LookupNotListed(benchmark::State &state)
{
    QStringList names;
    for (const QString &name : listFile().listed)
        names << u"q"_s + name;
    lookUp(state, names, false);
}
BENCHMARK(BM_LookupNotListed);

void BM_LookupAsInACell(benchmark::State &state)
{
    QStringList names;
    for (const QString &name : listFile().listed)
        names << u"http://WWW."_s + name.toUpper() + u'/';
    lookUp(state, names, true);
}
BENCHMARK(BM_LookupAsInACell);

} // namespace
