/*
 * Tests AppSettings three ways: a round trip through an INI file, the defaults that absent or
 * malformed values fall back to, and apply. apply installs the application proxy, pacing limits
 * per key, the request time limit and the service host overrides, with the run's own hosts taking
 * precedence over the saved ones. TearDown restores the static state these touch. LoopbackProxy
 * opens a local TCP server that answers either as an HTTP proxy or as a SOCKS5 proxy that is
 * itself the WHOIS server, so the last two tests can see real traffic take the proxy.
 */
#include "fetch/livehttp.h"
#include "fetch/servicetable.h"
#include "fetch/whoisclient.h"
#include "form/appsettings.h"
#include "platform/httprequest.h"
#include "query/baiduprovider.h"

#include <QNetworkProxy>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class AppSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The service table, the application proxy and the default timeout are static, so each
        // test puts them back. 10000 ms matches the 10-second default, since apply turns seconds
        // into milliseconds, e.g. 25 into 25000.
        ServiceTable::reset();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        LiveHttp::setDefaultTimeoutMs(10000);
    }

    // The INI file sits in a temporary folder that is removed along with the fixture.
    QString file() const { return m_folder.filePath(u"quorvel.ini"_s); }

    QTemporaryDir m_folder;
};

// Every value away from its default, so a field that is not written or not read shows.
AppSettings changedSettings()
{
    // Reading an empty, unnamed INI store yields the defaults, which each line below then moves
    // away from.
    AppSettings changed = [] {
        QSettings empty(QString(), QSettings::IniFormat);
        return AppSettings::read(empty);
    }();
    changed.providers.measures[4] = u"classic"_s;
    changed.providers.measures[5] = u"whois"_s;
    changed.providers.domesticList = u"classic"_s;
    changed.providers.internationalList = u"dynadot"_s;
    changed.providers.openPageRankKey = u"k3y"_s;
    // An entry without a service name survives the round trip. The defaults test shows that an
    // entry named "nokey" or one with a non-numeric port is dropped on reading.
    changed.hosts = {u"rdap=10.0.0.1:8080"_s, u"127.0.0.1:9000"_s};
    // The password holds a comma and an equals sign and the user name is non-ASCII, so writing
    // must store both intact.
    changed.proxy = {AppSettings::ProxyType::Socks5, u"proxy.lan"_s, 1088, u"用户"_s, u"p,w=d"_s};
    changed.setLimits(u"baidu"_s, {2, 3, 4000});
    changed.setLimits(u"rdap"_s, {7, 0, 500});
    changed.timeoutSeconds = 25;
    // 0 is a valid number of cache days, distinct from the default 7, and readCacheDays must
    // return it as well.
    changed.cacheDays = 0;
    return changed;
}

TEST_F(AppSettingsTest, WrittenSettingsReadBackTheSame)
{
    const AppSettings written = changedSettings();
    {
        QSettings settings(file(), QSettings::IniFormat);
        written.write(settings);
    }
    QSettings settings(file(), QSettings::IniFormat);
    EXPECT_EQ(AppSettings::read(settings), written);
    EXPECT_EQ(AppSettings::readCacheDays(settings), 0);
}

