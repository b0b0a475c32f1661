#include "form/chartcaptures.h"
#include "query/waybackarchive.h"
#include "simulatedservices.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Rows selected one after another while the archive is slow: one question at a time, the rows
// passed over never asked, and the row still selected answered.
TEST(ChartCaptures, OnlyTheNewestSelectionWaitsBehindTheQuestionAsked)
{
    SimulatedServices services{{u"wayback"_s}};
    std::atomic<int> requests{0};
    services.sim().setRequestObserver([&](const std::string &path) {
        if (path.find("/cdx/search/cdx") != std::string::npos)
            ++requests;
    });
    ASSERT_TRUE(services.start());
    services.sim().faults().set({*FaultRule::parse("slow,ms=300")});

    WaybackArchive archive;
    WaybackArchive *current = &archive;
    ChartCaptures captures([&] { return current; });
    QStringList answered;
    for (const QString &domain : {u"a.com"_s, u"b.com"_s, u"c.com"_s, u"d.com"_s}) {
        captures.fetch(domain, [&answered, domain](const RowHistory &history) {
            EXPECT_NE(history.captures, RowHistory::Captures::Failed)
                << history.problem.toStdString();
            answered.append(domain);
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 2; }, 10000));
    EXPECT_EQ(answered, (QStringList{u"a.com"_s, u"d.com"_s}));
    EXPECT_EQ(requests, 2);

    // An answer that is at hand comes at once, and a client replaced mid-question leaves
    // nothing stuck: the next question goes to the new one.
    captures.fetch(u"a.com"_s, [&](const RowHistory &) { answered.append(u"again"_s); });
    EXPECT_EQ(answered.last(), u"again"_s);
    captures.fetch(u"e.com"_s, [&](const RowHistory &) { answered.append(u"lost"_s); });
    WaybackArchive replacement;
    current = &replacement;
    captures.restart();
    captures.fetch(u"f.com"_s, [&](const RowHistory &) { answered.append(u"f.com"_s); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.last() == u"f.com"_s; }, 10000));
    EXPECT_FALSE(answered.contains(u"lost"_s));
}

} // namespace
