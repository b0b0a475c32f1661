/*
 * Tests TrancoProvider end to end. prepare() gets the day's list through TrancoCache, which asks
 * for an id and then for a list of ListSize names, or reuses a file in the cache folder. measure()
 * then answers each name at once with its rank or "X". Each test points the tranco service at a
 * loopback server through a ServiceTable override, and TearDown clears that override. The tests
 * cover agreement with the simulator's measures, one download a day, an older file standing in for
 * a failed download, and failed cells that carry the cause when no list exists.
 */
#include "domainmeasures.h"
#include "fetch/servicetable.h"
#include "loopbackserver.h"
#include "query/trancocache.h"
#include "query/trancoprovider.h"
#include "simserver.h"
#include "trancoservice.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Names asked of the service; the last test's route ends in this number, and the status text must
// show it.
constexpr int ListSize = 20000;
const QDate Today(2011, 8, 20);

struct RunResult
{
    std::optional<Failure> failure;
    MeasureProvider::Values values;
};

// One run as the engine makes it: prepare, then one batch.
RunResult runOnce(TrancoProvider &provider, const QStringList &names)
{
    RunResult run;
    // Lets runOnce skip the loop when prepare finished before returning; otherwise it waits up to
    // 30 s for a download.
    bool prepared = false;
    QEventLoop loop;
    provider.prepare([&](std::optional<Failure> failure) {
        run.failure = failure;
        prepared = true;
        loop.quit();
    });
    if (!prepared) {
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(prepared);
    // Counted right after measure returns, so the test requires the answer synchronously and
    // exactly once.
    int calls = 0;
    provider.measure(names, [&](MeasureProvider::Values values) {
        run.values = std::move(values);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(run.values.size(), names.size());
    return run;
}

// Providers made on one folder share its files, which is how the tests show reuse across runs.
std::unique_ptr<TrancoProvider> providerIn(const QString &folder)
{
    auto provider = std::make_unique<TrancoProvider>();
    provider->cache().setFolder(folder);
    provider->cache().setListSize(ListSize);
    return provider;
}

class TrancoProviderTest : public ::testing::Test
{
protected:
    // The ASSERT leaves only this helper, not the calling test.
    void route(int port)
    {
        ASSERT_TRUE(ServiceTable::applyOverride(u"tranco=127.0.0.1:%1"_s.arg(port)));
    }
    // Keeps one test's routing from reaching later tests.
    void TearDown() override { ServiceTable::reset(); }

    QTemporaryDir m_dir;
};

TEST_F(TrancoProviderTest, RanksAgreeWithTheSimulatedMeasures)
{
    SimConfig config;
    config.today = Today;
    // Port 0 lets the server pick a free port, which is then routed.
    SimServer sim(config);
    ASSERT_TRUE(sim.start(0));
    route(sim.port());

    // Today's deleted names: those the measures rank within the list, and some they do not.
    QStringList ranked, unranked;
    QList<int> ranks;
    for (const QString &line : sim.data().deletionLines(Today)) {
        // Lines without a dot or starting with '[' are not names and are left out.
        if (!line.contains(u'.') || line.startsWith(u'['))
            continue;
        // The simulator's own rank for the name; ranks 1 to ListSize are expected in the list, and
        // at most 300 others serve as names the list lacks.
        const int rank = DomainMeasures::of(config.seed, line).alexaRank;
        if (rank > 0 && rank <= ListSize) {
            ranked << line;
            ranks << rank;
        } else if (unranked.size() < 300) {
            unranked << line;
        }
    }
    // At least 50 ranked names, so the 90% check below means something.
    ASSERT_GE(ranked.size(), 50);

    auto provider = providerIn(m_dir.path());
    EXPECT_EQ(provider->name(), u"tranco"_s);
    EXPECT_EQ(provider->columnHeader(), u"Tranco排名"_s);
    // Ranked names first, so value i belongs to ranked[i] and value ranked.size() + i to
    // unranked[i].
    const RunResult run = runOnce(*provider, ranked + unranked);
    ASSERT_FALSE(run.failure) << run.failure->text().toStdString();
    EXPECT_EQ(provider->cache().list().size(), ListSize);
    EXPECT_TRUE(QFile::exists(provider->cache().filePath()));
    // Two names drawing one rank: the later one stands just below it.
    int exact = 0;
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        const int answered = run.values[i].text.toInt();
        // An answer may be the expected rank or a later one; "X" reads as 0 through toInt.
        EXPECT_TRUE(answered >= ranks[i] || (answered == 0 && run.values[i].text == u"X"_s))
            << ranked[i].toStdString() << " " << ranks[i] << " "
            << run.values[i].text.toStdString();
        exact += answered == ranks[i];
    }
    // Integer arithmetic: with 60 ranked names, at least 54 must match exactly.
    EXPECT_GE(exact, ranked.size() * 9 / 10) << "of " << ranked.size();
    for (qsizetype i = 0; i < unranked.size(); ++i)
        EXPECT_EQ(run.values[ranked.size() + i], MeasureValue::answer(u"X"_s))
            << unranked[i].toStdString();

    // Every fault of the simulator reaches the provider as the failure it is.
    FaultRule reset;
    // A rule with no filter, so every request is reset.
    reset.mode = FaultMode::Reset;
    sim.faults().set({reset});
    // An empty folder, so no kept list can stand in for the failed download.
    QTemporaryDir empty;
    auto failing = providerIn(empty.path());
    const RunResult failed = runOnce(*failing, {u"a.com"_s, u"b.cn"_s});
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->cause, FailureCause::Connection);
    for (const MeasureValue &value : failed.values)
        EXPECT_EQ(value, MeasureValue::failure(u"连接失败"_s));
}

// The simulator's list behind a loopback server that counts requests and can be told to fail.
class CountingTranco
{
public:
    // One handler for every path: it counts the request, answers 503 while failing, and otherwise
    // lets TrancoService answer, with 404 when it has no answer.
    CountingTranco()
    {
        m_data.setToday(Today);
        m_server.get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            // The counter and flag are atomic so the test can read and set them while the handler
            // updates them.
            ++m_requests;
            if (m_failing) {
                response.status = 503;
                return;
            }
            SimReply reply;
            if (!m_service.answer(request, reply))
                reply.status = 404;
            response.status = reply.status;
            response.set_content(reply.body, reply.contentType);
        });
        m_server.start();
    }

    int port() const { return m_server.port(); }
    int requests() const { return m_requests; }
    void setFailing(bool failing) { m_failing = failing; }

