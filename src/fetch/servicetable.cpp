/*
 * Keeps the process-wide table of service endpoints: compiled-in defaults parsed from host:port
 * texts, the current endpoint of each service, and a flag per service telling whether it was
 * overridden. Overrides are "host:port" or "key=host:port" texts. applyOverrides() parses all of
 * them before applying any, so one bad value leaves the table as it was. baseUrl() and routedUrl()
 * read the table to build addresses: https to the public host for a live service that is not
 * overridden, plain http to host:port otherwise. reset() restores the defaults and clears every
 * flag.
 */
#include "fetch/servicetable.h"

#include "fetch/servicehosts.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct ServiceInfo
{
    Service service;
    const char *key;
    const char *defaultHost;
    // Marks a service reached over https at its public host until it is overridden; baseUrl()
    // reads it.
    bool live = false;
};

// Entries follow the enum's order, because indexOf() uses a service's value as its position here
// and in every per-service array sized from this one.
constexpr std::array<ServiceInfo, 19> Infos{{
    {Service::Registry, "registry", QUORVEL_HOST_REGISTRY},
    {Service::Backorder, "backorder", QUORVEL_HOST_BACKORDER},
    {Service::Baidu, "baidu", QUORVEL_HOST_BAIDU},
    {Service::Yahoo, "yahoo", QUORVEL_HOST_YAHOO},
    {Service::AlexaData, "alexadata", QUORVEL_HOST_ALEXADATA},
    {Service::AlexaSite, "alexasite", QUORVEL_HOST_ALEXASITE},
    {Service::Registrar, "registrar", QUORVEL_HOST_REGISTRAR},
    {Service::Icp, "icp", QUORVEL_HOST_ICP},
    {Service::PrRelay, "prrelay", QUORVEL_HOST_PRRELAY},
    {Service::ToolbarPr, "toolbarpr", QUORVEL_HOST_TOOLBARPR},
    {Service::Lookup, "lookup", QUORVEL_HOST_LOOKUP},
    {Service::Update, "update", QUORVEL_HOST_UPDATE},
    {Service::Rdap, "rdap", QUORVEL_HOST_RDAP, true},
    {Service::Whois, "whois", QUORVEL_HOST_WHOIS, true},
    {Service::Tranco, "tranco", QUORVEL_HOST_TRANCO, true},
    {Service::OpenPageRank, "openpagerank", QUORVEL_HOST_OPENPAGERANK, true},
    {Service::Pool, "pool", QUORVEL_HOST_POOL, true},
    {Service::Dynadot, "dynadot", QUORVEL_HOST_DYNADOT, true},
    {Service::Wayback, "wayback", QUORVEL_HOST_WAYBACK, true},
}};

constexpr size_t indexOf(Service service)
{
    return size_t(service);
}

bool isValidHost(const QString &host)
{
    if (host.startsWith(u'['))
        return host.endsWith(u']')
            && QHostAddress(host.mid(1, host.size() - 2)).protocol()
            == QAbstractSocket::IPv6Protocol;
    static const QRegularExpression name(
        u"^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"_s);
    return name.match(host).hasMatch();
}

std::optional<ServiceTable::Endpoint> parseHostPort(const QString &text, QString *error)
{
    // The last colon splits host from port, so "[::1]:8080" gives the host "[::1]". An unbracketed
    // IPv6 address splits inside itself, and its host part then fails validation.
    const qsizetype colon = text.lastIndexOf(u':');
    const QString host = colon < 0 ? text : text.left(colon);
    const QString portText = colon < 0 ? QString() : text.mid(colon + 1);
    if (host.isEmpty()) {
        *error = u"no host in \"%1\""_s.arg(text);
        return std::nullopt;
    }
    // A zone id ("[fe80::1%2]") cannot stand in a URL's host as written; refuse it plainly.
    if (host.contains(u'%')) {
        *error = u'"' + host + u"\": a zone id (after %) cannot be used; give a global address"_s;
        return std::nullopt;
    }
    if (!isValidHost(host)) {
        *error = u"\"%1\" is not a host name or address"_s.arg(host);
        return std::nullopt;
    }
    // The port must be one to five digits and fall within 1..65535. "host", "host:" and "host:0"
    // are refused, and the digit test refuses text such as "+80" that toInt() would still read.
    static const QRegularExpression digits(u"^[0-9]{1,5}$"_s);
    const int port = portText.toInt();
    if (!digits.match(portText).hasMatch() || port < 1 || port > 65535) {
        *error = u"\"%1\" needs a port from 1 to 65535, as host:port"_s.arg(text);
        return std::nullopt;
    }
    return ServiceTable::Endpoint{host, quint16(port)};
}

ServiceTable::Endpoint parseDefault(const char *text)
{
    const QString value = QString::fromLatin1(text);
    const qsizetype colon = value.lastIndexOf(u':');
    if (colon < 0)
        return {value, 80};
    return {value.left(colon), quint16(value.mid(colon + 1).toUInt())};
}

std::array<ServiceTable::Endpoint, Infos.size()> defaults()
{
    std::array<ServiceTable::Endpoint, Infos.size()> endpoints;
    for (const ServiceInfo &info : Infos)
        endpoints[indexOf(info.service)] = parseDefault(info.defaultHost);
    return endpoints;
}

// Built from the defaults on first use. apply() and reset() write to it, and endpoint() reads it.
std::array<ServiceTable::Endpoint, Infos.size()> &current()
{
    static std::array<ServiceTable::Endpoint, Infos.size()> endpoints = defaults();
    return endpoints;
}

