/*
 * Runs MainForm's Chaxun query over the main result table against seven loopback servers, each put
 * in place of one classic service through a ServiceTable override. serve() decodes each request
 * into an Asked record of kind and domain form and logs it. It may block the request on a
 * condition variable until release(), then answers with pageFor, whose numbers follow from the
 * length of the asked form, so each row's cells differ and expectedCells can predict them. A test
 * ticks measures, adds rows, calls command1 and waits for idle, then compares the logged requests
 * and the cells. Holding lets a test stop, restart, untick or remove rows while a row's requests
 * are out. Handlers run on server threads, so the state they share is guarded by the mutex or is
 * atomic.
 */
#include "fetch/servicetable.h"
#include "form/mainform.h"
#include "loopbackserver.h"
#include "platform/httprequest.h"
#include "platform/recorders.h"
#include "platform/windowlesstimers.h"
#include "query/przhihuoqu.h"

#include <QStringEncoder>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The request kinds, in measure order, then the toolbar look-up behind the PageRank measure.
const QStringList Kinds = {u"site"_s,         u"links"_s,  u"pr"_s,   u"yahoo"_s,  u"alexa"_s,
                           u"registration"_s, u"filing"_s, u"word"_s, u"toolbar"_s};
// PageRank is the third measure and kind; Toolbar is index 8, past the eight measures, so loops
// bounded by Toolbar cover only measure kinds.
constexpr int PageRank = 2;
constexpr int Toolbar = 8;

struct Asked
{
    QString kind;
    QString value; // the domain form as the service decoded it
};

// Runs the event loop until done() holds. Unlike QTest::qWaitFor it never sleeps between
// rounds, so events posted by handlers are taken at once, as in the program's own loop.
bool waitUntil(const std::function<bool()> &done, int msecs)
{
    // Checked first so that a condition already true returns without running a loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The single shot bounds the wait, and the 1 ms poll rechecks done() until then; the final
    // done() tells whether the loop ended by the condition or by time.
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

// Caps the growth of this thread's stack while it lives.
class StackLimit
{
public:
    explicit StackLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_STACK, &m_saved);
        rlimit lowered = m_saved;
        // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise
        // it back to the saved value.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_STACK, &lowered);
    }
    ~StackLimit() { setrlimit(RLIMIT_STACK, &m_saved); }

private:
    rlimit m_saved;
};

std::string gb2312(const QString &text)
{
    // GB18030 is a superset of GB2312, so Chinese text comes out as the GB2312 bytes the measure
    // pages are served in.
    QStringEncoder encoder("GB18030");
    return QByteArray(encoder.encode(text)).toStdString();
}

// The domain form each measure puts into its request.
QString formOf(int kind, QString domain)
{
    if (kind == 5)
        return domain.remove(u"www."_s);
    if (kind == 7)
        return domain.remove(u"http://"_s).remove(u"www."_s).section(u'.', 0, 0);
    return domain;
}

// Pages whose values follow from the length of the asked form, so every row gets its own.
std::string pageFor(const Asked &asked, const QString &checksum)
{
    // n is the length of the asked form. For "bb.com", n is 6, so the site page shows "约6,001个"
    // and the cell is "6001"; the Alexa page shows "600,007" for "600007".
    const QString n = QString::number(asked.value.size());
    switch (Kinds.indexOf(asked.kind)) {
    case 0:
        return gb2312(u"<p>百度为您找到相关结果约"_s + n + u",001个</p>"_s);
    case 1:
        return gb2312(u"找到相关网页约"_s + n + u"0篇"_s);
    case 2:
        return gb2312(u"<html>PR</html>"_s);
    case 3:
        return QString(u"网页： 共 <strong>"_s + n + u"3</strong> 条"_s).toStdString();
    case 4:
        return QString(u"<POPULARITY URL=\""_s + asked.value + u"/\" TEXT=\""_s + n
                       + u"00,007\"/>"_s)
            .toStdString();
    case 5:
        // An odd form length makes the registrar say the domain is free.
        return asked.value.size() % 2 ? "<p>210 : Domain free" : "<p>211 : Domain taken";
    case 6:
        return gb2312(u"<b>详细信息</b><a href=\"/d\">京ICP备0"_s + n + u"号-1</a>"_s);
    case 7:
        return gb2312(u"您要找的是不是: <a><b>词"_s + asked.value.left(1) + u"</b></a>&nbsp;"_s);
    default:
        // Only the right checksum earns a rank.
        if (checksum != przhihuoqu::PageRankChecksum(asked.value))
            return std::string();
        // A right checksum gets the rank len % 10. For "abcd.com", that is 8.
        return "Rank_1:1:" + std::to_string(asked.value.size() % 10) + "\n";
    }
}

