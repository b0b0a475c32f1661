// A query run of the eight measures over 1,000 rows against an in-process loopback server that
// answers every service at once: wall time, the process's CPU time, and the longest stretch the
// event loop went without turning during the run (a 1 ms timer records its largest gap).
//
//   query_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "fetch/servicetable.h"
#include "loopbackserver.h"
#include "platform/recorders.h"
#include "form/mainform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringEncoder>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Rows are numbered from 1, so row 1000, which the check at the end reads, is the last one
// appended.
constexpr int Rows = 1000;

// CLOCK_PROCESS_CPUTIME_ID counts every thread of the process, so the in-process server's work is
// included. For example, tv_sec 2 and tv_nsec 500000000 give 2.5 seconds.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The GB18030 codec covers GB2312. The encoded bytes come back as a std::string, which is the form
// the handlers hand to the server.
std::string gb2312(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return QByteArray(encoder.encode(text)).toStdString();
}

// Result pages about the size of the real ones, with the markers where the parsers look.
std::string searchPage(const QString &body)
{
    // The 200 result blocks are appended after the body, so they set each page's size while the
    // marker stays near the top.
    QString filler;
    for (int i = 0; i < 200; ++i)
        filler
            += u"<div class=\"result\"><h3><a href=\"/link?i=%1\">相关网页标题</a></h3></div>\n"_s
                   .arg(i);
    return gb2312(u"<html><head><title>百度搜索</title></head><body>"_s + body + filler
                  + u"</body></html>"_s);
}

class Services
{
public:
    // The handlers and the pre-routing hook are registered before start(). The service table is
    // pointed at the server only after start(), once the port is known.
    Services()
    {
        const std::string count = searchPage(u"百度为您找到相关结果约1,230,000个"_s);
        const std::string word
            = searchPage(u"您要找的是不是: <a href=\"#\"><b>例子</b></a>&nbsp;"_s);
        const std::string filing = gb2312(
            u"<table><tr><td><b>详细信息</b><a href=\"/x\">京ICP备05012345号-1</a></td></tr>"_s);
        // A request with "q" gets the filing table. Otherwise rfind(prefix, 0) == 0 tests for a
        // prefix: wd "site:name1.com" gets the count page, and any other wd gets the related-word
        // page.
        answer("/s", [=](const httplib::Request &request) {
            if (request.has_param("q"))
                return filing;
            const std::string wd = request.get_param_value("wd");
            return wd.rfind("site:", 0) == 0 || wd.rfind("domain:", 0) == 0 ? count : word;
        });
        const std::string relay = gb2312(u"<html>PR查询</html>"_s);
        answer("/pr.php", [=](const httplib::Request &) { return relay; });
        const std::string yahoo = QString(u"<html><body><p>网页： 共 <strong>4,560</strong> 条"
                                          "</p></body></html>"_s)
                                      .toStdString();
        // With "client" the reply is the plain rank line whose last field is 5, the value the
        // check at the end expects in the PageRank cell.
        answer("/search", [=](const httplib::Request &request) -> std::string {
            return request.has_param("client") ? "Rank_1:1:5\n" : yahoo;
        });
        answer("/data/", [](const httplib::Request &request) {
            return "<?xml version=\"1.0\"?><ALEXA><SD><POPULARITY URL=\""
                + request.get_param_value("url") + "/\" TEXT=\"123,456\"/></SD></ALEXA>";
        });
        // The answer depends on the length of area_domain: a value of 7 characters gets 210, and
        // one of 6 characters gets 211.
        answer("/cgi-bin/check.cgi", [](const httplib::Request &request) -> std::string {
            return request.get_param_value("area_domain").size() % 2
                ? "<p>210 : Domain name is available</p>"
                : "<p>211 : Domain name is not available</p>";
        });
        // The client offers brotli, which the server would spend most of the run compressing
        // pages with; the measure here is the engine, so pages go out plain.
        m_server.server().set_pre_routing_handler(
            [](const httplib::Request &request, httplib::Response &) {
                // The hook receives the request as const, hence the cast. Returning Unhandled lets
                // the normal route still answer.
                const_cast<httplib::Request &>(request).headers.erase("Accept-Encoding");
                return httplib::Server::HandlerResponse::Unhandled;
            });
        m_server.start();
        ServiceTable::applyOverride(u"127.0.0.1:%1"_s.arg(m_server.port()));
    }
    ~Services() { ServiceTable::reset(); }

    // The count is atomic because the handlers bump it on the server's side while the benchmark
    // reads it.
    int served() const { return m_served; }

private:
    void answer(const std::string &path, std::function<std::string(const httplib::Request &)> page)
    {
        // A request is counted only after its page has been built and set on the response.
        m_server.get(path, [this, page](const httplib::Request &request, httplib::Response &res) {
            res.set_content(page(request), "text/html");
            ++m_served;
        });
    }

    LoopbackServer m_server;
    std::atomic<int> m_served{0};
};

void BM_QueryRunEightMeasures(benchmark::State &state)
{
    Services services;
    RecordingMessageBoxes boxes;
    MainForm form(boxes);
    ResultTable &table = form.table();
    table.SetUpColumns(ResultView::Main);

    double cpu = 0;
    qint64 longestGapMs = 0;
    int served = 0;
    for (auto _ : state) {
        // Clearing and refilling the 1000 rows and building the loop and timer stay outside the
        // measured time.
        state.PauseTiming();
        table.Clear(ResultView::Main);
        for (int row = 0; row < Rows; ++row)
            table.AppendRow(ResultView::Main, u"name%1.com"_s.arg(row));
        const int servedBefore = services.served();

        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer watchdog;
        watchdog.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            // restart() returns the milliseconds since the previous tick. Ticks at 0 and 40 record
            // a 40 ms gap. The maximum is kept across iterations. The loop quits on the first tick
            // after the query stops, so the time includes up to one timer period after the run.
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
            if (!form.chaxun().isQuerying())
                loop.quit();
        });
        state.ResumeTiming();

        const double cpuStart = processCpuSeconds();
        sinceTick.start();
        watchdog.start(1);
        form.control(u"Command5"_s)->click();
        loop.exec();
        // kAvgIterations divides the summed CPU time by the number of iterations when it is
        // reported.
        cpu += processCpuSeconds() - cpuStart;
        served += services.served() - servedBefore;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["max_blocked_ms"] = double(longestGapMs);
    state.counters["requests"] = benchmark::Counter(served, benchmark::Counter::kAvgIterations);
    // Reads 1 only when the last row shows the word page's suggestion and PageRank 5. Otherwise it
    // reads 0.
    state.counters["filled"]
        = double(table.Cell(ResultView::Main, Rows, ResultColumn::RelatedWords) == u"例子"_s
                 && table.Cell(ResultView::Main, Rows, ResultColumn::PageRank) == u"5"_s);
}
// Each repetition is a single full run, and its time is reported as wall time.
BENCHMARK(BM_QueryRunEightMeasures)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
