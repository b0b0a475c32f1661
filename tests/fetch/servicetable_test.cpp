/*
 * Checks ServiceTable, process-wide state that maps each Service to an endpoint (host and port)
 * and a base URL, with a text key per service. applyOverride accepts "host:port", which redirects
 * every service these tests look at, or "key=host:port" for one service. An overridden service
 * uses plain http on the new endpoint, and routedUrl moves a full URL's path and query onto it.
 * reset restores the compiled defaults; TearDown calls it so that overrides do not leak between
 * tests. applyCommandLine applies a repeated command-line option the same way.
 */
#include "fetch/servicetable.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ServiceTableTest : public ::testing::Test
{
protected:
    void TearDown() override { ServiceTable::reset(); }
};

} // namespace

TEST_F(ServiceTableTest, DefaultsAreCompiledInWithStableKeys)
{
    const QList<Service> services = ServiceTable::services();
    // Nineteen services are compiled in.
    EXPECT_EQ(services.size(), 19);
    for (Service s : services) {
        SCOPED_TRACE(ServiceTable::key(s).toStdString());
        // key and serviceForKey must round-trip for every service, since overrides name services
        // by key.
        EXPECT_EQ(ServiceTable::serviceForKey(ServiceTable::key(s)), s);
        EXPECT_FALSE(ServiceTable::endpoint(s).host.isEmpty());
        // Base URLs carry no trailing slash, so a path starting with '/' can be appended directly.
        EXPECT_FALSE(ServiceTable::baseUrl(s).endsWith(u'/'));
    }
    EXPECT_EQ(ServiceTable::baseUrl(Service::Baidu), u"http://www.baidu.com"_s);
    EXPECT_EQ(ServiceTable::key(Service::AlexaSite), u"alexasite"_s);
    // .invalid is a reserved top-level name that never resolves, so this default cannot reach a
    // real host.
    EXPECT_TRUE(ServiceTable::endpoint(Service::Backorder).host.endsWith(u".invalid"_s));
}

// Live services keep https and their public hosts until overridden; then the same path and
// query go over plain http to the override (the simulator, a test server).
TEST_F(ServiceTableTest, LiveServicesRouteToTheirOverride)
{
    const QUrl registry(u"https://rdap.verisign.com/com/v1/domain/abc.com?x=1"_s);
    EXPECT_EQ(ServiceTable::baseUrl(Service::Tranco), u"https://tranco-list.eu"_s);
    // Without an override, routedUrl returns the URL unchanged, https and query included.
    EXPECT_EQ(ServiceTable::routedUrl(Service::Rdap, registry), registry);
    // Whois is a port-only endpoint; 43 is its default port.
    EXPECT_EQ(ServiceTable::endpoint(Service::Whois).port, 43);

    ASSERT_TRUE(ServiceTable::applyOverride(u"rdap=127.0.0.1:8080"_s));
    EXPECT_EQ(ServiceTable::routedUrl(Service::Rdap, registry).toString(),
              u"http://127.0.0.1:8080/com/v1/domain/abc.com?x=1"_s);
    // A keyed override touches only its own service.
    EXPECT_FALSE(ServiceTable::isOverridden(Service::Tranco));

    // A later bare override also replaces the earlier rdap override: the last one applied wins.
    ASSERT_TRUE(ServiceTable::applyOverride(u"[::1]:9000"_s));
    EXPECT_EQ(ServiceTable::baseUrl(Service::Tranco), u"http://[::1]:9000"_s);
    EXPECT_EQ(ServiceTable::routedUrl(Service::Rdap, registry).toString(),
              u"http://[::1]:9000/com/v1/domain/abc.com?x=1"_s);

    // A zone id is refused plainly instead of being folded into a wrong URL.
    QString error;
    // "%2" is an IPv6 zone id; the whole setting is refused and the error names the cause.
    EXPECT_FALSE(ServiceTable::applyOverride(u"[fe80::1%2]:8080"_s, &error));
    EXPECT_TRUE(error.contains(u"zone id"_s)) << error.toStdString();
}