// The eight measure cells a domain gets from those pages.
QStringList expectedCells(const QString &domain)
{
    auto n = [&](int kind) { return QString::number(formOf(kind, domain).size()); };
    return {n(0) + u"001"_s,
            n(1) + u"0"_s,
            przhihuoqu::IsHostName(domain) ? QString::number(domain.size() % 10) : u"0"_s,
            n(3) + u"3"_s,
            n(4) + u"00007"_s,
            formOf(5, domain).size() % 2 ? u"可注册"_s : u"已被注册"_s,
            u"京ICP备0"_s + n(6) + u"号-1"_s,
            u"词"_s + formOf(7, domain).left(1)};
}

// Every service on its own loopback server, as the real ones stand on their own hosts, so
// that requests held for one service do not queue the others' behind the client's
// per-host connection limit.
class ChaxunTest : public ::testing::Test
{
protected:
    ChaxunTest()
    {
        const Service services[]
            = {Service::Baidu,     Service::PrRelay, Service::Yahoo,    Service::AlexaData,
               Service::Registrar, Service::Icp,     Service::ToolbarPr};
        for (Service service : services) {
            auto &server = servers.emplace_back(std::make_unique<LoopbackServer>());
            server->get(
                ".*",
                [this, service](const httplib::Request &request, httplib::Response &response) {
                    serve(service, request, response);
                });
            server->start();
            ServiceTable::applyOverride(
                u"%1=127.0.0.1:%2"_s.arg(ServiceTable::key(service)).arg(server->port()));
        }
        form.table().SetUpColumns(ResultView::Main);
    }
    ~ChaxunTest() override
    {
        // Idle connections of the client would keep the servers waiting when they stop.
        HttpRequest::networkAccessManager()->clearConnectionCache();
        // Handlers blocked on a hold must return before stop() can end, so release comes first;
        // setLiveLimit(-1) undoes any timer limit a test set.
        release();
        for (auto &server : servers)
            server->stop();
        ServiceTable::reset();
        WindowlessTimers::setLiveLimit(-1);
    }

    void serve(Service service, const httplib::Request &request, httplib::Response &response)
    {
        auto param
            = [&](const char *key) { return QString::fromStdString(request.get_param_value(key)); };
        Asked asked;
        switch (service) {
        case Service::Baidu: {
            const QString wd = param("wd");
            // One Baidu server carries three kinds, told apart by the prefix of wd.
            asked = wd.startsWith(u"site:"_s) ? Asked{u"site"_s, wd.mid(5)}
                : wd.startsWith(u"domain:"_s) ? Asked{u"links"_s, wd.mid(7)}
                                              : Asked{u"word"_s, wd};
            break;
        }
        case Service::PrRelay:
            asked = {u"pr"_s, param("id")};
            break;
        case Service::Yahoo:
            asked = {u"yahoo"_s, param("p")};
            break;
        case Service::AlexaData:
            asked = {u"alexa"_s, param("url")};
            break;
        case Service::Registrar:
            asked = {u"registration"_s, param("area_domain")};
            break;
        case Service::Icp:
            asked = {u"filing"_s, param("q")};
            break;
        default:
            // The default case is ToolbarPr; dropping the first five characters of q leaves the
            // domain.
            asked = {u"toolbar"_s, param("q").mid(5)};
            break;
        }
        // The request is counted before the lock, so held requests count as in flight.
        // compare_exchange_weak reloads seen on failure, so the loop ends once maxInFlight is at
        // least concurrent.
        const int concurrent = ++inFlight;
        for (int seen = maxInFlight; concurrent > seen;)
            maxInFlight.compare_exchange_weak(seen, concurrent);

        std::unique_lock lock(mutex);
        requests.push_back(asked);
        // A hold lasts only until release(). After that, matching requests pass, including ones
        // that arrive later; the predicate in wait guards against spurious wakeups.
        if (hold && hold(asked) && !released) {
            ++held;
            releasing.wait(lock, [this] { return released; });
        }
        // A page override that returns nullopt falls back to pageFor with the request's "ch"
        // checksum.
        std::optional<std::string> body = page ? page(asked) : std::nullopt;
        lock.unlock();

        if (delay.count())
            std::this_thread::sleep_for(delay);
        // The toolbar always answers 200, so a status set by a test reaches only the measure
        // pages.
        response.status = asked.kind == u"toolbar"_s ? 200 : status.load();
        response.set_content(body ? *body : pageFor(asked, param("ch")), "text/html");
        --inFlight;
        ++answered;
    }