private:
    SimData m_data;
    // Built from m_data, which is declared first and so is constructed first.
    TrancoService m_service{m_data};
    LoopbackServer m_server;
    std::atomic<int> m_requests = 0;
    std::atomic<bool> m_failing = false;
};

TEST_F(TrancoProviderTest, DownloadsOnceADay)
{
    CountingTranco server;
    route(server.port());
    auto first = providerIn(m_dir.path());
    const RunResult downloaded = runOnce(*first, {u"nobody-ranks-this.com"_s});
    ASSERT_FALSE(downloaded.failure);
    // Two requests: the id, then the list.
    EXPECT_EQ(server.requests(), 2); // the id, then the list
    EXPECT_EQ(downloaded.values, MeasureProvider::Values{MeasureValue::answer(u"X"_s)});
    EXPECT_TRUE(first->statusText().contains(u"20000"_s)) << first->statusText().toStdString();
    QFile saved(first->cache().filePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file starts with the rank-1 line.
    const QByteArray top = saved.readLine().trimmed();
    ASSERT_TRUE(top.startsWith("1,"));
    saved.close();

    // Again in the same program, and in the next one: the day's file, no request.
    EXPECT_EQ(runOnce(*first, {u"a.com"_s}).failure, std::nullopt);
    auto next = providerIn(m_dir.path());
    const RunResult reused
        = runOnce(*next, {QString::fromLatin1(top.mid(2)), u"nobody-ranks-this.com"_s});
    EXPECT_EQ(reused.failure, std::nullopt);
    EXPECT_EQ(
        reused.values,
        (MeasureProvider::Values{MeasureValue::answer(u"1"_s), MeasureValue::answer(u"X"_s)}));
    // Still two requests: neither the second run nor the new provider downloaded.
    EXPECT_EQ(server.requests(), 2);

    // A list from the day before yesterday is downloaded anew.
    QFile file(next->cache().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Backdating the file two days makes it stale, so the next provider downloads again: two more
    // requests, and a fresh modification time.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                 QFileDevice::FileModificationTime));
    file.close();
    auto later = providerIn(m_dir.path());
    EXPECT_EQ(runOnce(*later, {u"a.com"_s}).failure, std::nullopt);
    EXPECT_EQ(server.requests(), 4);
    EXPECT_GT(QFileInfo(file).lastModified(), QDateTime::currentDateTime().addSecs(-60));
}

TEST_F(TrancoProviderTest, AnOlderListStandsInForAFailedDownload)
{
    // A list of two days ago in the cache folder, and a service that fails.
    CountingTranco server;
    // Every request now gets 503.
    server.setFailing(true);
    route(server.port());
    auto provider = providerIn(m_dir.path());
    // Makes sure the folder exists before the file is written into it.
    ASSERT_TRUE(QDir().mkpath(m_dir.path()));
    {
        QFile file(provider->cache().filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1,old.com\r\n2,older.cn\r\n");
        file.flush(); // else the write on closing dates it anew
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                     QFileDevice::FileModificationTime));
    }
    const RunResult run = runOnce(*provider, {u"older.cn"_s, u"new.com"_s});
    EXPECT_EQ(run.failure, std::nullopt);
    // One request only: the id failed, so the list was never asked for.
    EXPECT_EQ(server.requests(), 1);
    // Ranks come from the old file; a name it lacks reads "X".
    EXPECT_EQ(
        run.values,
        (MeasureProvider::Values{MeasureValue::answer(u"2"_s), MeasureValue::answer(u"X"_s)}));
    // The status names the failure and says the older list is kept in use (沿用).
    EXPECT_TRUE(provider->statusText().contains(u"HTTP 503"_s))
        << provider->statusText().toStdString();
    EXPECT_TRUE(provider->statusText().contains(u"沿用"_s));
}

TEST_F(TrancoProviderTest, WithoutAnyListEveryCellFailsWithTheCause)
{
    struct Case
    {
        const char *what;
        int idStatus;
        std::string id;
        int listStatus;
        std::string list;
        QString cause;
    };
    // V348N is the id the list route serves; any other id means the list must not be requested.
    const QList<Case> cases = {
        {"id refused", 503, "", 200, "1,a.com\n", u"HTTP 503"_s},
        {"id not an id", 200, "<html>busy</html>", 200, "1,a.com\n", u"无法解析的回答"_s},
        {"list missing", 200, "V348N", 404, "", u"HTTP 404"_s},
        {"list empty", 200, "V348N", 200, "", u"回答为空"_s},
        {"list of junk", 200, "V348N", 200, "<html>\n<body>\n", u"无法解析的回答"_s},
    };
    for (const Case &c : cases) {
        LoopbackServer server;
        std::atomic<bool> askedForList = false;
        server.page("/top-1m-id", c.id, c.idStatus, "text/plain");
        server.get("/download/V348N/20000", [&](const httplib::Request &, httplib::Response &res) {
            askedForList = true;
            res.status = c.listStatus;
            res.set_content(c.list, "text/csv");
        });
        server.start();
        route(server.port());
        // Each case gets its own empty folder, so no earlier case's file can be reused.
        QTemporaryDir dir;
        auto provider = providerIn(dir.path());
        const RunResult run = runOnce(*provider, {u"a.com"_s, u"b.com"_s});
        ASSERT_TRUE(run.failure) << c.what;
        EXPECT_EQ(run.failure->text(), c.cause) << c.what;
        // The list is asked for only when the id answer was accepted.
        EXPECT_EQ(askedForList, c.idStatus == 200 && c.id == "V348N") << c.what;
        for (const MeasureValue &value : run.values)
            EXPECT_EQ(value, MeasureValue::failure(c.cause)) << c.what;
        // A failed download leaves no list file behind.
        EXPECT_FALSE(QFile::exists(provider->cache().filePath())) << c.what;
    }
}

} // namespace
