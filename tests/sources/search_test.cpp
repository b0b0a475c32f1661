/*
 * Drives the search panel through SearchFixture's form and loopback server, clicking controls and
 * reading back the table, counters and status text. One group checks the panel itself: suffix
 * options swapping Combo1's day words for dates, the two words replaced by dates, and a fresh
 * table for each search. The domestic group serves the registry's deletion files and checks
 * filtering, stopping, per-day files and failure words. The international group serves a backorder
 * summary and numbered pages fetched by several workers. It checks page counts, failed pages,
 * stopping, and a newer search dropping an older one's late answer.
 */
#include "searchfixture.h"

#include "platform/windowlesstimers.h"

using namespace Qt::StringLiterals;

namespace {

// ---- The search panel ----------------------------------------------------------------------

class SearchPanelTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        // Start-up with hooks whose applySkin does nothing, so no skin is loaded.
        struct NoHooks : StartUpHooks
        {
            void applySkin(const QString &) override { }
        } hooks;
        form.startUp(hooks, u"."_s);
        // Domestic searches in this group fetch a one-name file. Backorder requests get a summary
        // saying 共有 0 个, and each one is recorded for seen().
        server.page("/download/registar_list/1todayDel.txt", gb2312(u"abcd.cn\n"_s));
        server.get("/backorder/backorderes.asp",
                   [this](const httplib::Request &request, httplib::Response &response) {
                       recordRequest(request);
                       response.set_content(gb2312(u"共有 0 个"_s), "text/html");
                   });
    }
};

TEST_F(SearchPanelTest, SuffixClicksSwapDateListsAndPinyinTicks)
{
    // Ticked first to show that the domestic suffix greys pinyin ticks 2 to 4 but leaves their
    // state as it was.
    control(u"Check1_3"_s)->click(); // ticked before switching
    control(u"Option2_4"_s)->click();
    EXPECT_EQ(
        control(u"Combo1"_s)->items(),
        QStringList({u"今天删除"_s, u"昨天删除"_s, u"前天删除"_s, u"明天删除"_s, u"后天删除"_s}));
    EXPECT_EQ(text(u"Combo1"_s), u"今天删除"_s);
    for (int tick = 2; tick <= 4; ++tick)
        EXPECT_FALSE(form.control(u"Check1"_s, tick)->isEnabled());
    EXPECT_TRUE(control(u"Check1_3"_s)->isOn()); // greyed, not cleared

    control(u"Combo1"_s)->setText(u"2011-1-1"_s); // a typed date is discarded by the next click
    control(u"Option2_1"_s)->click();
    // Back on Option2_1, the list holds twelve dates again, and the typed 2011-1-1 gives way to
    // 2011-2-28.
    ASSERT_EQ(control(u"Combo1"_s)->items().size(), 12);
    EXPECT_EQ(text(u"Combo1"_s), u"2011-2-28"_s);
    for (int tick = 2; tick <= 4; ++tick)
        EXPECT_TRUE(form.control(u"Check1"_s, tick)->isEnabled());
}

TEST_F(SearchPanelTest, SearchReplacesTheTwoWordsByDates)
{
    control(u"Combo1"_s)->setText(u"已经删除"_s);
    search();
    EXPECT_EQ(text(u"Combo1"_s), u"2011-2-28"_s);
    ASSERT_TRUE(waitUntilSearchable());
    search(); // the same date again, unchanged
    EXPECT_EQ(text(u"Combo1"_s), u"2011-2-28"_s);
    ASSERT_TRUE(waitUntilSearchable());

    control(u"Combo1"_s)->setText(u"即将删除"_s);
    search();
    EXPECT_EQ(text(u"Combo1"_s), u"2011-3-1"_s);
    ASSERT_TRUE(waitUntilSearchable());
    const auto requests = seen();
    ASSERT_EQ(requests.size(), 6u); // a summary and page 1 per search
}

