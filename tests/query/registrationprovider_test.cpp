// The 域名注册 column end to end: the provider over loopback against the simulator's RDAP
// servers and WHOIS listener, with the simulator's faults.
#include "fetch/pacer.h"
#include "fetch/servicetable.h"
#include "platform/httprequest.h"
#include "query/registrationprovider.h"
#include "simregistration.h"
#include "simulatedservices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Stage = SimRegistration::Stage;
// Serves both as the simulator's today (set in SetUp) and as the day SimRegistration::of is asked
// about, so the stage nameWhere picks is the stage the simulator reports during the test.
const QDate Today(2011, 8, 20);

// The kind of record nameWhere searches for; stage counts only when registered is true.
struct Wanted
{
    // No default, so each brace initializer must give it, as in {true} or {false}.
    bool registered;
    Stage stage = Stage::Active;
};

// The first name `stem`N.`suffix` the simulator's data give that record.
QString nameWhere(const QString &stem, const QString &suffix, Wanted wanted)
{
    // Tries stem0.suffix, stem1.suffix and so on, and returns the first match, so the same
    // arguments always pick the same name.
    for (int i = 0; i < 100000; ++i) {
        const QString name = stem + QString::number(i) + u'.' + suffix;
        const SimRegistration r = SimRegistration::of(2011, name, Today);
        // An unregistered record matches whatever its stage, so {false} needs no stage.
        if (r.registered == wanted.registered && (!r.registered || r.stage == wanted.stage))
            return name;
    }
    // Non-fatal: the test goes on with an empty name in its cell list and fails later on the
    // compared values.
    ADD_FAILURE() << "no such name";
    return {};
}

// Flattens values into one list of strings, with a failure shown as its reason after "失败:", e.g.
// reason 超时 gives "失败:超时", so one comparison checks answers and failures together.
QStringList cellTexts(const MeasureProvider::Values &values)
{
    QStringList texts;
    for (const MeasureValue &value : values)
        texts.append(value.failed ? u"失败:"_s + value.reason : value.text);
    return texts;
}

// Each test gets fresh simulated services and a fresh temporary folder for the provider's cache.
class RegistrationProviderTest : public ::testing::Test
{
protected:
    // Pacing is the pacer's own matter; here it would only add waiting.
    void SetUp() override
    {
        SimConfig config;
        config.today = Today;
        // Starts only the rdap and whois services, on the same date nameWhere uses.
        m_services = std::make_unique<SimulatedServices>(QStringList{u"rdap"_s, u"whois"_s},
                                                         config);
        ASSERT_TRUE(m_services->start());
        // Non-owning, and valid only while m_services lives, that is, until TearDown.
        m_sim = &m_services->sim();
        // Stops the test if the temporary cache folder could not be made.
        ASSERT_TRUE(m_cache.isValid());
    }
    // Dropping the services after each test also drops any faults that test added.
    void TearDown() override { m_services.reset(); }

    // Every provider made here shares the fixture's cache folder, so a later provider can see
    // files an earlier one kept; the 1000 ms timeout is what turns a hang fault into a timeout
    // cell quickly.
    std::unique_ptr<RegistrationProvider> provider()
    {
        auto p = std::make_unique<RegistrationProvider>();
        p->setCacheFolder(m_cache.path());
        p->setTimeoutMs(1000);
        return p;
    }

