// `quorvel-cli measure --measures registration,rank` over 3,000 names against the simulator, on
// the command's own code path (the names from a file, the query engine, the output), set
// against the floor of the same requests made bare: 3,000 RDAP GETs as the provider makes them
// (16 in flight, no engine, no table), pacing off in both. The Tranco list is downloaded once
// before timing, as a second run of the day finds it in the cache.
//
// Counters: max_stall_ms, the longest the event loop went without running a 5 ms timer during
// the run; rdap_per_name, the registry requests the simulator saw per name.
// The Tranco list's load from the cache is part of the rank provider's floor (BM_BareTrancoLoad).
// The default-pacing run (300 names, 10 RDAP requests a second) checks that pacing sends one
// request a name: no retries without a failure, no duplicates.
//
//   cli_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "cli/clisession.h"
#include "cli/measurecommand.h"
#include "fetch/livehttp.h"
#include "fetch/pacer.h"
#include "fetch/servicetable.h"
#include "platform/httprequest.h"
#include "query/trancocache.h"
#include "query/trancolist.h"
#include "simserver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Names = 3000;
constexpr int RdapInFlight = 16; // the registration provider's batches in flight

QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(u"drop"_s + QString::number(i).rightJustified(5, u'0') + u"name.com"_s);
    return list;
}

// The simulator in this process, counting the registry's domain requests.
struct Simulator
{
    SimServer sim;
    std::atomic<int> rdapRequests{0};
    QTemporaryDir folder;

    Simulator()
    {
        QStandardPaths::setTestModeEnabled(true);
        sim.setRequestObserver([this](const std::string &path) {
            if (path.find("/domain/") != std::string::npos)
                ++rdapRequests;
        });
        sim.start(0);
    }
    ~Simulator()
    {
        HttpRequest::networkAccessManager()->clearConnectionCache();
        sim.stop();
        ServiceTable::reset();
    }

    CliOptions options(const QString &file) const
    {
        CliOptions options;
        options.command = CliOptions::Command::Measure;
        options.serviceHosts
            = {u"127.0.0.1:%1"_s.arg(sim.port()), u"whois=127.0.0.1:%1"_s.arg(sim.whoisPort())};
        options.measures = {u"registration"_s, u"rank"_s};
        options.file = file;
        return options;
    }

    QString nameFile(int count)
    {
        const QString path = folder.filePath(u"names-%1.txt"_s.arg(count));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(names(count).join(u'\n').toUtf8());
        return path;
    }
};

Simulator &simulator()
{
    static Simulator instance;
    return instance;
}

// The longest gap between ticks of a 5 ms timer while it stands.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

int runCli(const CliOptions &options)
{
    std::FILE *out = std::fopen("/dev/null", "w");
    CliSession session;
    QString error;
    bool usage = false;
    int status = 1;
    if (session.open(options, &error, &usage))
        status = runMeasureCommand(session, options, out);
    std::fclose(out);
    return status;
}

void BM_BareRdapRequests(benchmark::State &state)
{
    Simulator &sim = simulator();
    ServiceTable::applyOverrides(sim.options({}).serviceHosts);
    Pacer::setPacingEnabled(false);
    const QStringList list = names(Names);
    for (auto _ : state) {
        QEventLoop loop;
        QObject context;
        int next = 0;
        int done = 0;
        std::function<void()> ask = [&] {
            LiveRequest request;
            request.url = QUrl(u"https://rdap.verisign.com/com/v1/domain/"_s + list[next++]);
            request.headers = {{"Accept", "application/rdap+json, application/json"}};
            request.answerStatuses = {404};
            LiveHttp::get(request, &context, [&](Outcome<HttpAnswer>) {
                if (++done == Names)
                    loop.quit();
                else if (next < Names)
                    ask();
            });
        };
        for (int i = 0; i < RdapInFlight; ++i)
            ask();
        loop.exec();
    }
    Pacer::setPacingEnabled(true);
    ServiceTable::reset();
    state.counters["names"] = Names;
}
BENCHMARK(BM_BareRdapRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rank provider's floor: reading and indexing the day's list from the cache, once a run.
void BM_BareTrancoLoad(benchmark::State &state)
{
    Simulator &sim = simulator();
    Pacer::setPacingEnabled(false);
    runCli(sim.options(sim.nameFile(1))); // the day's Tranco list into the cache
    Pacer::setPacingEnabled(true);
    const QString path = TrancoCache().filePath();
    for (auto _ : state) {
        TrancoList list;
        if (!list.loadFile(path))
            state.SkipWithError("no list in the cache");
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_BareTrancoLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 1 measures registration alone, 2 registration and rank.
void BM_CliMeasure(benchmark::State &state)
{
    Simulator &sim = simulator();
    CliOptions options = sim.options(sim.nameFile(Names));
    if (state.range(0) == 1)
        options.measures = {u"registration"_s};
    Pacer::setPacingEnabled(false);
    runCli(sim.options(sim.nameFile(1))); // the day's Tranco list into the cache
    qint64 longestStall = 0;
    int requests = 0;
    for (auto _ : state) {
        sim.rdapRequests = 0;
        StallProbe probe;
        if (runCli(options) != 0)
            state.SkipWithError("the run did not complete");
        longestStall = std::max(longestStall, probe.longestMs());
        requests = sim.rdapRequests;
    }
    Pacer::setPacingEnabled(true);
    state.counters["max_stall_ms"] = double(longestStall);
    state.counters["rdap_per_name"] = double(requests) / Names;
}
BENCHMARK(BM_CliMeasure)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliMeasureDefaultPacing(benchmark::State &state)
{
    constexpr int Paced = 300;
    Simulator &sim = simulator();
    const CliOptions options = sim.options(sim.nameFile(Paced));
    int requests = 0;
    for (auto _ : state) {
        sim.rdapRequests = 0;
        runCli(options);
        requests = sim.rdapRequests;
    }
    state.counters["names"] = Paced;
    state.counters["rdap_requests"] = requests;
}
BENCHMARK(BM_CliMeasureDefaultPacing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