TEST_F(SearchPanelTest, SearchStartsFromAnEmptyTableAndZeroCounters)
{
    form.table().AppendRow(ResultView::Main, u"old.cn"_s);
    form.table().ShowFilteredView();
    for (const QString &counter : {u"Label3"_s, u"Label4"_s, u"Label5"_s})
        control(counter)->setText(u"9"_s);
    control(u"Option2_4"_s)->click();
    search();
    // Checked right after search() returns, before the file arrives, so the table and counters
    // must be reset when the search starts, not when names come.
    EXPECT_EQ(form.table().FilteredViewActive(), 0);
    EXPECT_EQ(counters(), QStringList({u"0"_s, u"0"_s, u"0"_s}));
    EXPECT_TRUE(domains().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"Label3"_s) == u"1"_s; }, 20000));
    EXPECT_EQ(domains(), QStringList({u"abcd.cn"_s}));
}

// ---- The registry's deletion file --------------------------------------------------------

class DomesticSearchTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        control(u"Option2_4"_s)->click();
        control(u"Combo1"_s)->setText(u"今天删除"_s);
    }
    void serveToday(const QString &file)
    {
        server.page("/download/registar_list/1todayDel.txt", gb2312(file), 200, "text/plain");
    }
    // Label3 reads 1 once a domestic load has finished.
    bool waitForCounters()
    {
        return QTest::qWaitFor([this] { return text(u"Label3"_s) == u"1"_s; }, 20000);
    }
};

TEST_F(DomesticSearchTest, ListsTheDaysNamesWithCounters)
{
    // Under Option1_0, abcd.cn, 1234.cn and 中国人民.cn are listed. The shorter abc.cn and the names
    // under .com.cn and .net.cn are not, and the header and date lines list nothing.
    serveToday(u"中国互联网络信息中心 今天删除域名\r\n2011-3-1\r\n[abcd.cn]\r\nabc.cn\r\n"
               u"1234.cn\r\nwxyz.com.cn\r\nab-c.net.cn\r\n中国人民.cn\r\n"_s);
    control(u"Option1_0"_s)->click();
    search();
    ASSERT_TRUE(waitForCounters());
    EXPECT_EQ(domains(), QStringList({u"abcd.cn"_s, u"1234.cn"_s, u"中国人民.cn"_s}));
    EXPECT_EQ(counters(), QStringList({u"1"_s, u"1"_s, u"3"_s}));
    EXPECT_EQ(form.table().Cell(ResultView::Main, 3, ResultColumn::Number), u"2"_s);
    EXPECT_TRUE(control(u"command1"_s)->isEnabled());
}

TEST_F(DomesticSearchTest, StopDropsAFileStillComing)
{
    server.get("/download/registar_list/1todayDel.txt",
               [this](const httplib::Request &, httplib::Response &response) {
                   // The answer is held back until the server stops or 400 ms pass, so the file
                   // arrives only after Command6 has stopped the search.
                   server.waitForStop(std::chrono::milliseconds(400));
                   response.set_content(gb2312(u"late.cn\r\n"_s), "text/plain");
               });
    search();
    ASSERT_TRUE(form.guonei().isSearching());
    control(u"Command6"_s)->click();
    EXPECT_FALSE(form.guonei().isSearching());
    EXPECT_EQ(text(SearchPanel::StatusControl), u"已停止"_s);
    QTest::qWait(700); // the file would have arrived by now
    EXPECT_TRUE(domains().isEmpty());
    EXPECT_EQ(text(SearchPanel::StatusControl), u"已停止"_s);
}

TEST_F(DomesticSearchTest, EachDayHasItsFileAndATypedDateFetchesNothing)
{
    const QStringList days{u"今天删除"_s, u"昨天删除"_s, u"前天删除"_s, u"明天删除"_s,
                           u"后天删除"_s};
    // The five day words map in order onto these files, so each search must list only its own
    // day's name.
    const std::string files[] = {"1todayDel.txt", "2todayDel.txt", "3todayDel.txt",
                                 "future1todayDel.txt", "future2todayDel.txt"};
    for (int day = 0; day < 5; ++day)
        server.page("/download/registar_list/" + files[day],
                    gb2312(u"day"_s + QString::number(day) + u".cn\n"_s));
    for (int day = 0; day < 5; ++day) {
        control(u"Combo1"_s)->setText(days[day]);
        search();
        ASSERT_TRUE(waitForCounters());
        EXPECT_EQ(domains(), QStringList({u"day"_s + QString::number(day) + u".cn"_s}));
    }
    control(u"Combo1"_s)->setText(u"2011-3-1"_s);
    search();
    EXPECT_TRUE(domains().isEmpty());
    // A typed date has no registry file, so nothing is fetched. The counters 1, 1, 0 mark a
    // finished day with no names, unlike the 0, 0, 0 of a file that failed.
    EXPECT_EQ(counters(), QStringList({u"1"_s, u"1"_s, u"0"_s}));
}

