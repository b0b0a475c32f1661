/*
 * Runs the main form's query controls against a loopback server that answers the registrar's check
 * request by name length: odd lengths are free and even lengths are taken. The server can also
 * hold back one domain's answer until release is called. The eight Check2 measures are set with
 * only index 5 on, and three rows are added, so a run sends one request per row in row order.
 * Tests click form controls by name and wait on the form's querying state. The request list in
 * asked, guarded by mutex, shows which rows a run reached.
 */
#include "fetch/servicetable.h"
#include "loopbackserver.h"
#include "platform/httprequest.h"
#include "platform/recorders.h"
#include "form/mainform.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The main form with the registration measure alone, against a registrar on loopback that
// can hold one domain's answer until released.
class RunControlTest : public ::testing::Test
{
protected:
    RunControlTest()
    {
        server.get("/cgi-bin/check.cgi",
                   [this](const httplib::Request &request, httplib::Response &response) {
                       const std::string domain = request.get_param_value("area_domain");
                       std::unique_lock lock(mutex);
                       asked.append(QString::fromStdString(domain));
                       // wait gives up the lock while it blocks, so seen() can still read asked
                       // from the test thread while a request is held.
                       if (domain == held)
                           releasing.wait(lock, [this] { return released; });
                       // a.com and ccc.com have odd lengths and come back free; bb.com has six
                       // characters and comes back taken.
                       response.set_content(domain.size() % 2 ? "<p>210 : Domain free"
                                                              : "<p>211 : Domain taken",
                                            "text/html");
                   });
        server.start();
        ServiceTable::applyOverride(u"registrar=127.0.0.1:%1"_s.arg(server.port()));
        for (int measure = 0; measure < 8; ++measure)
            form.control(u"Check2"_s, measure)->setValue(measure == 5);
        form.table().SetUpColumns(ResultView::Main);
        for (const QString &domain : {u"a.com"_s, u"bb.com"_s, u"ccc.com"_s})
            form.table().AppendRow(ResultView::Main, domain);
    }
    ~RunControlTest() override
    {
        // Idle connections of the client would keep the server waiting when it stops.
        HttpRequest::networkAccessManager()->clearConnectionCache();
        // A handler still blocked on releasing would keep stop from returning, so it is freed
        // first.
        release();
        server.stop();
        // Undoes the registrar override set in the constructor.
        ServiceTable::reset();
    }

    void release()
    {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        releasing.notify_all();
    }
    // Copies asked under the lock, because the server thread appends to it.
    QStringList seen()
    {
        std::lock_guard lock(mutex);
        return asked;
    }
    QString registration(int row)
    {
        return form.table().Cell(ResultView::Main, row, ResultColumn::Registration);
    }
    void click(const QString &name) { form.control(name)->click(); }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !form.chaxun().isQuerying(); }, 10000);
    }

    LoopbackServer server;
    std::mutex mutex;
    std::condition_variable releasing;
    QStringList asked;
    std::string held;
    bool released = false;

    RecordingMessageBoxes boxes;
    MainForm form{boxes};
};

TEST_F(RunControlTest, SelectAllSetsTheEightMeasuresAndLeavesAddWwwAlone)
{
    // Check5 is toggled off and then on under each add-www state, and Check2_8 must keep whatever
    // value it was given.
    for (int addWww : {1, 0}) {
        form.control(u"Check2_8"_s)->setValue(addWww);
        for (int selectAll : {0, 1}) {
            click(u"Check5"_s);
            ASSERT_EQ(form.control(u"Check5"_s)->value(), selectAll);
            for (int measure = 0; measure < 8; ++measure)
                EXPECT_EQ(form.control(u"Check2"_s, measure)->value(), selectAll) << measure;
            EXPECT_EQ(form.control(u"Check2_8"_s)->value(), addWww);
        }
    }
}

TEST_F(RunControlTest, StopEndsThePassAfterItsRequestAndStartQueriesAgainFromRowOne)
{
    held = "bb.com";
    click(u"Command5"_s);
    // Two requests seen means a.com was answered and bb.com is held in the server, so the stop
    // arrives while a request is in flight.
    ASSERT_TRUE(QTest::qWaitFor([this] { return seen().size() == 2; }, 10000));
    click(u"Command6"_s);
    // Stopping sets Check3 to 1, and the next start clears it back to 0.
    EXPECT_EQ(form.control(u"Check3"_s)->value(), 1);
    release();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(seen(), QStringList({u"a.com"_s, u"bb.com"_s}));
    EXPECT_EQ(registration(2), u"已被注册"_s); // the answer already asked for still lands
    // Row 3 stays empty because the stopped pass never sent ccc.com.
    EXPECT_EQ(registration(3), QString());

    // This stale text in row 1 must be overwritten, which shows that the new pass starts from row
    // 1 instead of resuming at row 3.
    form.table().SetCell(ResultView::Main, 1, ResultColumn::Registration, u"旧"_s);
    click(u"Command5"_s);
    EXPECT_EQ(form.control(u"Check3"_s)->value(), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(seen(),
              QStringList({u"a.com"_s, u"bb.com"_s, u"a.com"_s, u"bb.com"_s, u"ccc.com"_s}));
    EXPECT_EQ(registration(1), u"可注册"_s);
    EXPECT_EQ(registration(3), u"可注册"_s);
}

TEST_F(RunControlTest, StartWhileTheFilteredViewShowsSwitchesToTheMainView)
{
    ResultTable &table = form.table();
    // The filtered view gets a copy of main row 1 and is shown before the run starts.
    table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, 1);
    table.ShowFilteredView();
    click(u"Command5"_s);
    EXPECT_EQ(table.FilteredViewActive(), 0);
    EXPECT_EQ(table.ActiveView(), ResultView::Main);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(registration(1), u"可注册"_s);
    // The answer is written to the main view only; the copied row keeps an empty registration
    // cell.
    EXPECT_EQ(table.Cell(ResultView::Filtered, 1, ResultColumn::Registration), QString());
}

} // namespace