TEST_F(ServiceTableTest, OverrideSettings)
{
    struct Case
    {
        QString setting;
        bool ok;
        QString baiduUrl;
        QString yahooUrl;
    };
    const QString baidu = u"http://www.baidu.com"_s;
    const QString yahoo = u"http://siteexplorer.search.yahoo.com"_s;
    const Case cases[] = {
        {u"127.0.0.1:8080"_s, true, u"http://127.0.0.1:8080"_s, u"http://127.0.0.1:8080"_s},
        {u"localhost:80"_s, true, u"http://localhost"_s, u"http://localhost"_s},
        {u"baidu=sim.test:9000"_s, true, u"http://sim.test:9000"_s, yahoo},
        {u" yahoo = 10.0.0.2:1 "_s, true, baidu, u"http://10.0.0.2:1"_s},
        {u"[::1]:8080"_s, true, u"http://[::1]:8080"_s, u"http://[::1]:8080"_s},
        {u""_s, false, baidu, yahoo},
        {u"127.0.0.1"_s, false, baidu, yahoo},
        {u"127.0.0.1:"_s, false, baidu, yahoo},
        {u":8080"_s, false, baidu, yahoo},
        {u"127.0.0.1:0"_s, false, baidu, yahoo},
        {u"127.0.0.1:65536"_s, false, baidu, yahoo},
        {u"127.0.0.1:80x"_s, false, baidu, yahoo},
        {u"Baidu=127.0.0.1:80"_s, false, baidu, yahoo},
        {u"google=127.0.0.1:80"_s, false, baidu, yahoo},
        {u"baidu=:80"_s, false, baidu, yahoo},
        {u"bad_host!:80"_s, false, baidu, yahoo},
        {u"http://127.0.0.1:80"_s, false, baidu, yahoo},
        {u"[::1:8080"_s, false, baidu, yahoo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        QString error;
        EXPECT_EQ(ServiceTable::applyOverride(c.setting, &error), c.ok);
        // The error text is filled exactly when the setting is refused.
        EXPECT_EQ(error.isEmpty(), c.ok);
        // A refused setting must leave both base URLs at their defaults.
        EXPECT_EQ(ServiceTable::baseUrl(Service::Baidu), c.baiduUrl);
        EXPECT_EQ(ServiceTable::baseUrl(Service::Yahoo), c.yahooUrl);
        ServiceTable::reset();
    }
}

TEST_F(ServiceTableTest, RepeatedOptionAppliesInOrderOrNotAtAll)
{
    // QCommandLineParser takes the first argument as the program name, so the options start after
    // it.
    auto parse = [](const QStringList &args) {
        QCommandLineParser parser;
        parser.addOption(ServiceTable::commandLineOption());
        EXPECT_TRUE(parser.parse(QStringList{u"quorvel"_s} + args));
        QString error;
        const bool ok = ServiceTable::applyCommandLine(parser, &error);
        EXPECT_EQ(error.isEmpty(), ok);
        return ok;
    };

    // Occurrences apply in order: the bare one moves Registry and Update to 7000, then the keyed
    // one moves Update alone to 7001.
    EXPECT_TRUE(parse({u"--service-host"_s, u"127.0.0.1:7000"_s, u"--service-host"_s,
                       u"update=127.0.0.1:7001"_s}));
    EXPECT_EQ(ServiceTable::baseUrl(Service::Registry), u"http://127.0.0.1:7000"_s);
    EXPECT_EQ(ServiceTable::baseUrl(Service::Update), u"http://127.0.0.1:7001"_s);

    ServiceTable::reset();
    // One bad occurrence fails the whole call, and Registry is still at its default afterwards, so
    // even the valid first value is not applied.
    EXPECT_FALSE(parse({u"--service-host"_s, u"127.0.0.1:7000"_s, u"--service-host"_s,
                        u"nosuch=127.0.0.1:7001"_s}));
    EXPECT_EQ(ServiceTable::endpoint(Service::Registry),
              ServiceTable::defaultEndpoint(Service::Registry));
}