TEST_F(DomesticSearchTest, AFileThatDidNotComeSaysWhyAndIsNoEmptyDay)
{
    struct Answer
    {
        int status;
        std::string body;
        QString said;
    };
    const Answer cases[] = {
        {200, "", u"列表获取失败：回答为空"_s},
        {404, "<html>Not Found</html>", u"列表获取失败：HTTP 404"_s},
        {200, "abcd.cn\n", QString()}, // a good file afterwards clears the word
    };
    // The server thread reads current while the loop advances it, hence atomic; each search gets
    // the answer of the case the loop is on.
    std::atomic<int> current = 0;
    server.get("/download/registar_list/1todayDel.txt",
               [&](const httplib::Request &, httplib::Response &response) {
                   response.status = cases[current].status;
                   response.set_content(cases[current].body, "text/plain");
               });
    for (const Answer &c : cases) {
        search();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !domains().isEmpty() || !text(SearchPanel::StatusControl).isEmpty(); },
            5000));
        EXPECT_EQ(text(SearchPanel::StatusControl), c.said);
        if (c.said.isEmpty())
            break;
        EXPECT_TRUE(domains().isEmpty());
        EXPECT_EQ(counters(), QStringList({u"0"_s, u"0"_s, u"0"_s})); // never "1段/1段/0个"
        ++current;
    }
    EXPECT_EQ(domains(), QStringList({u"abcd.cn"_s}));
}

// ---- The backorder site ------------------------------------------------------------------

QString resultCell(const QString &name, const QString &ext, const QString &word)
{
    // Builds one backorder result row: the first link's text is name.ext, and the second link's
    // text is the related word that ends up in the RelatedWords column.
    return u"<td style=\"font-size:14px;\"><a href=\"/order.asp?dn="_s + name + u"&ext="_s + ext
        + u"\" target=\"_blank\">"_s + name + u"."_s + ext
        + u"</a></td><td><a href=\"http://www.baidu.com/s?wd="_s + name + u"\">"_s + word
        + u"</a> <img src=\"/images/bd.gif\"></td><td>55元</td>"_s;
}

class InternationalSearchTest : public SearchFixture
{
protected:
    // The site: `names` names in all, 90 a page, one name per page unless `perPage` says more.
    void serveSite(int names, std::function<QString(int page)> pageBody)
    {
        // Every request is recorded. Each answer carries the count sentence, and page rows are
        // added only when Apage is present, so the summary request gets the count alone.
        server.get(
            "/backorder/backorderes.asp",
            [this, names, pageBody](const httplib::Request &request, httplib::Response &response) {
                recordRequest(request);
                QString body = u"<html>共有 "_s + QString::number(names) + u" 个域名"_s;
                if (request.has_param("Apage"))
                    body += pageBody(std::stoi(request.get_param_value("Apage")));
                response.set_content(gb2312(body), "text/html; charset=gb2312");
            });
    }
};