std::array<bool, Infos.size()> &overridden()
{
    static std::array<bool, Infos.size()> flags{};
    return flags;
}

struct Override
{
    std::optional<Service> service; // none: every service
    ServiceTable::Endpoint endpoint;
};

// Parses only and leaves the table unchanged. An unknown key's error lists every known key.
std::optional<Override> parseOverride(const QString &setting, QString *error)
{
    const QString text = setting.trimmed();
    const qsizetype equals = text.indexOf(u'=');
    Override result;
    QString hostPort = text;
    if (equals >= 0) {
        const QString key = text.left(equals).trimmed();
        result.service = ServiceTable::serviceForKey(key);
        if (!result.service) {
            *error = u"unknown service \"%1\"; known: %2"_s.arg(key, [] {
                QStringList keys;
                for (const ServiceInfo &info : Infos)
                    keys.append(QString::fromLatin1(info.key));
                return keys.join(u", "_s);
            }());
            return std::nullopt;
        }
        hostPort = text.mid(equals + 1).trimmed();
    }
    const std::optional<ServiceTable::Endpoint> endpoint = parseHostPort(hostPort, error);
    if (!endpoint)
        return std::nullopt;
    result.endpoint = *endpoint;
    return result;
}

// A keyless override gives every service, live ones included, the same endpoint and marks them all
// overridden. A keyed override changes only its own service.
void apply(const Override &change)
{
    if (change.service) {
        current()[indexOf(*change.service)] = change.endpoint;
        overridden()[indexOf(*change.service)] = true;
        return;
    }
    current().fill(change.endpoint);
    overridden().fill(true);
}

} // namespace

QList<Service> ServiceTable::services()
{
    QList<Service> all;
    for (const ServiceInfo &info : Infos)
        all.append(info.service);
    return all;
}

QString ServiceTable::key(Service service)
{
    return QString::fromLatin1(Infos[indexOf(service)].key);
}

std::optional<Service> ServiceTable::serviceForKey(const QString &key)
{
    for (const ServiceInfo &info : Infos) {
        if (key == QLatin1StringView(info.key))
            return info.service;
    }
    return std::nullopt;
}

ServiceTable::Endpoint ServiceTable::endpoint(Service service)
{
    return current()[indexOf(service)];
}

ServiceTable::Endpoint ServiceTable::defaultEndpoint(Service service)
{
    return parseDefault(Infos[indexOf(service)].defaultHost);
}

QString ServiceTable::baseUrl(Service service)
{
    const Endpoint e = endpoint(service);
    if (isLive(service) && !isOverridden(service))
        return u"https://"_s + e.host;
    // Port 80 is left out of the http form.
    if (e.port == 80)
        return u"http://"_s + e.host;
    // Concatenated, not arg()-chained: a host's own text must never be taken for a placeholder.
    return u"http://"_s + e.host + u':' + QString::number(e.port);
}

bool ServiceTable::isLive(Service service)
{
    return Infos[indexOf(service)].live;
}

bool ServiceTable::isOverridden(Service service)
{
    return overridden()[indexOf(service)];
}

QUrl ServiceTable::routedUrl(Service service, const QUrl &url)
{
    // An override replaces only the scheme, host and port; the path and query stay. Brackets are
    // stripped because QUrl takes a bare IPv6 address as its host.
    if (!isOverridden(service))
        return url;
    const Endpoint e = endpoint(service);
    QUrl routed = url;
    routed.setScheme(u"http"_s);
    routed.setHost(e.host.startsWith(u'[') ? e.host.mid(1, e.host.size() - 2) : e.host);
    routed.setPort(e.port);
    return routed;
}

bool ServiceTable::applyOverride(const QString &setting, QString *error)
{
    return applyOverrides({setting}, error);
}

bool ServiceTable::isValidOverride(const QString &setting, QString *error)
{
    // A scratch text stands in for a null error pointer, since parseOverride() always writes its
    // message.
    QString ignored;
    return parseOverride(setting, error ? error : &ignored).has_value();
}

bool ServiceTable::applyOverrides(const QStringList &settings, QString *error)
{
    QString ignored;
    QString *message = error ? error : &ignored;
    QList<Override> changes;
    // Every setting is parsed before any is applied. On the first bad one, the message is prefixed
    // with the option name and that setting, and the table stays as it was.
    for (const QString &setting : settings) {
        const std::optional<Override> change = parseOverride(setting, message);
        if (!change) {
            *message = u"--service-host %1: %2"_s.arg(setting, *message);
            return false;
        }
        changes.append(*change);
    }
    for (const Override &change : changes)
        apply(change);
    return true;
}

QCommandLineOption ServiceTable::commandLineOption()
{
    return QCommandLineOption(u"service-host"_s,
                              u"Points every service (host:port) or one (key=host:port) at "
                              "another host. Repeatable; later values win."_s,
                              u"[key=]host:port"_s);
}

bool ServiceTable::applyCommandLine(const QCommandLineParser &parser, QString *error)
{
    // Values come back in the order given. With no option given the list is empty, nothing changes
    // and the result is true.
    return applyOverrides(parser.values(commandLineOption()), error);
}

void ServiceTable::reset()
{
    // Reassigns current() rather than rebuilding it, since current() only builds itself once.
    current() = defaults();
    overridden().fill(false);
}
