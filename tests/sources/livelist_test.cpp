// The list sources end to end over loopback against the in-process simulator: the live lists
// fill the table with the simulated day's names, and every failure is told, never listed as an
// empty day.
#include "currentlists.h"
#include "droplist.h"
#include "simserver.h"

#include "fetch/servicetable.h"
#include "form/mainform.h"
#include "platform/recorders.h"
#include "sources/deletionfile.h"
#include "sources/guoji.h"
#include "sources/livelist.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2011, 8, 19);

class LiveListTest : public ::testing::Test
{
protected:
    LiveListTest()
    {
        SimConfig config;
        config.today = Today;
        sim = std::make_unique<SimServer>(config);
        EXPECT_TRUE(sim->start(0));
        ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(sim->port()));
    }
    ~LiveListTest() override
    {
        ServiceTable::reset();
        sim->stop();
    }

    QString text(const QString &name) { return form.control(name)->text(); }
    QString status() { return text(SearchPanel::StatusControl); }
    QStringList counters() { return {text(u"Label3"_s), text(u"Label4"_s), text(u"Label5"_s)}; }
    QStringList domains()
    {
        QStringList names;
        for (int row = 1; row <= form.table().RowCount(ResultView::Main); ++row)
            names.append(form.table().Cell(ResultView::Main, row, ResultColumn::Domain));
        return names;
    }
    // Searches with a live list and waits for it to end.
    void searchWith(LiveList &list)
    {
        QSignalSpy finished(&list, &LiveList::finished);
        form.control(u"command1"_s)->click();
        ASSERT_TRUE(finished.wait(15000));
    }
    void fault(const std::string &rule)
    {
        FaultRule parsed = *FaultRule::parse(rule);
        sim->faults().set({parsed});
    }

    std::unique_ptr<SimServer> sim;
    RecordingMessageBoxes boxes;
    MainForm form{boxes, [] { return Today; }};
};

TEST_F(LiveListTest, RegistryCurrentFileFillsTheTable)
{
    ASSERT_EQ(form.search().listProvider(ListGroup::Domestic), ListProvider::Cnnic); // default
    form.control(u"Option2_4"_s)->click();
    EXPECT_EQ(form.control(u"Combo1"_s)->items(),
              QStringList({u"今天删除"_s, u"明天删除"_s, u"后天删除"_s}));
    form.control(u"Combo1"_s)->setText(u"明天删除"_s);
    form.control(u"Option1_1"_s)->click(); // 5位
    searchWith(form.search().cnnicList());

    QStringList expected;
    for (QString line : sim->data().deletionLines(Today.addDays(1))) {
        line.remove(u'[').remove(u']');
        const QStringList parts = line.split(u'.');
        if (parts.size() == 2 && parts[1] == u"cn"_s && DeletionFile::characterCount(parts[0]) == 5)
            expected.append(line);
    }
    ASSERT_GT(expected.size(), 20);
    EXPECT_EQ(domains(), expected);
    EXPECT_EQ(counters(), QStringList({u"1"_s, u"1"_s, QString::number(expected.size())}));
    EXPECT_EQ(status(), QString());
}

TEST_F(LiveListTest, DropListsGiveTheDaysComNames)
{
    const QDate day = Today.addDays(2);
    QStringList expected;
    for (const DropName &name : *sim->data().dropNames(day)) {
        if (name.ext == u"com"_s && name.part.size() == 6)
            expected.append(name.domain());
    }
    ASSERT_GT(expected.size(), 20);
    for (const QString &key : {ListProvider::Pool, ListProvider::Dynadot}) {
        ASSERT_TRUE(form.search().setListProvider(ListGroup::International, key));
        form.control(u"Option2_0"_s)->click();
        form.control(u"Combo1"_s)->setText(u"2011-8-21"_s);
        form.control(u"Option1_2"_s)->click(); // 6位
        searchWith(key == ListProvider::Pool ? form.search().poolList()
                                             : form.search().dynadotList());
        QStringList listed = domains();
        listed.sort();
        QStringList wanted = expected;
        wanted.sort();
        EXPECT_EQ(listed, wanted) << qPrintable(key);
        EXPECT_EQ(status(), QString()) << qPrintable(key);
    }
}

// A drop list holds only the days to come: a past day (the window's default) lists nothing, and
// the status says which days the list does hold instead of ending as an empty day.
TEST_F(LiveListTest, APastDayOnADropListSaysWhichDaysItHolds)
{
    for (const QString &key : {ListProvider::Pool, ListProvider::Dynadot}) {
        ASSERT_TRUE(form.search().setListProvider(ListGroup::International, key));
        form.control(u"Option2_0"_s)->click();
        form.control(u"Combo1"_s)->setText(u"2011-8-18"_s);
        searchWith(key == ListProvider::Pool ? form.search().poolList()
                                             : form.search().dynadotList());
        EXPECT_EQ(domains(), QStringList()) << qPrintable(key);
        EXPECT_TRUE(status().startsWith(u"列表中没有 2011-8-18 删除的域名（列表日期：2011-8-19 至"_s))
            << qPrintable(key) << " " << qPrintable(status());
    }
}