TEST_F(InternationalSearchTest, FiveHundredNamesComeInSevenPagesOnFourWorkers)
{
    serveSite(500, [](int page) -> QString {
        return resultCell(u"page"_s + QString::number(page), u"com"_s, u"词"_s);
    });
    search();
    EXPECT_FALSE(control(u"command1"_s)->isEnabled());
    ASSERT_TRUE(waitUntilSearchable());

    std::vector<std::string> pages = seen();
    // One summary and seven page requests. Four workers fetch at once, so the page numbers arrive
    // in any order, hence the sort past the first entry.
    ASSERT_EQ(pages.size(), 8u);
    EXPECT_EQ(pages[0], "/backorder/backorderes.asp"); // the summary first
    std::sort(pages.begin() + 1, pages.end());
    EXPECT_EQ(
        std::vector<std::string>(pages.begin() + 1, pages.end()),
        (std::vector<std::string>{"/backorder/backorderes.asp#1", "/backorder/backorderes.asp#2",
                                  "/backorder/backorderes.asp#3", "/backorder/backorderes.asp#4",
                                  "/backorder/backorderes.asp#5", "/backorder/backorderes.asp#6",
                                  "/backorder/backorderes.asp#7"}));
    // Worker 1 went on to page 5 and worker 2 to 6; worker 3 ended on the last page, 7.
    EXPECT_EQ(form.guoji().PageNo, (std::array<qint64, 4>{9, 10, 7, 8}));
    EXPECT_EQ(counters(), QStringList({u"7"_s, u"7"_s, u"7"_s}));
    QStringList listed = domains();
    listed.sort();
    EXPECT_EQ(listed.size(), 7);
    EXPECT_EQ(listed.first(), u"page1.com"_s);
    EXPECT_EQ(form.table().Cell(ResultView::Main, 1, ResultColumn::RelatedWords), u"词"_s);
}

TEST_F(InternationalSearchTest, LengthChoiceCountsTheWholeDomain)
{
    serveSite(3, [](int) -> QString {
        return resultCell(u"abcd"_s, u"com"_s, u"a"_s) + resultCell(u"abc"_s, u"com"_s, u"b"_s)
            + resultCell(u"abcde"_s, u"cc"_s, u"c"_s);
    });
    // Option1_0 keeps abcd.com and abcde.cc, each eight characters as a whole domain, and drops
    // the seven-character abc.com, although abcde's own label is five long.
    control(u"Option1_0"_s)->click();
    search();
    ASSERT_TRUE(waitUntilSearchable());
    EXPECT_EQ(domains(), QStringList({u"abcd.com"_s, u"abcde.cc"_s}));

    control(u"Check1_2"_s)->click(); // a pinyin tick: no length test here
    search();
    ASSERT_TRUE(waitUntilSearchable());
    EXPECT_EQ(domains().size(), 3);
    EXPECT_TRUE(QString::fromStdString(seen().back()).startsWith(u"/backorder"_s));
}

TEST_F(InternationalSearchTest, AFailedSummaryEndsTheSearchWithItsCause)
{
    server.get("/backorder/backorderes.asp",
               [this](const httplib::Request &request, httplib::Response &response) {
                   recordRequest(request);
                   response.set_content("", "text/html");
               });
    search();
    ASSERT_TRUE(waitUntilSearchable());
    EXPECT_TRUE(domains().isEmpty());
    EXPECT_EQ(text(SearchPanel::StatusControl), u"列表获取失败：回答为空"_s);
    EXPECT_EQ(counters(), QStringList({u"0"_s, u"0"_s, u"0"_s}));
    EXPECT_EQ(seen().size(), 1u); // the summary alone: no page is guessed at
}

TEST_F(InternationalSearchTest, PagesThatFailOrAreNotTheSitesAreCounted)
{
    // Seven pages: 3 is an error status, 5 holds no count, 6 has a broken name cell.
    server.get("/backorder/backorderes.asp",
               [this](const httplib::Request &request, httplib::Response &response) {
                   recordRequest(request);
                   QString body = u"<html>共有 500 个域名"_s;
                   const int page = request.has_param("Apage")
                       ? std::stoi(request.get_param_value("Apage"))
                       : 0;
                   if (page == 3)
                       response.status = 503;
                   if (page == 5)
                       body = u"<html>请稍后再试</html>"_s;
                   else if (page == 6)
                       body += u"<td style=\"font-size:14px;\">no link here</td>"_s;
                   else if (page > 0)
                       body += resultCell(u"page"_s + QString::number(page), u"com"_s, u"词"_s);
                   response.set_content(gb2312(body), "text/html; charset=gb2312");
               });
    search();
    ASSERT_TRUE(waitUntilSearchable());
    // The button may come back before every page worker has ended, so the table is read only once
    // isSearching has cleared.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form.guoji().isSearching(); }, 20000));
    QStringList listed = domains();
    listed.sort();
    // Pages 3, 5 and 6 add nothing, and each is counted among the three failed pages.
    EXPECT_EQ(listed,
              QStringList({u"page1.com"_s, u"page2.com"_s, u"page4.com"_s, u"page7.com"_s}));
    EXPECT_EQ(text(SearchPanel::StatusControl), u"失败 3 段"_s);
    EXPECT_EQ(form.guoji().failedPages(), 3);
}