    // Calls measure from inside prepare's callback, so the batch never starts before preparation
    // ends, and collects the batch's values.
    QStringList measure(RegistrationProvider &provider, const QStringList &names)
    {
        std::optional<MeasureProvider::Values> values;
        QEventLoop loop;
        provider.prepare([&](std::optional<Failure> failure) {
            // Preparation must succeed here; the batch still runs if it does not.
            EXPECT_FALSE(failure);
            provider.measure(names, [&](MeasureProvider::Values got) {
                values = std::move(got);
                loop.quit();
            });
        });
        // If both callbacks already ran there is nothing to wait for; otherwise the loop ends on
        // the measure callback's quit or after 5 s.
        if (!values) {
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(values) << "no values within 5 s";
        // With no values the result is an empty list, so the caller's comparison fails as well.
        return values ? cellTexts(*values) : QStringList();
    }

    // Parses a text rule such as a mode followed by ",names=" or ",path=" and adds it to the
    // simulator's faults; the ASSERT leaves only this helper, not the test.
    void fault(const std::string &rule)
    {
        const auto parsed = FaultRule::parse(rule);
        ASSERT_TRUE(parsed) << rule;
        m_sim->faults().add(*parsed);
    }

    std::unique_ptr<SimulatedServices> m_services;
    SimServer *m_sim = nullptr;
    QTemporaryDir m_cache;
};

TEST_F(RegistrationProviderTest, AnswersAsTheRegistriesDataSay)
{
    struct Case
    {
        QString cell; // as it stands in the domain column
        QString value;
    };
    // Used twice, bare and wrapped in a URL with a path, so the URL stripping is checked against
    // one known record.
    const QString registered = nameWhere(u"reg"_s, u"com"_s, {true});
    const Case cases[] = {
        {registered, u"已被注册"_s},
        {u"http://www."_s + registered + u"/index.html"_s, u"已被注册"_s},
        {nameWhere(u"free"_s, u"com"_s, {false}), u"可注册"_s},
        {nameWhere(u"red"_s, u"net"_s, {true, Stage::Redemption}), u"赎回期"_s},
        // Written in EPP's words with a URL by this registry.
        {nameWhere(u"pd"_s, u"org"_s, {true, Stage::PendingDelete}), u"待删除"_s},
        {nameWhere(u"cc"_s, u"cc"_s, {false}), u"可注册"_s},
        {nameWhere(u"zhuce"_s, u"cn"_s, {true}), u"已被注册"_s},
        {u"WWW."_s + nameWhere(u"kong"_s, u"com.cn"_s, {false}), u"可注册"_s},
        {nameWhere(u"shuhui"_s, u"cn"_s, {true, Stage::Redemption}), u"赎回期"_s},
        {nameWhere(u"shanchu"_s, u"cn"_s, {true, Stage::PendingDelete}), u"待删除"_s},
        {u"not a name"_s, u"失败:域名无效"_s},
    };
    // Parallel lists so the whole table goes through one batch, one value per cell in order.
    QStringList cells, expected;
    for (const Case &c : cases) {
        cells.append(c.cell);
        expected.append(c.value);
    }
    auto p = provider();
    EXPECT_EQ(measure(*p, cells), expected);
    // Exactly one file is expected in the cache folder after the batch.
    EXPECT_TRUE(QDir(m_cache.path()).entryList(QDir::Files).size() == 1)
        << "the bootstrap file is kept in the cache folder";
}

TEST_F(RegistrationProviderTest, FailuresKeepTheirCauseAndSpareTheOtherNames)
{
    struct Case
    {
        std::string mode;
        QString name;
        QString value;
    };
    // One fault mode can read differently over RDAP and WHOIS: notfound is "HTTP 404" over RDAP
    // but unparsable over WHOIS, and only the RDAP rate limit carries "(429)".
    const Case cases[] = {
        {"notfound", nameWhere(u"nfpage"_s, u"com"_s, {false}), u"失败:HTTP 404"_s},
        {"ratelimit", nameWhere(u"tmany"_s, u"com"_s, {true}), u"失败:请求过快 (429)"_s},
        {"hang", nameWhere(u"hangs"_s, u"com"_s, {true}), u"失败:超时"_s},
        {"garbled", nameWhere(u"garble"_s, u"net"_s, {true}), u"失败:无法解析的回答"_s},
        {"reset", nameWhere(u"resets"_s, u"org"_s, {true}), u"失败:连接失败"_s},
        {"empty", nameWhere(u"empties"_s, u"com"_s, {true}), u"失败:回答为空"_s},
        {"ratelimit", nameWhere(u"whoisfast"_s, u"cn"_s, {false}), u"失败:请求过快"_s},
        {"hang", nameWhere(u"whoishang"_s, u"cn"_s, {false}), u"失败:超时"_s},
        {"garbled", nameWhere(u"whoisgarble"_s, u"cn"_s, {true}), u"失败:无法解析的回答"_s},
        {"notfound", nameWhere(u"whoisnf"_s, u"cn"_s, {false}), u"失败:无法解析的回答"_s},
        {"empty", nameWhere(u"whoisempty"_s, u"cn"_s, {false}), u"失败:回答为空"_s},
        // Qt reports a reset as the peer closing: to WHOIS that is nothing back.
        {"reset", nameWhere(u"whoisreset"_s, u"cn"_s, {false}), u"失败:回答为空"_s},
    };
    QStringList names, expected;
    for (const Case &c : cases) {
        // Each fault is limited by ",names=" to its own name, so the other names in the batch meet
        // no fault.
        fault(c.mode + ",names=" + c.name.toStdString());
        names.append(c.name);
        expected.append(c.value);
    }
    // Two names without faults, one per protocol, must still get answers while the rest of the
    // batch fails.
    names.append(nameWhere(u"spared"_s, u"com"_s, {false}));
    expected.append(u"可注册"_s);
    names.append(nameWhere(u"sparedcn"_s, u"cn"_s, {true}));
    expected.append(u"已被注册"_s);
    auto p = provider();
    EXPECT_EQ(measure(*p, names), expected);
}

TEST_F(RegistrationProviderTest, BootstrapIsKeptADayAndItsFailureStopsOnlyRdap)
{
    const QString com = nameWhere(u"boot"_s, u"com"_s, {true});
    const QString cn = nameWhere(u"boot"_s, u"cn"_s, {true});

    // Garbles only the bootstrap file, so the .com name fails as unparsable while the .cn name is
    // still answered.
    fault("garbled,path=/rdap/dns.json");
    auto first = provider();
    EXPECT_EQ(measure(*first, {com, cn}), (QStringList{u"失败:无法解析的回答"_s, u"已被注册"_s}));

    // With the faults cleared, a new provider on the same folder fetches the bootstrap again,
    // since the garbled one gave nothing to keep.
    m_sim->faults().clear();
    auto second = provider();
    EXPECT_EQ(measure(*second, {com}), QStringList{u"已被注册"_s});

    // A later run reads the file it kept and does not ask again.
    fault("hang,path=/rdap/dns.json");
    // Had this provider asked for the bootstrap, the hang fault would have ended in a timeout and
    // a failed cell.
    auto third = provider();
    EXPECT_EQ(measure(*third, {com}), QStringList{u"已被注册"_s});
}

TEST_F(RegistrationProviderTest, SuffixWithoutRdapNeedsAConfiguredWhoisServer)
{
    // A .de name is still answered through the services configured at start.
    const QString de = nameWhere(u"nordap"_s, u"de"_s, {true});
    auto p = provider();
    EXPECT_EQ(measure(*p, {de}), QStringList{u"已被注册"_s});

    // After the reset only rdap is routed to the simulator, so nothing serves .de and its cell
    // fails with that cause.
    ServiceTable::reset();
    ASSERT_TRUE(ServiceTable::applyOverride(u"rdap=127.0.0.1:%1"_s.arg(m_sim->port())));
    auto unconfigured = provider();
    EXPECT_EQ(measure(*unconfigured, {de}), QStringList{u"失败:无RDAP/WHOIS"_s});
}

} // namespace

// WHOIS alone: every suffix goes to the WHOIS server the user pointed at, none to RDAP (whose
// servers fail here on purpose).
TEST_F(RegistrationProviderTest, WhoisOnlyAsksNoRdapServer)
{
    // Any request under these two paths would give a 404 and a failed cell, so all-answered cells
    // show that no RDAP request was made.
    fault("notfound,path=/rdap/");
    fault("notfound,path=/com/");
    // Built directly rather than through provider(), to choose the protocol, so the cache folder
    // and timeout are set here by hand.
    RegistrationProvider whois(RegistrationProvider::Protocols::WhoisOnly);
    whois.setCacheFolder(m_cache.path());
    whois.setTimeoutMs(1000);
    EXPECT_EQ(whois.name(), u"whois"_s);
    EXPECT_EQ(measure(whois, {nameWhere(u"reg"_s, u"com"_s, {true}),
                              nameWhere(u"free"_s, u"com"_s, {false}),
                              nameWhere(u"zhuce"_s, u"cn"_s, {true})}),
              (QStringList{u"已被注册"_s, u"可注册"_s, u"已被注册"_s}));
}