TEST_F(LiveListTest, AListThatDidNotComeIsToldWithItsCause)
{
    struct Case
    {
        QString provider;
        int suffix;
        std::string rule;
        QString said;
    };
    const Case cases[] = {
        {ListProvider::Cnnic, 4, "notfound,path=/NMediaFile", u"列表获取失败：HTTP 404"_s},
        {ListProvider::Cnnic, 4, "empty", u"列表获取失败：回答为空"_s},
        {ListProvider::Cnnic, 4, "garbled", u"列表获取失败：服务拒绝查询"_s}, // a web page
        {ListProvider::Cnnic, 4, "reset", u"列表获取失败：连接失败"_s},
        {ListProvider::Pool, 0, "notfound", u"列表获取失败：HTTP 404"_s},
        {ListProvider::Pool, 0, "garbled", u"列表获取失败：服务拒绝查询"_s}, // a web page
        {ListProvider::Pool, 0, "twobytes", u"列表获取失败：回答为空"_s},
        {ListProvider::Dynadot, 0, "notfound", u"列表获取失败：HTTP 404"_s},
        {ListProvider::Dynadot, 0, "huge,bytes=40M", u"列表获取失败：回答过大"_s},
    };
    for (const Case &c : cases) {
        const ListGroup group = c.suffix >= 4 ? ListGroup::Domestic : ListGroup::International;
        ASSERT_TRUE(form.search().setListProvider(group, c.provider));
        form.control(u"Option2"_s, c.suffix)->click();
        fault(c.rule);
        searchWith(*dynamic_cast<LiveList *>(&form.search().providerFor(c.suffix)));
        EXPECT_EQ(status(), c.said) << c.rule;
        EXPECT_TRUE(domains().isEmpty()) << c.rule;
        EXPECT_EQ(counters(), QStringList({u"0"_s, u"0"_s, u"0"_s})) << c.rule;
    }
}

TEST_F(LiveListTest, FailedBackorderPagesAreCountedAndGoodPagesListed)
{
    form.search().setListProvider(ListGroup::International, ListProvider::Classic);
    form.control(u"Option2_0"_s)->click();
    form.control(u"Combo1"_s)->setText(u"2011-8-19"_s);
    const auto waitForSearch = [this] {
        return QTest::qWaitFor(
            [this] {
                return form.control(u"command1"_s)->isEnabled() && !form.guoji().isSearching();
            },
            30000);
    };

    // Without a fault: every page, and which names each page holds.
    form.control(u"command1"_s)->click();
    ASSERT_TRUE(waitForSearch());
    const QStringList all = domains();
    const qint64 pages = form.guoji().PageTotal;
    ASSERT_GT(pages, 10);
    // On this day the count asks for no page past the last one, so every failed page shows.
    ASSERT_EQ(pages, (all.size() + 89) / 90);
    ASSERT_EQ(status(), QString());

    // A share of the pages fails; the summary (the first request of its target) is spared by
    // the seed, which the first assertion checks.
    fault("empty,share=0.3,path=/backorder/");
    form.control(u"command1"_s)->click();
    ASSERT_TRUE(waitForSearch());
    ASSERT_EQ(form.guoji().PageTotal, pages) << qPrintable(status());
    const QStringList kept = domains();
    const QSet<QString> listed(kept.cbegin(), kept.cend());
    // The site lists 90 names a page in its own order (shortest first, then alphabetical); the
    // table holds them in arrival order. A page whose names are all missing failed.
    qint64 missingPages = 0;
    QStringList inSiteOrder = all;
    std::stable_sort(inSiteOrder.begin(), inSiteOrder.end(),
                     [](const QString &a, const QString &b) {
                         const QString pa = a.section(u'.', 0, 0), pb = b.section(u'.', 0, 0);
                         return pa.size() != pb.size() ? pa.size() < pb.size() : pa < pb;
                     });
    for (qsizetype first = 0; first < inSiteOrder.size(); first += 90) {
        const QStringList page = inSiteOrder.mid(first, 90);
        const qsizetype present = std::count_if(
            page.cbegin(), page.cend(), [&](const QString &name) { return listed.contains(name); });
        EXPECT_TRUE(present == 0 || present == page.size()) << "page from " << first;
        missingPages += present == 0;
    }
    ASSERT_GT(missingPages, 0);
    ASSERT_LT(missingPages, pages);
    EXPECT_EQ(status(), u"失败 %1 段"_s.arg(missingPages));
    EXPECT_EQ(form.guoji().failedPages(), missingPages);
}

} // namespace