TEST_F(InternationalSearchTest, ASearchThatCannotStartGivesTheButtonBack)
{
    serveSite(10, [](int) { return QString(); });
    // With a live limit of 0 no timer can start, so the search fails at once. The limit goes back
    // to -1 straight after, so nothing later is affected.
    WindowlessTimers::setLiveLimit(0); // the platform refuses every timer
    search();
    WindowlessTimers::setLiveLimit(-1);
    EXPECT_TRUE(control(u"command1"_s)->isEnabled());
    EXPECT_TRUE(domains().isEmpty());
    EXPECT_TRUE(text(SearchPanel::StatusControl).startsWith(u"列表获取失败："_s));
}

// A count no day can have makes a long search; "停 止" ends it at once and keeps what it listed.
TEST_F(InternationalSearchTest, StopEndsASearchAtOnce)
{
    server.get("/backorder/backorderes.asp",
               [this](const httplib::Request &request, httplib::Response &response) {
                   recordRequest(request);
                   // The delay keeps requests in flight, so the stop lands in the middle of the
                   // search.
                   std::this_thread::sleep_for(std::chrono::milliseconds(20));
                   const std::string page = request.get_param_value("Apage");
                   response.set_content(gb2312(u"<html>共有 999999999999 个域名"_s
                                               + resultCell(u"p"_s + QString::fromStdString(page),
                                                            u"com"_s, u"词"_s)),
                                        "text/html; charset=gb2312");
               });
    search();
    ASSERT_TRUE(QTest::qWaitFor([this] { return domains().size() >= 8; }, 20000));
    EXPECT_EQ(text(u"Label3"_s), u"2500"_s);
    control(u"Command6"_s)->click();
    EXPECT_TRUE(control(u"command1"_s)->isEnabled());
    EXPECT_EQ(text(SearchPanel::StatusControl), u"已停止"_s);
    EXPECT_FALSE(form.guoji().isSearching());
    const QStringList listed = domains();
    // Requests already on their way may still reach the server; no new one may follow.
    QTest::qWait(150);
    // Counted only after 150 ms, so requests already sent have landed; the later count must still
    // match it.
    const size_t asked = seen().size();
    QTest::qWait(300);
    EXPECT_EQ(seen().size(), asked);
    EXPECT_EQ(domains(), listed);
    EXPECT_EQ(text(u"Label5"_s), QString::number(listed.size()));
}

TEST_F(InternationalSearchTest, ANewSearchDropsWhatTheLastStillHadInFlight)
{
    // "搜 索" stays enabled during a domestic search, so another search can start meanwhile.
    server.get("/download/registar_list/1todayDel.txt",
               [this](const httplib::Request &, httplib::Response &response) {
                   // The registry file is held back up to 600 ms, so the domestic search is still
                   // waiting when the international one starts.
                   server.waitForStop(std::chrono::milliseconds(600));
                   response.set_content(gb2312(u"stale.cn\n"_s), "text/plain");
               });
    serveSite(1, [](int) -> QString { return resultCell(u"fresh"_s, u"com"_s, u"x"_s); });
    control(u"Option2_4"_s)->click();
    search();
    control(u"Option2_0"_s)->click();
    search();
    ASSERT_TRUE(waitUntilSearchable());
    QTest::qWait(900); // the dropped file would have arrived by now
    // Only the backorder name is listed, and the counters belong to the second search alone.
    EXPECT_EQ(domains(), QStringList({u"fresh.com"_s}));
    EXPECT_EQ(counters(), QStringList({u"1"_s, u"1"_s, u"1"_s}));
}

} // namespace
