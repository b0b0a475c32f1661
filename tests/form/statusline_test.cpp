/*
 * Checks the text and tooltip of the status line before, during and after runs of the main form's
 * registration measure. A loopback server answers by name length and returns 503 for bad.com while
 * failing is set. A first run over four rows therefore ends with one failure, which a retry can
 * then clear. line refreshes the status line before reading its text, so each read reflects the
 * form's current state.
 */
#include "fetch/servicetable.h"
#include "form/mainform.h"
#include "loopbackserver.h"
#include "platform/httprequest.h"
#include "platform/recorders.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// The registration measure alone against a registrar on loopback that fails "bad.com" until
// told otherwise.
class StatusLineTest : public ::testing::Test
{
protected:
    StatusLineTest()
    {
        server.get("/cgi-bin/check.cgi",
                   [this](const httplib::Request &request, httplib::Response &response) {
                       const std::string domain = request.get_param_value("area_domain");
                       // failing is atomic because the server thread reads it while the test
                       // thread clears it.
                       if (domain == "bad.com" && failing) {
                           response.status = 503;
                           return;
                       }
                       response.set_content(domain.size() % 2 ? "<p>210 : Domain free"
                                                              : "<p>211 : Domain taken",
                                            "text/html");
                   });
        server.start();
        ServiceTable::applyOverride(u"registrar=127.0.0.1:%1"_s.arg(server.port()));
        for (int measure = 0; measure < 8; ++measure)
            form.control(u"Check2"_s, measure)->setValue(measure == 5);
        form.table().SetUpColumns(ResultView::Main);
        for (const QString &domain : {u"a.com"_s, u"bad.com"_s, u"ccc.com"_s, u"dd.com"_s})
            form.table().AppendRow(ResultView::Main, domain);
    }
    ~StatusLineTest() override
    {
        HttpRequest::networkAccessManager()->clearConnectionCache();
        server.stop();
        ServiceTable::reset();
    }

    QString line()
    {
        form.statusLine().refresh();
        return form.control(StatusLine::Control)->text();
    }
    void runAndWait(const QString &button)
    {
        form.control(button)->click();
        // This is read right after the click, before any answer has come back, so the count still
        // shows zero done.
        EXPECT_TRUE(line().startsWith(u"查询中：0/"_s)) << line().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form.chaxun().isQuerying(); }, 10000));
    }

    LoopbackServer server;
    std::atomic<bool> failing = true;
    RecordingMessageBoxes boxes;
    MainForm form{boxes};
};

TEST_F(StatusLineTest, CountsARunItsFailuresTheRetryAndTheRows)
{
    EXPECT_EQ(line(), u"列表 4 行"_s);

    runAndWait(u"Command5"_s);
    // Of the four rows, bad.com's 503 is the one failure; a.com and ccc.com come back free and
    // dd.com comes back taken.
    EXPECT_TRUE(line().startsWith(u"完成：4/4，失败 1，用时 "_s)) << line().toStdString();
    EXPECT_TRUE(line().endsWith(u"列表 4 行"_s));
    EXPECT_EQ(form.control(StatusLine::Control)->toolTip(), u"域名注册：4/4，失败 1"_s);

    failing = false;
    runAndWait(MainForm::RetryFailedButton); // only the failed cell is asked again
    EXPECT_TRUE(line().startsWith(u"完成：1/1，用时 "_s)) << line().toStdString();

    form.control(u"Combo4"_s)->setText(u"可以注册域名"_s);
    form.control(u"Command11"_s)->click();
    // Three rows pass the filter: a.com, ccc.com and bad.com, whose seven-character name the retry
    // answered as free. dd.com is taken and stays out.
    EXPECT_TRUE(line().endsWith(u"列表 4 行，筛选 3 行"_s)) << line().toStdString();
}

} // namespace
