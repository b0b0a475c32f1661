// The simulator's fault modes as a plain HTTP client meets them over loopback.
#include "faultplan.h"
#include "simserver.h"
#include "simtext.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QStringDecoder>

#include <chrono>
#include <future>

using namespace std::chrono;
using namespace Qt::StringLiterals;

namespace {

// Exercises the fault layer from outside. FaultRule text round-trips through parse and toSpec. The
// SimFaults fixture runs a server whose faults come from the config at start or from the
// /_sim/fault control endpoint. Body faults are checked by status and body size on the version
// file. Connection faults are checked by what the client meets: a delay, a read error, or a hang
// it must give up. Rules can be limited to a share of requests, a path prefix or names in the
// request, and stacked so that the first matching rule decides.
const std::string versionFile = "/quorvel/dediro.txt";

// SetUp starts a server with no faults. A test needing faults in its config calls startWith again,
// which replaces the server held in m_sim.
class SimFaults : public ::testing::Test
{
protected:
    void startWith(std::vector<FaultRule> faults = {})
    {
        SimConfig config;
        config.today = QDate(2011, 5, 20);
        config.faults = std::move(faults);
        m_sim = std::make_unique<SimServer>(config);
        ASSERT_TRUE(m_sim->start(0));
    }
    void SetUp() override { startWith(); }

    // httplib takes the timeout as whole seconds plus the remaining microseconds, so 300 ms
    // becomes 0 s and 300000 us.
    std::unique_ptr<httplib::Client> client(milliseconds readTimeout = seconds(5)) const
    {
        auto c = std::make_unique<httplib::Client>(m_sim->bindAddress(), m_sim->port());
        c->set_read_timeout(duration_cast<seconds>(readTimeout).count(),
                            duration_cast<microseconds>(readTimeout % seconds(1)).count());
        return c;
    }
    httplib::Result get(const std::string &target) const { return client()->Get(target); }
    // An ASSERT inside this void helper ends only the helper, not the calling test.
    void control(const std::string &target) const
    {
        auto result = get(target);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }

    std::unique_ptr<SimServer> m_sim;
};

// On a parse failure the test is marked failed and a default FaultRule is returned so the caller
// can go on.
FaultRule rule(const std::string &text)
{
    std::string error;
    auto parsed = FaultRule::parse(text, &error);
    EXPECT_TRUE(parsed) << text << ": " << error;
    return parsed.value_or(FaultRule{});
}

} // namespace

TEST(FaultRuleSyntax, ParsesAndWritesBack)
{
    struct Case
    {
        const char *text;
        const char *written; // nullptr: rejected
    };
    // Parsing normalises the rule. Defaults are written out (huge gains bytes=41943040, which is
    // 40 << 20), K expands to 2048, and share=1 is dropped while share=0 is kept.
    const Case cases[] = {
        {"slow", "slow"},
        {"slow,ms=250", "slow,ms=250"},
        {"hang,names=abc.cn;中国.cn", "hang,names=abc.cn;中国.cn"},
        {"empty,share=0.25,path=/download/", "empty,share=0.25,path=/download/"},
        {"huge", "huge,bytes=41943040"},
        {"huge,bytes=2K", "huge,bytes=2048"},
        {"reset,share=1", "reset"},
        {"twobytes,share=0", "twobytes,share=0"},
        {"sleep", nullptr},
        {"Slow", nullptr},
        {"", nullptr},
        {"slow,share=1.5", nullptr},
        {"slow,share=", nullptr},
        {"slow,ms=-3", nullptr},
        {"slow,ms=1s", nullptr},
        {"huge,bytes=lots", nullptr},
        {"slow,fast", nullptr},
        {"slow,colour=red", nullptr},
    };
    for (const Case &c : cases) {
        std::string error;
        const auto parsed = FaultRule::parse(c.text, &error);
        if (!c.written) {
            EXPECT_FALSE(parsed) << c.text;
            // A rejected rule must also say why.
            EXPECT_FALSE(error.empty()) << c.text;
        } else {
            ASSERT_TRUE(parsed) << c.text << ": " << error;
            EXPECT_EQ(parsed->toSpec(), c.written);
        }
    }
}