    void holdWhere(std::function<bool(const Asked &)> predicate)
    {
        std::lock_guard lock(mutex);
        // Resetting released makes the new hold take effect even after an earlier release.
        hold = std::move(predicate);
        released = false;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        releasing.notify_all();
    }
    // held counts every request that blocked and is never decremented, so it says how many arrived
    // under the hold.
    int heldCount()
    {
        std::lock_guard lock(mutex);
        return held;
    }
    // The forms asked of one kind, in arrival order.
    QStringList asked(const QString &kind)
    {
        std::lock_guard lock(mutex);
        QStringList values;
        for (const Asked &request : requests) {
            if (request.kind == kind)
                values.append(request.value);
        }
        return values;
    }
    QStringList allAsked()
    {
        std::lock_guard lock(mutex);
        QStringList values;
        for (const Asked &request : requests)
            values.append(request.kind + u' ' + request.value);
        return values;
    }

    ResultTable &table() { return form.table(); }
    Chaxun &chaxun() { return form.chaxun(); }
    void addRows(const QStringList &domains)
    {
        for (const QString &domain : domains)
            table().AppendRow(ResultView::Main, domain);
    }
    QStringList domains()
    {
        QStringList names;
        for (int row = 1; row <= table().RowCount(ResultView::Main); ++row)
            names.append(table().Cell(ResultView::Main, row, ResultColumn::Domain));
        return names;
    }
    QStringList measureCells(int row)
    {
        QStringList cells;
        for (int column = ResultColumn::FirstMeasure; column < ResultColumn::ClassicCount; ++column)
            cells.append(table().Cell(ResultView::Main, row, column));
        return cells;
    }
    void tickOnly(std::initializer_list<int> measures)
    {
        // Each box is set to 1 if its measure is listed and to 0 otherwise, so measures left over
        // from the constructor or an earlier call are unticked.
        for (int measure = 0; measure < Chaxun::ClassicCount; ++measure)
            form.control(u"Check2"_s, measure)
                ->setValue(std::count(measures.begin(), measures.end(), measure));
    }
    bool waitIdle(int msecs = 20000)
    {
        return waitUntil([this] { return !chaxun().isQuerying(); }, msecs);
    }
    // Every measure's request for the row has reached the servers.
    bool waitAllHeldAt(int row, int requests = Chaxun::ClassicCount)
    {
        return QTest::qWaitFor(
            [&] {
                for (int measure = 0; measure < Chaxun::ClassicCount; ++measure) {
                    if (chaxun().queryRow(measure) != row)
                        return false;
                }
                return heldCount() == requests;
            },
            10000);
    }

    std::vector<std::unique_ptr<LoopbackServer>> servers;
    std::mutex mutex;
    std::condition_variable releasing;
    std::vector<Asked> requests;
    std::function<bool(const Asked &)> hold;
    std::function<std::optional<std::string>(const Asked &)> page;
    bool released = false;
    int held = 0;
    std::chrono::milliseconds delay{0};
    std::atomic<int> status{200};
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    std::atomic<int> answered{0};

    RecordingMessageBoxes boxes;
    // form is declared after boxes, so boxes exists when form is built from it.
    MainForm form{boxes};
};

