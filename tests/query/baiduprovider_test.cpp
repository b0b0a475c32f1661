// The Baidu columns end to end: real requests over loopback to the in-process simulator,
// routed there by an override of the "baidu" service.
#include "query/baiduprovider.h"

#include "baidusearch.h"
#include "baidutoday.h"
#include "domainmeasures.h"
#include "simulatedservices.h"

#include "fetch/servicetable.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Seed is shared by the simulator's config, DomainMeasures::of and BaiduSearch, so the values a
// test predicts are the ones the simulator serves for the same name.
constexpr std::uint64_t Seed = 2011;

// Failed values become "失败:" plus their reason, so a failure can never equal an expected count or
// word, and a mismatch shows its cause.
QStringList texts(const MeasureProvider::Values &values)
{
    QStringList list;
    for (const MeasureValue &value : values)
        list.append(value.failed ? u"失败:"_s + value.reason : value.text);
    return list;
}

class BaiduProviderTest : public ::testing::Test
{
protected:
    // Paced only where a test is about pacing.
    void SetUp() override
    {
        // Only the "baidu" service is simulated; ASSERT_TRUE ends the test in setup if its server
        // cannot start.
        SimConfig config;
        config.seed = Seed;
        m_services = std::make_unique<SimulatedServices>(QStringList{u"baidu"_s}, config);
        ASSERT_TRUE(m_services->start());
        // m_sim does not own the server; it points into m_services and is valid only until
        // TearDown resets it.
        m_sim = &m_services->sim();
    }
    void TearDown() override { m_services.reset(); }

    std::unique_ptr<SimulatedServices> m_services;
    SimServer *m_sim = nullptr;
};

TEST_F(BaiduProviderTest, RequestsGoToTheOverriddenHostWithTheQueryOfEachColumn)
{
    const QUrl url = BaiduProvider::requestUrl(BaiduProvider::Kind::Index, u"abc.com"_s);
    EXPECT_EQ(url.toEncoded(), "https://www.baidu.com/s?wd=site%3Aabc.com&rn=10&ie=utf-8");
    // The override changes only the scheme, host and port; the path and query reach the simulator
    // exactly as built above.
    EXPECT_EQ(ServiceTable::routedUrl(Service::Baidu, url).toEncoded(),
              "http://127.0.0.1:" + QByteArray::number(m_sim->port())
                  + "/s?wd=site%3Aabc.com&rn=10&ie=utf-8");
    EXPECT_EQ(BaiduProvider::requestUrl(BaiduProvider::Kind::Links, u"abc.com"_s).toEncoded(),
              "https://www.baidu.com/s?wd=domain%3Aabc.com&rn=10&ie=utf-8");
    EXPECT_EQ(BaiduProvider::requestUrl(BaiduProvider::Kind::RelatedWord, u"www.abc.com.cn"_s)
                  .toEncoded(),
              "https://www.baidu.com/s?wd=abc&rn=10&ie=utf-8");
}

TEST_F(BaiduProviderTest, CountsFillEveryRowWithWhatThePageShows)
{
    QStringList names;
    // Sixty seeded names are enough to include both zero counts and counts of 100000 or more.
    for (int i = 0; i < 60; ++i)
        names.append(u"shop%1.com"_s.arg(i));
    for (const BaiduProvider::Kind kind :
         {BaiduProvider::Kind::Index, BaiduProvider::Kind::Links}) {
        BaiduProvider provider(kind);
        QStringList expected;
        bool big = false, none = false;
        for (const QString &name : names) {
            const DomainMeasures m = DomainMeasures::of(Seed, name);
            const qint64 count = kind == BaiduProvider::Kind::Index ? m.baiduIndex : m.baiduLinks;
            // A positive count is expected in the form BaiduToday::shownCount gives it, and a zero
            // count as "X".
            expected.append(count > 0 ? QString::number(BaiduToday::shownCount(count)) : u"X"_s);
            big = big || count >= 100000;
            none = none || count == 0;
        }
        // The names reach the 万 forms and the pages without results.
        EXPECT_TRUE(none);
        // Only the index counts are required to reach 100000; the link counts are checked only for
        // zeros.
        if (kind == BaiduProvider::Kind::Index) {
            EXPECT_TRUE(big);
        }
        // The comparison is position by position, so each value must come back in the order of its
        // name.
        EXPECT_EQ(texts(measureNow(provider, names)), expected);
    }
}