TEST_F(SimFaults, BodyFaultsGiveTheirStatusAndSize)
{
    struct Case
    {
        const char *text;
        int status;
        std::size_t size;
    };
    const Case cases[] = {
        {"empty", 200, 0},
        {"twobytes", 200, 2},
        {"notfound", 404, SimText::notFoundPage().size()},
        {"huge,bytes=3M", 200, 3u << 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Without add=1 each control request replaces the earlier rule, so the cases do not stack.
        control("/_sim/fault?rule=" + std::string(c.text));
        auto result = get(versionFile);
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body.size(), c.size);
    }
    // The notfound body shares the 400 to 600 byte range of the unknown-path pages.
    EXPECT_GE(SimText::notFoundPage().size(), 400u);
    EXPECT_LE(SimText::notFoundPage().size(), 600u);
}

TEST_F(SimFaults, GarbledBodyDecodesInNoCharsetOfTheProgram)
{
    control("/_sim/fault?mode=garbled");
    auto result = get(versionFile);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const QByteArray body = QByteArray::fromStdString(result->body);
    // Each decoder must both produce text and flag an error, so none of these charsets reads the
    // body cleanly.
    for (const char *charset : {"GB18030", "GB2312", "GBK", "UTF-8"}) {
        QStringDecoder decoder(charset);
        ASSERT_TRUE(decoder.isValid()) << charset;
        const QString text = decoder.decode(body);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_TRUE(decoder.hasError()) << charset;
    }
}

TEST_F(SimFaults, HugeBodyIsStreamedToItsFullLength)
{
    control("/_sim/fault?mode=huge");
    std::size_t received = 0;
    std::string length;
    // Content-Length is taken from the headers, and the body is counted chunk by chunk instead of
    // being held whole. mode=huge with no bytes uses the 40 << 20 default.
    auto result = client()->Get(
        versionFile,
        [&](const httplib::Response &response) {
            length = response.get_header_value("Content-Length");
            return true;
        },
        [&](const char *, std::size_t size) {
            received += size;
            return true;
        });
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(length, std::to_string(40u << 20));
    EXPECT_EQ(received, 40u << 20);
}

TEST_F(SimFaults, SlowAnswersInFullAfterTheDelay)
{
    // The plain body is fetched before the fault is set. The 1500 ms upper bound separates a delay
    // from a hang.
    const std::string normal = get(versionFile)->body;
    control("/_sim/fault?mode=slow&ms=300");
    const auto start = steady_clock::now();
    auto result = get(versionFile);
    const auto took = steady_clock::now() - start;
    ASSERT_TRUE(result);
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(1500));
    EXPECT_EQ(result->body, normal);
}

TEST_F(SimFaults, ResetDropsTheConnectionWithoutAByte)
{
    control("/_sim/fault?mode=reset");
    // reset fails every request with a read error, not only the first one.
    for (int i = 0; i < 3; ++i) {
        auto result = get(versionFile);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error(), httplib::Error::Read);
    }
    // The server is unharmed by it.
    control("/_sim/fault?clear=1");
    auto result = get(versionFile);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST_F(SimFaults, HangIsGivenUpByTheClientAndHoldsUpNeitherOthersNorStop)
{
    control("/_sim/fault?mode=hang&names=abcd.cn");

    auto start = steady_clock::now();
    // A 300 ms read timeout must end the request well within 1500 ms. The name inside the encoded
    // site: query must still match the rule.
    auto result = client(milliseconds(300))->Get("/s?wd=site%3Aabcd.cn");
    EXPECT_FALSE(result);
    EXPECT_LT(steady_clock::now() - start, milliseconds(1500));

    // Held connections leave workers for the program's other requests.
    std::vector<std::future<httplib::Result>> held;
    // Four connections held by the hang, each with a 30 s timeout so they can only end early
    // through stop.
    for (int i = 0; i < 4; ++i)
        held.push_back(std::async(std::launch::async,
                                  [this] { return client(seconds(30))->Get("/s?wd=abcd.cn"); }));
    const auto burst = steady_clock::now();
    std::vector<std::future<int>> others;
    // Ten parallel list downloads while four connections are held. Each must get a full body of
    // over 10000 bytes.
    for (int i = 0; i < 10; ++i)
        others.push_back(std::async(std::launch::async, [this] {
            auto r = get("/download/registar_list/1todayDel.txt");
            return r ? static_cast<int>(r->body.size()) : -1;
        }));
    for (auto &other : others)
        EXPECT_GT(other.get(), 10000);
    // Well under the 1 s a lost SYN costs when the listen backlog overflows.
    EXPECT_LT(steady_clock::now() - burst, milliseconds(800));
    // The held requests must still be waiting, which shows the hang stayed in effect.
    for (auto &h : held)
        EXPECT_EQ(h.wait_for(milliseconds(0)), std::future_status::timeout);

    // Nor does a client that would keep its connection open.
    auto idle = client();
    idle->set_keep_alive(true);
    ASSERT_TRUE(idle->Get(versionFile));

    start = steady_clock::now();
    // stop must return within 1 s despite held and kept-alive connections, and the held requests
    // must then end without a result.
    m_sim->stop();
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    for (auto &h : held) {
        ASSERT_EQ(h.wait_for(seconds(2)), std::future_status::ready);
        EXPECT_FALSE(h.get());
    }
}