TEST_F(AppSettingsTest, AbsentOrBadValuesReadAsDefaults)
{
    QSettings none(QString(), QSettings::IniFormat);
    const AppSettings defaults = AppSettings::read(none);
    EXPECT_EQ(defaults.cacheDays, 7);
    EXPECT_EQ(defaults.timeoutSeconds, 10);
    EXPECT_EQ(defaults.proxy.type, AppSettings::ProxyType::None);
    EXPECT_TRUE(defaults.hosts.isEmpty());
    EXPECT_EQ(defaults.limitsOf(u"baidu"_s), BaiduProvider::defaultLimits());
    EXPECT_EQ(defaults.providers.measures[4], u"tranco"_s);

    using Field = std::function<QVariant(const AppSettings &)>;
    // Each case reads one field through a function returning QVariant, so fields of different
    // types share one table of cases.
    const Field cacheDays = [](const AppSettings &s) { return s.cacheDays; };
    const Field timeout = [](const AppSettings &s) { return s.timeoutSeconds; };
    const Field proxyType = [](const AppSettings &s) { return int(s.proxy.type); };
    const Field proxyPort = [](const AppSettings &s) { return s.proxy.port; };
    const Field baiduInFlight
        = [](const AppSettings &s) { return s.limitsOf(u"baidu"_s).maxInFlight; };
    const Field hosts = [](const AppSettings &s) { return s.hosts; };
    const Field rank = [](const AppSettings &s) { return s.providers.measures[4]; };
    // Values out of range or unparsable fall back. Cache days 0 is kept, but -1, "seven" and 99999
    // give 7. A timeout of 0 gives 10, while " 30 " is trimmed to 30. A proxy type needs a known
    // name and a host, else it reads as 0, and port 70000 falls back to 1080. An in-flight limit
    // of 0 reads as 1.
    const struct
    {
        QList<std::pair<QString, QVariant>> values;
        Field field;
        QVariant expected;
    } cases[] = {
        {{{u"cache/days"_s, u"0"_s}}, cacheDays, 0},
        {{{u"cache/days"_s, u"-1"_s}}, cacheDays, 7},
        {{{u"cache/days"_s, u"seven"_s}}, cacheDays, 7},
        {{{u"cache/days"_s, u"99999"_s}}, cacheDays, 7},
        {{{u"network/timeoutSeconds"_s, u"0"_s}}, timeout, 10},
        {{{u"network/timeoutSeconds"_s, u" 30 "_s}}, timeout, 30},
        {{{u"proxy/type"_s, u"ftp"_s}, {u"proxy/host"_s, u"p"_s}}, proxyType, 0},
        {{{u"proxy/type"_s, u"socks5"_s}}, proxyType, 0}, // no host
        {{{u"proxy/type"_s, u"http"_s}, {u"proxy/host"_s, u"p"_s}}, proxyType, 1},
        {{{u"proxy/type"_s, u"http"_s}, {u"proxy/host"_s, u"p"_s}, {u"proxy/port"_s, 70000}},
         proxyPort,
         1080},
        {{{u"pacing/baidu/inFlight"_s, 0}}, baiduInFlight, 1},
        {{{u"pacing/baidu/inFlight"_s, 3}}, baiduInFlight, 3},
        {{{u"hosts/overrides"_s, QStringList{u"rdap=1.2.3.4:80"_s, u"nokey=h:1"_s, u"h:port"_s}}},
         hosts,
         QStringList{u"rdap=1.2.3.4:80"_s}},
        {{{u"providers/rank"_s, u"bogus"_s}}, rank, u"tranco"_s},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh unnamed store, cleared so that no earlier value lingers.
        QSettings settings(QString(), QSettings::IniFormat);
        settings.clear();
        for (const auto &[key, value] : c.values)
            settings.setValue(key, value);
        EXPECT_EQ(c.field(AppSettings::read(settings)), c.expected)
            << qPrintable(c.values[0].first) << " " << qPrintable(c.values[0].second.toString());
    }
}

