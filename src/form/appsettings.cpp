/*
 * Reads, writes and installs the program's settings. `read()` turns each `QSettings` key into a
 * field, falling back to a default for anything absent, unreadable or out of range. `write()`
 * stores every field under the same keys. `apply()` pushes the values into the process-wide
 * service table, application proxy, pacers and live-request timeout. `pacedProviders()` fixes
 * which providers have pacing keys and the order of the pacing list, and `limitsOf` and
 * `setLimits` read and edit that list by provider key.
 */
#include "appsettings.h"

#include "fetch/livehttp.h"
#include "fetch/servicetable.h"
#include "query/baiduprovider.h"
#include "query/openpagerankprovider.h"
#include "query/registrationprovider.h"
#include "query/waybackarchive.h"

#include <QNetworkProxy>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// These provider keys serve both as pacer names and as the middle part of the pacing setting keys.
const QString Rdap = u"rdap"_s;
const QString Whois = u"whois"_s;
const QString Baidu = u"baidu"_s;
const QString Tranco = u"tranco"_s;
const QString OpenPageRank = u"openpagerank"_s;

// A name's index must equal the `ProxyType` value: `read()` casts the index to the enum, and
// `write()` indexes this list by `int(type)`.
const QStringList ProxyTypeNames{u"none"_s, u"http"_s, u"socks5"_s};

// The setting as a whole number within [low, high]; `fallback` when absent, not a number or
// out of range.
int number(QSettings &settings, const QString &key, int low, int high, int fallback)
{
    bool ok = false;
    // Trimming first lets " 30 " read as 30. "3.5" or "abc" fail `toInt`, and a value outside the
    // range also falls back; for example, port "70000" gives the fallback.
    const int value = settings.value(key).toString().trimmed().toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

QString pacingKey(const QString &provider, const char *field)
{
    // For example, ("baidu", "inFlight") gives "pacing/baidu/inFlight".
    return u"pacing/"_s + provider + u'/' + QLatin1StringView(field);
}

} // namespace

QStringList AppSettings::pacedProviders()
{
    // This order becomes the order of the pacing list built by `read()`.
    return {Rdap, Whois, Baidu, Tranco, OpenPageRank, WaybackArchive::pacerKey()};
}

Pacer::Limits AppSettings::defaultLimits(const QString &provider)
{
    if (provider == Rdap)
        return RegistrationProvider::defaultRdapLimits();
    if (provider == Whois)
        return RegistrationProvider::defaultWhoisLimits();
    if (provider == Baidu)
        return BaiduProvider::defaultLimits();
    if (provider == OpenPageRank)
        return OpenPageRankProvider::defaultLimits();
    if (provider == WaybackArchive::pacerKey())
        return WaybackArchive::defaultLimits();
    return {}; // Tranco: two downloads a day, the pacer's own limits
}

AppSettings AppSettings::read(QSettings &settings)
{
    AppSettings read;
    read.providers = ProviderChoice::read(settings);

    // Lines are trimmed before checking and stored trimmed. Invalid lines are dropped without a
    // message, so the next `write()` removes them from the file.
    for (const QString &line : settings.value(u"hosts/overrides"_s).toStringList()) {
        if (ServiceTable::isValidOverride(line.trimmed()))
            read.hosts.append(line.trimmed());
    }

    // `indexOf` gives -1 for an absent or unknown name, and "none" gives 0. Both fail `type > 0`,
    // so the proxy stays None. The match is case-sensitive, so "HTTP" also means no proxy.
    const int type = int(ProxyTypeNames.indexOf(settings.value(u"proxy/type"_s).toString()));
    const QString host = settings.value(u"proxy/host"_s).toString().trimmed();
    // A proxy without a host cannot be used: none rather than a run where nothing answers.
    if (type > 0 && !host.isEmpty()) {
        read.proxy.type = ProxyType(type);
        read.proxy.host = host;
        // The fallback is the default port 1080, because `read.proxy` is freshly built here.
        read.proxy.port = number(settings, u"proxy/port"_s, 1, 65535, read.proxy.port);
        read.proxy.user = settings.value(u"proxy/user"_s).toString();
        read.proxy.password = settings.value(u"proxy/password"_s).toString();
    }

    // Each field falls back on its own, so a bad perWindow alone takes its default while the other
    // two keep their stored values. perWindow may be 0, but inFlight and windowMs must be at least
    // 1.
    for (const QString &provider : pacedProviders()) {
        const Pacer::Limits fallback = defaultLimits(provider);
        Pacer::Limits limits;
        limits.maxInFlight
            = number(settings, pacingKey(provider, "inFlight"), 1, 64, fallback.maxInFlight);
        limits.perWindow
            = number(settings, pacingKey(provider, "perWindow"), 0, 10000, fallback.perWindow);
        limits.windowMs
            = number(settings, pacingKey(provider, "windowMs"), 1, 3600000, fallback.windowMs);
        read.pacing.append({provider, limits});
    }

    // For example, "0" or "601" both read as 10 seconds.
    read.timeoutSeconds = number(settings, u"network/timeoutSeconds"_s, 1, MaxTimeoutSeconds,
                                 DefaultTimeoutSeconds);
    read.cacheDays = readCacheDays(settings);
    return read;
}