TEST_F(SimFaults, ShareFaultsAboutThatShareAndTheSameRequestsEachRun)
{
    auto faulted = [this] {
        std::vector<bool> hits;
        for (int i = 0; i < 200; ++i) {
            // Fifty distinct targets, each asked four times. This lets a second server's hits be
            // compared element by element with the first run's.
            auto result = get(versionFile + "?n=" + std::to_string(i % 50));
            EXPECT_TRUE(result);
            hits.push_back(result && result->body.empty());
        }
        return hits;
    };
    control("/_sim/fault?mode=empty&share=0.5");
    const std::vector<bool> first = faulted();
    const auto count = std::count(first.begin(), first.end(), true);
    // About half of the 200 requests, within 70 to 130.
    EXPECT_GT(count, 70);
    EXPECT_LT(count, 130);

    // A new server with the same seed faults the same requests.
    startWith({rule("empty,share=0.5")});
    EXPECT_EQ(faulted(), first);
}

TEST_F(SimFaults, NamesFaultOnlyRequestsThatMentionThem)
{
    startWith({rule("empty,names=abcd.cn;中国人.cn")});
    struct Case
    {
        const char *target;
        bool faulted;
    };
    // A name matches in a query value, a form field, a URL host or a path segment, and in UTF-8 or
    // GB2312 percent-encoding. Names that merely differ, such as abce.cn or abcd.com, do not
    // match.
    const Case cases[] = {
        {"/s?wd=site%3Aabcd.cn", true},
        {"/cgi-bin/check.cgi?area_domain=abcd.cn", true},
        {"/data/?cli=10&url=www.abcd.cn", true},
        {"/abcd.cn/", true},
        {"/s?wd=site%3Aabce.cn", false},
        {"/s?wd=abcd.com", false},
        {"/s?wd=%E4%B8%AD%E5%9B%BD%E4%BA%BA.cn", true}, // UTF-8
        {"/s?wd=%D6%D0%B9%FA%C8%CB.cn", true}, // GB2312
        {"/s?wd=%D6%D0%B9%FA.cn", false},
        {"/download/registar_list/1todayDel.txt", false},
    };
    for (const Case &c : cases) {
        auto result = get(c.target);
        ASSERT_TRUE(result) << c.target;
        EXPECT_EQ(result->body.empty(), c.faulted) << c.target;
    }
}

TEST_F(SimFaults, ControlEndpointSwitchesAndStacksFaults)
{
    auto bodySize = [this](const std::string &target) {
        auto result = get(target);
        return result ? static_cast<long>(result->body.size()) : -1L;
    };
    const long normal = bodySize(versionFile);
    ASSERT_GT(normal, 2);

    control("/_sim/fault?mode=twobytes");
    EXPECT_EQ(bodySize(versionFile), 2);
    // Replacing twobytes with a rule limited to /download/ leaves the version file whole and
    // empties the list file.
    control("/_sim/fault?mode=empty&path=/download/");
    EXPECT_EQ(bodySize(versionFile), normal);
    EXPECT_EQ(bodySize("/download/registar_list/1todayDel.txt"), 0);

    // The first matching fault decides.
    control("/_sim/fault?rule=twobytes,names=dediro.txt&add=1");
    control("/_sim/fault?rule=empty&add=1");
    EXPECT_EQ(bodySize(versionFile), 2);
    EXPECT_EQ(bodySize("/download/registar_list/1todayDel.txt"), 0);
    EXPECT_EQ(bodySize("/quorvel/dediro.html"), 0);
    EXPECT_EQ(m_sim->faults().rules().size(), 3u);

    // An unknown mode is answered with 400 and leaves the three rules in place.
    auto bad = get("/_sim/fault?mode=explode");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(m_sim->faults().rules().size(), 3u);

    // Control requests are never faulted themselves.
    control("/_sim/fault?mode=reset");
    // clear=1 drops every rule, including the reset set just before.
    control("/_sim/fault?clear=1");
    EXPECT_EQ(bodySize(versionFile), normal);
}