TEST_F(ChaxunTest, ThreeRowsGiveThreeRequestsPerMeasureInRowOrder)
{
    const QStringList rows = {u"a.com"_s, u"bb.com"_s, u"ccc.com"_s};
    addRows(rows);
    // Every value written is reported, for the status line and the store.
    QList<MeasureValue> reported[Chaxun::ClassicCount];
    QObject::connect(&chaxun(), &Chaxun::measured, &chaxun(),
                     [&](int measure, RowId, const MeasureValue &value, bool) {
                         reported[measure].append(value);
                     });
    chaxun().command1();
    ASSERT_TRUE(waitIdle());
    for (int measure = 0; measure < Chaxun::ClassicCount; ++measure)
        EXPECT_EQ(reported[measure].size(), 3) << "measure " << measure;

    // Every kind, toolbar included, is asked once per row, in row order.
    for (int kind = 0; kind < Kinds.size(); ++kind) {
        QStringList forms;
        for (const QString &domain : rows)
            forms.append(formOf(kind, domain));
        EXPECT_EQ(asked(Kinds[kind]), forms) << Kinds[kind].toStdString();
    }
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(measureCells(row), expectedCells(rows[row - 1])) << "row " << row;
}

TEST_F(ChaxunTest, OnlyPageRankAndAlexaTouchOnlyTheirColumns)
{
    // Slow answers let requests overlap if more than one per measure were out.
    delay = std::chrono::milliseconds(20);
    tickOnly({PageRank, 4});
    const QStringList rows = {u"a.com"_s, u"bb.com"_s, u"ccc.com"_s};
    addRows(rows);
    chaxun().command1();
    ASSERT_TRUE(waitIdle());

    // Only two measures are ticked and the toolbar request follows the relay within the PageRank
    // measure, so more than two requests out at once would mean a measure sent two.
    EXPECT_LE(maxInFlight.load(), 2);
    EXPECT_EQ(allAsked().size(), 9); // relay, toolbar and Alexa for each row
    EXPECT_EQ(asked(u"alexa"_s), rows);
    EXPECT_EQ(asked(u"toolbar"_s), rows);
    for (int row = 1; row <= 3; ++row) {
        // Every other measure cell must stay empty.
        QStringList expected(ResultColumn::ClassicMeasureCount);
        expected[PageRank] = expectedCells(rows[row - 1])[PageRank];
        expected[4] = expectedCells(rows[row - 1])[4];
        EXPECT_EQ(measureCells(row), expected) << "row " << row;
    }
}

TEST_F(ChaxunTest, StopWhileEveryMeasureWaitsForRowFourEndsAfterIt)
{
    addRows({u"a.com"_s, u"bb.com"_s, u"ccc.com"_s, u"dddd.com"_s, u"eeeee.com"_s});
    // Every measure stops at row 4, so the stop takes effect while all eight requests for that row
    // are out.
    holdWhere([](const Asked &asked) { return asked.value.startsWith(u"dddd"_s); });
    chaxun().command1();
    ASSERT_TRUE(waitAllHeldAt(4));

    // Stopping still lets row 4's held results land, but row 5 is never asked and stays empty.
    form.control(u"Check3"_s)->setValue(1);
    release();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(measureCells(4), expectedCells(u"dddd.com"_s));
    EXPECT_EQ(allAsked().filter(u"eeeee"_s), QStringList());
    EXPECT_EQ(measureCells(5), QStringList(ResultColumn::ClassicMeasureCount));
}

TEST_F(ChaxunTest, StartDuringARunRestartsEveryPassAtRowOne)
{
    const QStringList rows = {u"a.com"_s, u"bb.com"_s, u"ccc.com"_s};
    addRows(rows);
    holdWhere([](const Asked &asked) { return asked.value.startsWith(u"bb"_s); });
    chaxun().command1();
    ASSERT_TRUE(waitAllHeldAt(2));

    chaxun().command1();
    release();
    ASSERT_TRUE(waitIdle());
    // The first run asked rows 1 and 2; the restart asks all three from row 1. Only the eight
    // measure kinds are checked.
    for (int kind = 0; kind < Toolbar; ++kind) {
        const QStringList forms
            = {formOf(kind, rows[0]), formOf(kind, rows[1]), formOf(kind, rows[0]),
               formOf(kind, rows[1]), formOf(kind, rows[2])};
        EXPECT_EQ(asked(Kinds[kind]), forms) << Kinds[kind].toStdString();
    }
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(measureCells(row), expectedCells(rows[row - 1])) << "row " << row;
}

