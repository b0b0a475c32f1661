// A run of the 存档数 column over 1,000 names against the in-process simulator, through the
// engine's live pass (LiveMeasureRun, the provider, its shared archive client, the table),
// set against the floor: the same 1,000 CDX GETs made bare with the same number in flight, no
// engine, no parsing, no table. Pacing off in both. Counter cdx_per_name: the CDX requests the
// simulator saw per name; blocked_sites and other_failures, the cells that failed.
//
//   archive_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "fetch/livehttp.h"
#include "fetch/pacer.h"
#include "fetch/servicetable.h"
#include "model/resulttable.h"
#include "platform/httprequest.h"
#include "query/archiveprovider.h"
#include "query/livemeasurerun.h"
#include "simserver.h"

#include <QEventLoop>
#include <QNetworkAccessManager>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

constexpr int Names = 1000;

QStringList names()
{
    QStringList list;
    for (int i = 0; i < Names; ++i)
        list.append(u"site"_s + QString::number(i).rightJustified(4, u'0') + u".com"_s);
    return list;
}

struct Simulator
{
    SimServer sim;
    std::atomic<int> cdxRequests{0};

    Simulator()
    {
        sim.setRequestObserver([this](const std::string &path) {
            if (path == "/cdx/search/cdx")
                ++cdxRequests;
        });
        sim.start(0);
        ServiceTable::applyOverride(u"wayback=127.0.0.1:%1"_s.arg(sim.port()));
    }
    ~Simulator()
    {
        HttpRequest::networkAccessManager()->clearConnectionCache();
        sim.stop();
        ServiceTable::reset();
    }
};

Simulator &simulator()
{
    static Simulator instance;
    return instance;
}

int inFlight()
{
    return ArchiveProvider(ArchiveProvider::Part::Count, nullptr).maxBatchesInFlight();
}

void BM_BareCdxRequests(benchmark::State &state)
{
    simulator();
    Pacer::setPacingEnabled(false);
    const QStringList list = names();
    const int width = inFlight();
    for (auto _ : state) {
        QEventLoop loop;
        QObject context;
        int next = 0;
        int done = 0;
        std::function<void()> ask = [&] {
            LiveRequest request;
            request.service = Service::Wayback;
            request.url = WaybackArchive::cdxUrl(list[next++]);
            request.pacerKey = WaybackArchive::pacerKey();
            request.answerStatuses = {403};
            LiveHttp::get(request, &context, [&](Outcome<HttpAnswer>) {
                if (++done == Names)
                    loop.quit();
                else if (next < Names)
                    ask();
            });
        };
        for (int i = 0; i < width; ++i)
            ask();
        loop.exec();
    }
    Pacer::setPacingEnabled(true);
    state.counters["names"] = Names;
}
BENCHMARK(BM_BareCdxRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchiveCountRun(benchmark::State &state)
{
    Simulator &sim = simulator();
    Pacer::setPacingEnabled(false);
    ResultTable table;
    table.SetUpColumns(ResultView::Main);
    for (const QString &name : names())
        table.AppendRow(ResultView::Main, name);
    int requests = 0;
    int blocked = 0;
    int failed = 0;
    for (auto _ : state) {
        // A new client each time: a kept answer would spare the request being measured.
        ArchiveProvider provider(ArchiveProvider::Part::Count, std::make_shared<WaybackArchive>());
        sim.cdxRequests = 0;
        LiveMeasureRun run(
            table, ResultColumn::ArchiveCount, provider, [](int) { return true; },
            [] { return false; });
        QEventLoop loop;
        QObject::connect(&run, &LiveMeasureRun::finished, &loop, &QEventLoop::quit);
        run.start();
        if (run.isRunning())
            loop.exec();
        requests = sim.cdxRequests;
        state.PauseTiming();
        blocked = failed = 0;
        for (int row = 1; row <= Names; ++row) {
            const MeasureValue value
                = table.value(ResultView::Main, row, ResultColumn::ArchiveCount);
            if (value.failed && value.reason == Failure{FailureCause::Blocked, 0, {}}.text())
                ++blocked;
            else if (value.failed)
                ++failed;
        }
        state.ResumeTiming();
    }
    Pacer::setPacingEnabled(true);
    state.counters["cdx_per_name"] = double(requests) / Names;
    state.counters["blocked_sites"] = blocked; // the simulator's refusals, as they should be
    state.counters["other_failures"] = failed;
}
BENCHMARK(BM_ArchiveCountRun)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
