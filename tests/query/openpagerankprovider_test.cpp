// OpenPageRank: its answers read name by name, and the provider end to end against the
// simulator's API over loopback.
#include "query/openpagerankprovider.h"

#include "domainmeasures.h"
#include "simulatedservices.h"

#include "fetch/servicetable.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t Seed = 2011;

QStringList shown(const QList<Outcome<QString>> &outcomes)
{
    QStringList list;
    for (const Outcome<QString> &outcome : outcomes)
        list.append(outcome.isAnswer() ? outcome.value() : u"!"_s + outcome.failure().text());
    return list;
}

QStringList texts(const MeasureProvider::Values &values)
{
    QStringList list;
    for (const MeasureValue &value : values)
        list.append(value.failed ? u"!"_s + value.reason : value.text);
    return list;
}

TEST(OpenPageRankAnswer, ValuesMatchedByDomainNotByPosition)
{
    const QStringList names = {u"a.com"_s, u"b.com"_s, u"c.com"_s, u"d.com"_s};
    const struct
    {
        const char *json;
        QStringList expected;
    } cases[] = {
        // Out of order, a name echoed in another form, a rank sent as a string, a missing name.
        {R"({"status_code":200,"response":[
             {"status_code":200,"page_rank_integer":3,"rank":"9","domain":"c.com"},
             {"status_code":404,"error":"Domain not found","page_rank_integer":0,"rank":null,
              "domain":"B.com"},
             {"status_code":200,"page_rank_integer":"5","rank":"2","domain":"www.a.com"}]})",
         {u"5"_s, u"X"_s, u"3"_s, u"!无法解析的回答"_s}},
        // Rank 0 is a rank; entries out of shape fail alone.
        {R"({"status_code":200,"response":[
             {"status_code":200,"page_rank_integer":0,"domain":"a.com"},
             {"status_code":200,"page_rank_integer":11,"domain":"b.com"},
             {"status_code":500,"error":"Internal","domain":"c.com"},
             {"status_code":200,"domain":"d.com"}]})",
         {u"0"_s, u"!无法解析的回答"_s, u"!HTTP 500"_s, u"!无法解析的回答"_s}},
        // A refused key fails every name as a missing key; other refusals as a refusal.
        {R"({"status":false,"error":"Invalid API key "})", QStringList(4, u"!未配置服务"_s)},
        {R"({"status":false,"error":"Quota exceeded"})", QStringList(4, u"!服务拒绝查询"_s)},
        {R"({"status_code":200})", QStringList(4, u"!无法解析的回答"_s)},
        {"<html>Bad Gateway</html>", QStringList(4, u"!无法解析的回答"_s)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(OpenPageRankProvider::readAnswer(c.json, names)), c.expected) << c.json;
}

TEST(OpenPageRankAnswer, NamesAskedWithoutSchemeOrWww)
{
    EXPECT_EQ(OpenPageRankProvider::nameForm(u" http://WWW.Abc.com/ "_s), u"abc.com"_s);
    EXPECT_EQ(OpenPageRankProvider::requestUrl({u"a.com"_s, u"b.cn"_s}).toEncoded(),
              "https://openpagerank.com/api/v1.0/getPageRank?domains%5B%5D=a.com"
              "&domains%5B%5D=b.cn");
}

class OpenPageRankProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimConfig config;
        config.seed = Seed;
        m_services = std::make_unique<SimulatedServices>(QStringList{u"openpagerank"_s}, config);
        ASSERT_TRUE(m_services->start());
        m_sim = &m_services->sim();
    }
    void TearDown() override { m_services.reset(); }

    std::unique_ptr<SimulatedServices> m_services;
    SimServer *m_sim = nullptr;
};

TEST_F(OpenPageRankProviderTest, ManyNamesSplitIntoRequestsOfAHundred)
{
    // The simulator refuses more than 100 names a request, so a single request would fail all.
    QStringList names;
    QStringList expected;
    bool unknown = false;
    for (int i = 0; i < 250; ++i) {
        names.append(i % 7 == 0 ? u"www.site%1.com"_s.arg(i) : u"site%1.com"_s.arg(i));
        const int rank = DomainMeasures::of(Seed, names.last()).pageRank;
        expected.append(rank < 0 ? u"X"_s : QString::number(rank));
        unknown = unknown || rank < 0;
    }
    // The same name twice, in two forms, is asked once and answered in both rows.
    names.append(u"SITE3.com"_s);
    expected.append(expected.at(3));
    EXPECT_TRUE(unknown);

    OpenPageRankProvider provider(u"key"_s);
    EXPECT_EQ(provider.batchSize(), 100);
    EXPECT_EQ(provider.columnHeader(), u"OPR值"_s);
    EXPECT_EQ(texts(measureNow(provider, names)), expected);
}

TEST_F(OpenPageRankProviderTest, KeyAndServiceFailuresFailEveryName)
{
    const QStringList names = {u"baidu.com"_s, u"qq.com"_s};
    OpenPageRankProvider bad(u"bad"_s);
    EXPECT_EQ(texts(measureNow(bad, names)), QStringList(2, u"!未配置服务"_s));

    OpenPageRankProvider none(u"  "_s);
    EXPECT_FALSE(none.isConfigured());
    EXPECT_FALSE(none.why().isEmpty());
    EXPECT_EQ(texts(measureNow(none, names)), QStringList(2, u"!未配置服务"_s));

    OpenPageRankProvider good(u"key"_s);
    for (const auto &[rule, reason] :
         {std::pair{"notfound", u"!HTTP 404"_s}, std::pair{"garbled", u"!无法解析的回答"_s},
          std::pair{"reset", u"!连接失败"_s}}) {
        m_sim->faults().set({*FaultRule::parse(rule)});
        EXPECT_EQ(texts(measureNow(good, names)), QStringList(2, reason)) << rule;
    }
}

} // namespace
