#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QCommandLineParser;

// The outside web services, each with one host. Defaults are compiled in; a run-time override
// points every service, or one, at another host:port.
enum class Service {
    Registry, // CNNIC deletion files
    Backorder, // drop-catching site's backorder search
    Baidu,
    Yahoo,
    AlexaData, // /data/
    AlexaSite, // /siteinfo/
    Registrar, // /cgi-bin/check.cgi
    Icp, // /s?q=
    PrRelay, // /pr.php
    ToolbarPr, // Google toolbar /search
    Lookup, // /DomainDel/
    Update, // version file
    // Live services: https to their public host, plain http once overridden.
    Rdap, // the IANA bootstrap and every registry RDAP server
    Whois, // WHOIS over TCP (port 43)
    Tranco, // popularity list id and download
    OpenPageRank,
    Pool, // Pool.com's zipped deleting-domains list
    Dynadot, // Dynadot's backorder CSV
    Wayback, // the Wayback Machine's CDX server (captures per year)
};

class ServiceTable
{
public:
    struct Endpoint
    {
        QString host;
        quint16 port = 80;
        bool operator==(const Endpoint &) const = default;
    };

    static QList<Service> services();
    // Stable lower-case key of the service, as used in overrides: "registry", "baidu", ...
    static QString key(Service service);
    static std::optional<Service> serviceForKey(const QString &key);

    static Endpoint endpoint(Service service);
    static Endpoint defaultEndpoint(Service service);
    // "http://host" or "http://host:port" when the port is not 80; no trailing slash. A live
    // service that is not overridden: "https://host".
    static QString baseUrl(Service service);
    static bool isLive(Service service);
    // True once a --service-host value (for every service or this one) points it elsewhere.
    static bool isOverridden(Service service);
    // Where a request for `url` on behalf of a live service goes: unchanged while the service
    // keeps its public hosts; once overridden, the same path and query over http to host:port.
    // (RDAP's registry servers come from the bootstrap file, on many hosts.)
    static QUrl routedUrl(Service service, const QUrl &url);

    // `setting` is "host:port" (every service) or "key=host:port" (one service). On a bad one
    // nothing changes and *error (when given) says why.
    static bool applyOverride(const QString &setting, QString *error = nullptr);
    // Whether applyOverride would take `setting`; changes nothing.
    static bool isValidOverride(const QString &setting, QString *error = nullptr);
    // Applies every value in order, or none of them when one is bad.
    static bool applyOverrides(const QStringList &settings, QString *error = nullptr);

    // The repeatable option --service-host <[key=]host:port>, and applying its values.
    static QCommandLineOption commandLineOption();
    static bool applyCommandLine(const QCommandLineParser &parser, QString *error = nullptr);

    // Back to the compiled-in defaults.
    static void reset();
};