TEST_F(BaiduProviderTest, RelatedWordIsTheFirstSuggestionOfTwoToFiveCharacters)
{
    // A BaiduSearch with the same seed gives the suggestion the simulator will offer for each
    // label.
    const BaiduSearch classic(Seed);
    QStringList names;
    QStringList expected;
    bool word = false, longPhrase = false;
    for (int i = 0; i < 40; ++i) {
        const QString label = u"ming%1"_s.arg(i);
        names.append(u"www."_s + label + u".cn"_s);
        const QString suggestion = classic.suggestionFor(label);
        // Only suggestions of 2 to 5 characters fit; a 1-character or 6-character suggestion is
        // expected as "无".
        const bool fits = suggestion.size() >= 2 && suggestion.size() < 6;
        expected.append(fits ? suggestion : u"无"_s);
        word = word || fits;
        longPhrase = longPhrase || suggestion.size() >= 6;
    }
    // Both outcomes must occur among the 40 labels, or the comparison below would test only one of
    // them.
    EXPECT_TRUE(word && longPhrase);
    BaiduProvider provider(BaiduProvider::Kind::RelatedWord);
    EXPECT_EQ(texts(measureNow(provider, names)), expected);
}

TEST_F(BaiduProviderTest, FaultsAreFailuresWithTheirCause)
{
    const struct
    {
        const char *rule;
        QString reason;
    } cases[] = {
        {"notfound", u"HTTP 404"_s},       {"garbled", u"无法解析的回答"_s},
        {"twobytes", u"无法解析的回答"_s}, {"empty", u"回答为空"_s},
        {"huge,bytes=3M", u"回答过大"_s},  {"reset", u"连接失败"_s},
    };
    for (const auto &c : cases) {
        // set replaces the rule list, so each case runs with its own fault alone.
        m_sim->faults().set({*FaultRule::parse(c.rule)});
        for (const BaiduProvider::Kind kind :
             {BaiduProvider::Kind::Index, BaiduProvider::Kind::RelatedWord}) {
            BaiduProvider provider(kind);
            const MeasureProvider::Values values
                = measureNow(provider, {u"baidu.com"_s, u"qq.com"_s});
            for (const MeasureValue &value : values) {
                EXPECT_TRUE(value.failed) << c.rule;
                EXPECT_EQ(value.reason, c.reason) << c.rule;
            }
        }
    }
}

TEST_F(BaiduProviderTest, BotCheckFailsWaitingNamesAndPausesBaidu)
{
    // Pacing is switched on globally, so the test switches it off again at the end.
    Pacer::setPacingEnabled(true);
    // The pacer is looked up by the Baidu key, so the index and word providers below share it and
    // its pause.
    Pacer &pacer = Pacer::forKey(BaiduProvider::pacerKey());
    m_sim->faults().set({*FaultRule::parse("botcheck")});
    BaiduProvider index(BaiduProvider::Kind::Index);
    BaiduProvider word(BaiduProvider::Kind::RelatedWord);
    EXPECT_EQ(pacer.limits(), BaiduProvider::defaultLimits());

    // One request runs at a time: the others wait in the pacer when the bot check comes.
    std::optional<MeasureProvider::Values> words;
    // This measure only starts; the result lands in words once measureNow below has run the event
    // loop.
    word.measure({u"a.cn"_s, u"b.cn"_s}, [&](MeasureProvider::Values got) { words = got; });
    const MeasureProvider::Values counts
        = measureNow(index, {u"baidu.com"_s, u"qq.com"_s, u"abc.cn"_s});
    ASSERT_TRUE(words.has_value());
    // Every name fails with the bot-check reason, both the one that was asked and the ones still
    // waiting in the pacer.
    for (const MeasureValue &value : counts + *words) {
        EXPECT_TRUE(value.failed);
        EXPECT_EQ(value.reason, u"百度安全验证"_s);
    }
    EXPECT_TRUE(pacer.isPaused());

    // During the pause nothing is asked: names fail at once, even with the fault gone.
    m_sim->faults().clear();
    std::optional<MeasureProvider::Values> later;
    // No event loop runs between this call and the check below, so while the pacer is paused the
    // callback must already have been called before measure returns.
    index.measure({u"baidu.com"_s}, [&](MeasureProvider::Values got) { later = got; });
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->value(0).reason, u"百度安全验证"_s);
    Pacer::setPacingEnabled(false);
}

} // namespace