TEST_F(AppSettingsTest, ApplyInstallsProxyPacingTimeLimitAndHostsWithTheRunsHostsLast)
{
    AppSettings chosen = changedSettings();
    chosen.hosts = {u"rdap=10.0.0.1:81"_s, u"tranco=10.0.0.2:82"_s};
    ASSERT_TRUE(chosen.apply({u"rdap=10.0.0.3:83"_s}));

    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(proxy.hostName(), u"proxy.lan"_s);
    EXPECT_EQ(proxy.port(), 1088);
    EXPECT_EQ(proxy.user(), u"用户"_s);
    EXPECT_EQ(proxy.password(), u"p,w=d"_s);
    EXPECT_EQ(Pacer::forKey(u"baidu"_s).limits(), (Pacer::Limits{2, 3, 4000}));
    EXPECT_EQ(Pacer::chosenLimits(u"rdap"_s, {}), (Pacer::Limits{7, 0, 500}));
    EXPECT_EQ(LiveRequest().timeoutMs, 25000);
    EXPECT_EQ(ServiceTable::endpoint(Service::Rdap), (ServiceTable::Endpoint{u"10.0.0.3"_s, 83}));
    EXPECT_EQ(ServiceTable::endpoint(Service::Tranco), (ServiceTable::Endpoint{u"10.0.0.2"_s, 82}));

    // A provider made afterwards keeps the user's limits rather than its own.
    BaiduProvider baidu(BaiduProvider::Kind::Index);
    EXPECT_EQ(Pacer::forKey(u"baidu"_s).limits(), (Pacer::Limits{2, 3, 4000}));

    // Applied again without the saved hosts: they stop applying, the run's stay; a bad run
    // host changes nothing.
    chosen.hosts.clear();
    chosen.proxy.type = AppSettings::ProxyType::None;
    ASSERT_TRUE(chosen.apply({u"rdap=10.0.0.3:83"_s}));
    EXPECT_FALSE(ServiceTable::isOverridden(Service::Tranco));
    EXPECT_TRUE(ServiceTable::isOverridden(Service::Rdap));
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    QString error;
    EXPECT_FALSE(chosen.apply({u"rdap=10.0.0.4:84"_s, u"bad host"_s}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ServiceTable::endpoint(Service::Rdap), (ServiceTable::Endpoint{u"10.0.0.3"_s, 83}));
}

// A proxy on loopback that answers as an HTTP proxy, or as a SOCKS5 proxy that is also the
// far end (a WHOIS server); it keeps what it was asked.
class LoopbackProxy
{
public:
    explicit LoopbackProxy(bool socks)
    {
        // Listening on loopback without a port takes a free one, which the tests read back with
        // serverPort.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, socks] {
            QTcpSocket *client = server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, socks] {
                // Data is gathered across readyRead signals because a request may arrive in
                // pieces. The speak methods answer only once enough has come.
                received += client->readAll();
                socks ? speakSocks(client) : speakHttp(client);
            });
        });
    }

    void speakHttp(QTcpSocket *client)
    {
        // The answer waits for the blank line that ends the request head. Content-Length 7 is the
        // length of "proxied".
        if (!received.contains("\r\n\r\n"))
            return;
        client->write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied");
        client->disconnectFromHost();
    }

    // Greeting (no authentication), CONNECT by name, then the WHOIS query.
    void speakSocks(QTcpSocket *client)
    {
        if (step == 0 && received.size() >= 3) {
            received.clear();
            client->write(QByteArray::fromHex("0500"));
            step = 1;
        } else if (step == 1 && received.size() >= 5 && received.size() >= 7 + received[4]) {
            target = received.mid(5, received[4]) + ':'
                + QByteArray::number((uchar(received[5 + received[4]]) << 8)
                                     | uchar(received[6 + received[4]]));
            received.clear();
            client->write(QByteArray::fromHex("05000001000000000000"));
            step = 2;
        } else if (step == 2 && received.endsWith("\r\n")) {
            // The query line is echoed after "Domain Name: ", so the client's answer shows which
            // name was asked.
            client->write("Domain Name: " + received.trimmed() + "\r\n");
            client->disconnectFromHost();
        }
    }

    QTcpServer server;
    QByteArray received;
    QByteArray target;
    // The stage reached in the exchange: 0 waits for the greeting, 1 for the connect request, 2
    // for the WHOIS query.
    int step = 0;
};

TEST_F(AppSettingsTest, WebRequestsGoThroughAnHttpProxy)
{
    LoopbackProxy proxy(false);
    AppSettings chosen = changedSettings();
    chosen.proxy
        = {AppSettings::ProxyType::Http, u"127.0.0.1"_s, proxy.server.serverPort(), {}, {}};
    ASSERT_TRUE(chosen.apply());

    HttpRequest request;
    // Through the proxy the request line carries the full URL, which is how the test tells that
    // the request went to the proxy rather than straight to the host.
    request.open(u"GET"_s, u"http://quorvel.invalid/page?x=1"_s, true);
    request.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return request.readyState() == HttpRequest::Completed; }));
    EXPECT_TRUE(proxy.received.startsWith("GET http://quorvel.invalid/page?x=1 HTTP/1.1\r\n"))
        << proxy.received.constData();
    EXPECT_EQ(request.responseBody(), QByteArray("proxied"));
}

TEST_F(AppSettingsTest, WhoisGoesThroughASocks5Proxy)
{
    LoopbackProxy proxy(true);
    AppSettings chosen = changedSettings();
    chosen.proxy
        = {AppSettings::ProxyType::Socks5, u"127.0.0.1"_s, proxy.server.serverPort(), {}, {}};
    // The whois override names a host only the proxy sees. target must then hold that name and
    // port, showing that the connect went by name through the proxy.
    ASSERT_TRUE(chosen.apply({u"whois=whois.quorvel.invalid:43"_s}));

    QObject context;
    std::optional<Outcome<QString>> answer;
    WhoisClient::query(u"abc.cn"_s, &context, [&](Outcome<QString> a) { answer = std::move(a); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(proxy.target, "whois.quorvel.invalid:43");
    ASSERT_TRUE(answer->isAnswer()) << qPrintable(answer->failure().text());
    EXPECT_EQ(answer->value().trimmed(), u"Domain Name: abc.cn"_s);
}

} // namespace