TEST_F(ChaxunTest, AddWwwPrefixesOnlyDomainsWithoutIt)
{
    form.control(u"Check2_8"_s)->setValue(1);
    addRows({u"abc.com"_s, u"www.xyz.com"_s, u"WWW.q.com"_s});
    chaxun().command1();
    ASSERT_TRUE(waitIdle());

    const QStringList prefixed = {u"www.abc.com"_s, u"www.xyz.com"_s, u"www.WWW.q.com"_s};
    EXPECT_EQ(domains(), prefixed);
    EXPECT_EQ(asked(u"site"_s), prefixed);
    EXPECT_EQ(asked(u"registration"_s), QStringList({u"abc.com"_s, u"xyz.com"_s, u"WWW.q.com"_s}));
    EXPECT_EQ(asked(u"word"_s), QStringList({u"abc"_s, u"xyz"_s, u"WWW"_s}));
}

TEST_F(ChaxunTest, EmptyTableAsksNothing)
{
    chaxun().command1();
    // Checked at once, without waiting: an empty table never starts a run.
    EXPECT_FALSE(chaxun().isQuerying());
    EXPECT_EQ(allAsked(), QStringList());
}

// Rows removed while the second row's requests are out (the query filter during a run): a
// result lands only in the row it was fetched for, and every row still there is asked once.
struct RemovedRows
{
    const char *what;
    QStringList removed;
};

// Gives gtest the case's description when it prints a parameter.
void PrintTo(const RemovedRows &rows, std::ostream *out)
{
    *out << rows.what;
}

class RowRemovedTest : public ChaxunTest, public ::testing::WithParamInterface<RemovedRows>
{
};

TEST_P(RowRemovedTest, EverySurvivingRowGetsItsOwnValues)
{
    const QStringList rows = {u"a.com"_s, u"bb.com"_s, u"ccc.com"_s, u"dddd.com"_s, u"eeeee.com"_s};
    addRows(rows);
    holdWhere([](const Asked &asked) { return asked.value.startsWith(u"bb"_s); });
    chaxun().command1();
    ASSERT_TRUE(waitAllHeldAt(2));

    const QStringList &removed = GetParam().removed;
    table().RemoveRowsWhere(ResultView::Main, [&](int row) {
        return removed.contains(table().Cell(ResultView::Main, row, ResultColumn::Domain));
    });
    release();
    ASSERT_TRUE(waitIdle());

    QStringList surviving;
    QStringList expectedAsked; // the rows up to the held one, then the survivors behind it
    for (int i = 0; i < rows.size(); ++i) {
        if (!removed.contains(rows[i]))
            surviving.append(rows[i]);
        // Rows 1 and 2 were already asked when the rows were removed, so they are expected even if
        // removed; later rows are expected only if they survive.
        if (i <= 1 || !removed.contains(rows[i]))
            expectedAsked.append(rows[i]);
    }
    ASSERT_EQ(domains(), surviving);
    for (int row = 1; row <= surviving.size(); ++row)
        EXPECT_EQ(measureCells(row), expectedCells(surviving[row - 1])) << "row " << row;
    for (int kind = 0; kind < Kinds.size(); ++kind) {
        QStringList forms;
        for (const QString &domain : expectedAsked) {
            // The toolbar is asked once the relay has answered: a held row gone by then is not.
            if (kind != Toolbar || domain != u"bb.com"_s || !removed.contains(domain))
                forms.append(formOf(kind, domain));
        }
        EXPECT_EQ(asked(Kinds[kind]), forms) << Kinds[kind].toStdString();
    }
}