int AppSettings::readCacheDays(QSettings &settings)
{
    return number(settings, CacheDaysKey, 0, MaxCacheDays, DefaultCacheDays);
}

void AppSettings::write(QSettings &settings) const
{
    // One key is written per measure, named from `MeasureKey::All` at the same index.
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
        settings.setValue(u"providers/"_s + MeasureKey::All[measure], providers.measures[measure]);
    settings.setValue(u"lists/domestic"_s, providers.domesticList);
    settings.setValue(u"lists/international"_s, providers.internationalList);
    settings.setValue(u"openpagerank/key"_s, providers.openPageRankKey);

    settings.setValue(u"hosts/overrides"_s, hosts);

    // This writes the same name that `read()` looks up, so a round trip keeps the proxy type.
    settings.setValue(u"proxy/type"_s, ProxyTypeNames[int(proxy.type)]);
    settings.setValue(u"proxy/host"_s, proxy.host);
    settings.setValue(u"proxy/port"_s, proxy.port);
    settings.setValue(u"proxy/user"_s, proxy.user);
    settings.setValue(u"proxy/password"_s, proxy.password);

    // Every entry in the list is written, but `read()` reads back only the providers of
    // `pacedProviders()`.
    for (const Pacing &paced : pacing) {
        settings.setValue(pacingKey(paced.provider, "inFlight"), paced.limits.maxInFlight);
        settings.setValue(pacingKey(paced.provider, "perWindow"), paced.limits.perWindow);
        settings.setValue(pacingKey(paced.provider, "windowMs"), paced.limits.windowMs);
    }

    settings.setValue(u"network/timeoutSeconds"_s, timeoutSeconds);
    settings.setValue(CacheDaysKey, cacheDays);
    // Flushes the changes to permanent storage now rather than at some later point.
    settings.sync();
}

Pacer::Limits AppSettings::limitsOf(const QString &provider) const
{
    // A linear search on the key. A provider missing from the list gets its default, so an
    // `AppSettings` built without `read()` still gives limits.
    for (const Pacing &paced : pacing) {
        if (paced.provider == provider)
            return paced.limits;
    }
    return defaultLimits(provider);
}

void AppSettings::setLimits(const QString &provider, const Pacer::Limits &limits)
{
    // Replaces the limits of the first entry with this key, or appends a new entry at the end.
    for (Pacing &paced : pacing) {
        if (paced.provider == provider) {
            paced.limits = limits;
            return;
        }
    }
    pacing.append({provider, limits});
}

QNetworkProxy AppSettings::networkProxy() const
{
    // For None the switch breaks and falls through to `NoProxy` below. The port cast to `quint16`
    // is in range because `read()` keeps it within 1 to 65535.
    switch (proxy.type) {
    case ProxyType::None:
        break;
    case ProxyType::Http:
        return QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, quint16(proxy.port), proxy.user,
                             proxy.password);
    case ProxyType::Socks5:
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, proxy.host, quint16(proxy.port),
                             proxy.user, proxy.password);
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

bool AppSettings::apply(const QStringList &runHosts, QString *error) const
{
    QString ignored;
    // `error` is optional; `ignored` gives the validator somewhere to write its message even when
    // the caller passed none.
    QString *message = error ? error : &ignored;
    for (const QString &line : runHosts) {
        // Every run host is checked before anything changes, so a bad one returns with the service
        // table, proxy and pacers untouched. Bad saved hosts, by contrast, are skipped without a
        // message.
        if (!ServiceTable::isValidOverride(line, message)) {
            *message = u"--service-host %1: %2"_s.arg(line, *message);
            return false;
        }
    }
    QStringList lines;
    for (const QString &line : hosts) {
        if (ServiceTable::isValidOverride(line))
            lines.append(line);
    }
    // From the compiled-in hosts each time, so a line the user removed stops applying.
    ServiceTable::reset();
    // The run hosts come after the saved lines, so they are applied later.
    ServiceTable::applyOverrides(lines + runHosts);

    QNetworkProxy::setApplicationProxy(networkProxy());
    for (const QString &provider : pacedProviders())
        Pacer::setChosenLimits(provider, limitsOf(provider));
    // The timeout is converted from seconds to milliseconds; for example, the default of 10
    // becomes 10000.
    LiveHttp::setDefaultTimeoutMs(timeoutSeconds * 1000);
    return true;
}
