// Delay from a completed reply to its HttpEvent, a chain of sequential fetches as the query
// chains run them, and the CPU the process burns while fetches wait on a server that does not
// answer. Everything runs against an in-process loopback server.
//
//   fetch_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "fetch/httppage2.h"
#include "fetch/syncfetch.h"
#include "loopbackserver.h"
#include "platform/httprequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Runs a nested event loop until `done` is called or `msecs` pass; sleeps between events.
struct LoopRunner
{
    QEventLoop loop;
    void done() { loop.quit(); }
    void run(int msecs = 60000)
    {
        QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size())));
    return values[index];
}

void pageServer(LoopbackServer &server)
{
    server.page("/page", std::string(2000, 'x'));
    // Answers after a spread of 0 to 29 ms, so that replies land at every phase of the poll.
    auto counter = std::make_shared<std::atomic<int>>(0);
    server.get("/spread", [&server, counter](const httplib::Request &, httplib::Response &res) {
        server.waitForStop(std::chrono::milliseconds((++*counter * 7) % 30));
        res.set_content(std::string(2000, 'x'), "text/html");
    });
    server.hang("/never");
    server.start();
}

// From the moment the network layer reports the reply complete to the moment HttpEvent runs.
void BM_ReplyToHttpEvent(benchmark::State &state)
{
    LoopbackServer server(true);
    pageServer(server);
    Clock::time_point completedAt;
    QObject::connect(HttpRequest::networkAccessManager(), &QNetworkAccessManager::finished,
                     [&](QNetworkReply *) { completedAt = Clock::now(); });
    std::vector<double> delays;
    for (auto _ : state) {
        std::shared_ptr<HTTPPage2> page = HTTPPage2::create();
        LoopRunner runner;
        Clock::time_point eventAt;
        QObject::connect(page.get(), &HTTPPage2::HttpEvent, [&](QString &) {
            eventAt = Clock::now();
            runner.done();
        });
        page->SubIniData(server.url(state.range(0) ? "/spread" : "/page"), u"utf-8"_s, u"10"_s);
        runner.run();
        const double delay = msBetween(completedAt, eventAt);
        delays.push_back(delay);
        state.SetIterationTime(delay / 1000.0);
    }
    state.counters["median_ms"] = percentile(delays, 0.5);
    state.counters["p99_ms"] = percentile(delays, 0.99);
    QObject::disconnect(HttpRequest::networkAccessManager(), &QNetworkAccessManager::finished,
                        nullptr, nullptr);
    HttpRequest::networkAccessManager()->clearConnectionCache();
}
// Arg 0: immediate replies, which all wait for the first poll 10 ms after the start;
// arg 1: replies spread over the poll period.
BENCHMARK(BM_ReplyToHttpEvent)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// Each HttpEvent starts the next fetch with a fresh fetcher, after letting events run.
void BM_FetchChain(benchmark::State &state)
{
    LoopbackServer server(true);
    pageServer(server);
    const int length = int(state.range(0));
    for (auto _ : state) {
        struct Chain
        {
            std::shared_ptr<HTTPPage2> pr1;
            int remaining = 0;
            QString url;
            LoopRunner runner;
            void next()
            {
                pr1 = HTTPPage2::create();
                QObject::connect(pr1.get(), &HTTPPage2::HttpEvent, pr1.get(),
                                 [this](QString &) { pr1_HttpEvent(); });
                pr1->SubIniData(url, u"utf-8"_s, u"10"_s);
            }
            void pr1_HttpEvent()
            {
                if (--remaining == 0) {
                    runner.done();
                    return;
                }
                QCoreApplication::processEvents();
                next();
            }
        } chain;
        chain.remaining = length;
        chain.url = server.url("/page");
        const Clock::time_point start = Clock::now();
        const double cpuStart = processCpuSeconds();
        chain.next();
        chain.runner.run(600000);
        const double wall = msBetween(start, Clock::now());
        state.SetIterationTime(wall / 1000.0);
        state.counters["ms_per_fetch"] = wall / length;
        state.counters["cpu_percent"] = 100.0 * (processCpuSeconds() - cpuStart) / (wall / 1000.0);
    }
    HttpRequest::networkAccessManager()->clearConnectionCache();
}
BENCHMARK(BM_FetchChain)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Eight fetches in flight, as in a query run with every measure ticked, none answered.
void BM_CpuWhileEightFetchesWait(benchmark::State &state)
{
    LoopbackServer server;
    pageServer(server);
    for (auto _ : state) {
        std::vector<std::shared_ptr<HTTPPage2>> pages;
        for (int i = 0; i < 8; ++i) {
            pages.push_back(HTTPPage2::create());
            pages.back()->SubIniData(server.url("/never"), u"utf-8"_s, u"10"_s);
        }
        const Clock::time_point start = Clock::now();
        const double cpuStart = processCpuSeconds();
        LoopRunner().run(3000);
        const double wall = msBetween(start, Clock::now()) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * (processCpuSeconds() - cpuStart) / wall;
        pages.clear();
    }
    HttpRequest::networkAccessManager()->clearConnectionCache();
}
BENCHMARK(BM_CpuWhileEightFetchesWait)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The synchronous fetch waiting out its limit on a server that does not answer.
void BM_CpuWhileSyncFetchWaits(benchmark::State &state)
{
    LoopbackServer server;
    pageServer(server);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = processCpuSeconds();
        benchmark::DoNotOptimize(GetPageUtf8(server.url("/never"), 3));
        const double wall = msBetween(start, Clock::now()) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * (processCpuSeconds() - cpuStart) / wall;
    }
    HttpRequest::networkAccessManager()->clearConnectionCache();
}
BENCHMARK(BM_CpuWhileSyncFetchWaits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