const RemovedRows RemovedCases[] = {
    {"the row in flight", {u"bb.com"_s}},
    {"a row already done", {u"a.com"_s}},
    {"done and in flight", {u"a.com"_s, u"bb.com"_s}},
    {"done and ahead", {u"a.com"_s, u"ccc.com"_s}},
    {"ahead only", {u"dddd.com"_s}},
    {"the last row", {u"eeeee.com"_s}},
};
INSTANTIATE_TEST_SUITE_P(DuringARun, RowRemovedTest, ::testing::ValuesIn(RemovedCases),
                         [](const auto &info) {
                             std::string name = info.param.what;
                             // The case text becomes the test name, so spaces become underscores.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(ChaxunTest, DomainsAreEscapedInRequestsAndTheirPassesGoOn)
{
    // Spaces, "#", Chinese, "&", "%41", "+" and a tab must reach the server as the same form, so
    // "%41" must not arrive as "A".
    const QStringList rows = {u"a b#中.com"_s, u"x&y%41+z\t.com"_s, u"next.com"_s};
    addRows(rows);
    chaxun().command1();
    ASSERT_TRUE(waitIdle());

    for (int kind = 0; kind < Toolbar; ++kind) {
        QStringList forms;
        for (const QString &domain : rows)
            forms.append(formOf(kind, domain));
        EXPECT_EQ(asked(Kinds[kind]), forms) << Kinds[kind].toStdString();
    }
    // Not host-shaped: no look-up, rank 0.
    EXPECT_EQ(asked(u"toolbar"_s), QStringList({u"next.com"_s}));
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(measureCells(row), expectedCells(rows[row - 1])) << "row " << row;
}

TEST_F(ChaxunTest, RequestThatCannotBeMadeFailsTheCellAndThePassGoesOn)
{
    addRows({u"a.com"_s, u"bb.com"_s, u"ccc.com"_s});
    // With the limit at the current count no new timer can start, so every fetch is refused and
    // each cell gets "无法发出请求".
    WindowlessTimers::setLiveLimit(WindowlessTimers::liveCount()); // no timer for any fetch
    chaxun().command1();
    ASSERT_TRUE(waitIdle());
    for (int row = 1; row <= 3; ++row) {
        for (int column = ResultColumn::FirstMeasure; column < ResultColumn::ClassicCount; ++column)
            EXPECT_EQ(table().value(ResultView::Main, row, column),
                      MeasureValue::failure(u"无法发出请求"_s))
                << "row " << row << " column " << column;
    }
}

TEST_F(ChaxunTest, LongRunOfUnstartableRequestsNeitherNestsNorStops)
{
    // A pass that went deeper into the stack with every refused row would run out of this.
    constexpr int Rows = 20000;
    // A 1 MiB stack and 20000 refused registration requests: the pass must move from row to row
    // without nesting. queryRow(5) then reaches the last row, and that row's cell is a failure.
    const StackLimit limit(1 << 20);
    for (int row = 0; row < Rows; ++row)
        table().AppendRow(ResultView::Main, u"n%1.com"_s.arg(row));
    tickOnly({5});
    WindowlessTimers::setLiveLimit(WindowlessTimers::liveCount());
    chaxun().command1();
    ASSERT_TRUE(waitIdle(120000));
    EXPECT_EQ(chaxun().queryRow(5), Rows);
    EXPECT_TRUE(table().isFailed(ResultView::Main, Rows, ResultColumn::Registration));
}

TEST_F(ChaxunTest, MeasureUntickedByANewRunDropsItsPendingResult)
{
    addRows({u"a.com"_s, u"bb.com"_s});
    tickOnly({0});
    holdWhere([](const Asked &asked) { return asked.kind == u"site"_s; });
    chaxun().command1();
    // The site request for row 1 is held.
    ASSERT_TRUE(waitUntil([this] { return heldCount() == 1; }, 10000));

    tickOnly({4});
    // The new run ticks only Alexa. answered reaches 3 when the held site request and Alexa for
    // both rows have been served.
    chaxun().command1();
    ASSERT_TRUE(waitIdle());
    release();
    ASSERT_TRUE(waitUntil([this] { return answered == 3; }, 10000));
    // Time for a result that was not dropped to arrive and move its pass on.
    QTest::qWait(100);
    // The site result for row 1 was dropped: its cell stays empty and row 2 is never asked for
    // site.
    EXPECT_EQ(table().Cell(ResultView::Main, 1, ResultColumn::BaiduIndex), QString());
    EXPECT_EQ(asked(u"site"_s), QStringList({u"a.com"_s}));
    EXPECT_EQ(table().Cell(ResultView::Main, 2, ResultColumn::AlexaRank),
              expectedCells(u"bb.com"_s)[4]);
}

TEST_F(ChaxunTest, FailedFetchesFailTheirCellsWhilePageRankIsStillLookedUp)
{
    page = [](const Asked &asked) -> std::optional<std::string> {
        // The toolbar falls back to pageFor, so PageRank still gets its rank, "8" for "abcd.com"
        // (8 % 10).
        if (asked.kind == u"toolbar"_s)
            return std::nullopt;
        return "ok"; // under 3 bytes: the fetch fails
    };
    addRows({u"abcd.com"_s});
    chaxun().command1();
    ASSERT_TRUE(waitIdle());
    const QString f = MeasureValue::failedText();
    EXPECT_EQ(measureCells(1), QStringList({f, f, u"8"_s, f, f, f, f, f}));
    EXPECT_EQ(table().value(ResultView::Main, 1, ResultColumn::BaiduIndex).reason, u"回答为空"_s);
}

// Every way a classic service can fail is a failure with its cause, never "X", "0" or "无";
// the pages the services always send stay answers.
TEST_F(ChaxunTest, FaultyAnswersBecomeFailuresWithTheirCause)
{
    // Every case's reason is non-empty, so each one expects a failure.
    struct Case
    {
        std::string body;
        int status;
        QString reason; // empty: an answer
    };
    const Case cases[] = {
        {"<html>Service Unavailable</html>", 503, u"HTTP 503"_s},
        {"<html>slow down</html>", 429, u"请求过快 (429)"_s},
        {std::string("<html>\xFF\xFE\x81 garbled</html>"), 200, u"无法解析的回答"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        table().Clear(ResultView::Main);
        page = [&c](const Asked &asked) -> std::optional<std::string> {
            if (asked.kind == u"toolbar"_s)
                return std::string();
            return c.body;
        };
        status = c.status;
        addRows({u"abcd.com"_s});
        // Links and PageRank are left unticked.
        tickOnly({0, 3, 4, 5, 6, 7});
        chaxun().command1();
        ASSERT_TRUE(waitIdle());
        for (int measure : {0, 3, 4, 5, 6, 7})
            EXPECT_EQ(table().value(ResultView::Main, 1, ResultColumn::FirstMeasure + measure),
                      MeasureValue::failure(c.reason))
                << "measure " << measure;
    }
}

TEST_F(ChaxunTest, RelatedWordIsWrittenOnlyWhenShortAndCellsUnderTwoCharactersSayNone)
{
    struct Case
    {
        QString domain;
        QString before;
        std::optional<QString> suggestion;
        QString after;
    };
    // A 6-character suggestion leaves a filled cell as it was but writes "无" into an empty one. "
    // 好 " trims to one character, so it gives "无". Tags and outer spaces are removed, as in
    // "<b>中文词</b> ". With no suggestion the cell becomes "无".
    const Case cases[] = {
        {u"six.com"_s, u"旧词"_s, u"六个字的词啊"_s, u"旧词"_s},
        {u"sixb.com"_s, QString(), u"六个字的词啊"_s, u"无"_s},
        {u"one.com"_s, u"旧词"_s, u" 好 "_s, u"无"_s},
        {u"three.com"_s, QString(), u"<b>中文词</b> "_s, u"中文词"_s},
        {u"five.com"_s, QString(), u"  五个字的词  "_s, u"五个字的词"_s},
        {u"none.com"_s, u"旧词"_s, std::nullopt, u"无"_s},
    };
    QHash<QString, std::optional<QString>> suggestions;
    for (const Case &c : cases) {
        const RowId row = table().AppendRow(ResultView::Main, c.domain);
        table().setCellOfRow(ResultView::Main, row, ResultColumn::RelatedWords, c.before);
        // Keyed by the word form, so "six.com" is looked up as "six".
        suggestions.insert(formOf(7, c.domain), c.suggestion);
    }
    page = [suggestions](const Asked &asked) -> std::optional<std::string> {
        // A form with no entry gets nullopt and is served the results page without a suggestion.
        const std::optional<QString> word = suggestions.value(asked.value);
        return gb2312(word ? u"您要找的是不是: <a>"_s + *word + u"</a>&nbsp;"_s
                           : u"找到相关结果约1个"_s);
    };
    tickOnly({7});
    chaxun().command1();
    ASSERT_TRUE(waitIdle());
    for (int row = 1; row <= int(std::size(cases)); ++row) {
        EXPECT_EQ(table().Cell(ResultView::Main, row, ResultColumn::RelatedWords),
                  cases[row - 1].after)
            << cases[row - 1].domain.toStdString();
    }
}

} // namespace
