#pragma once

#include "fetch/pacer.h"
#include "form/providerchoice.h"

#include <QList>
#include <QString>
#include <QStringList>

class QNetworkProxy;
class QSettings;

// Everything the settings dialog edits, without widgets. Kept in the program's QSettings file;
// a value that is absent, unreadable or out of range reads as its default.
struct AppSettings
{
    enum class ProxyType { None, Http, Socks5 };

    struct Proxy
    {
        ProxyType type = ProxyType::None;
        QString host;
        int port = 1080;
        QString user;
        QString password; // kept in the settings file as it is: the file is the user's own
        bool operator==(const Proxy &) const = default;
    };

    struct Pacing
    {
        QString provider; // the pacer key: "rdap", "whois", "baidu", "tranco", "openpagerank"
        Pacer::Limits limits;
        bool operator==(const Pacing &) const = default;
    };

    static constexpr int DefaultTimeoutSeconds = 10;
    static constexpr int MaxTimeoutSeconds = 600;
    static constexpr int DefaultCacheDays = 7;
    static constexpr int MaxCacheDays = 3650;
    static inline const QString CacheDaysKey = QStringLiteral("cache/days");
    // The main window's button that opens the settings.
    static inline const QString Button = QStringLiteral("Settings");

    ProviderSettings providers;
    // --service-host values ("host:port" or "key=host:port"); none: every service on its own
    // host.
    QStringList hosts;
    Proxy proxy;
    QList<Pacing> pacing; // one per paced provider, in pacedProviders() order
    int timeoutSeconds = DefaultTimeoutSeconds;
    int cacheDays = DefaultCacheDays; // 0: measures are always fetched

    // The providers whose requests go through a pacer the user may set, and their defaults.
    static QStringList pacedProviders();
    static Pacer::Limits defaultLimits(const QString &provider);

    static AppSettings read(QSettings &settings);
    void write(QSettings &settings) const;
    // The cache age alone, for the store's cache.
    static int readCacheDays(QSettings &settings);

    Pacer::Limits limitsOf(const QString &provider) const;
    void setLimits(const QString &provider, const Pacer::Limits &limits);
    QNetworkProxy networkProxy() const;

    // Installs what takes effect at run time: the proxy, the pacing limits, the time limit of
    // the live requests and the service hosts. `runHosts` are the hosts this run was started
    // with (the simulator's, then the command line's): they go on top of the saved ones, so
    // they win for this run. False with `error` set when one of `runHosts` is bad; then the
    // hosts stay as they were.
    bool apply(const QStringList &runHosts = {}, QString *error = nullptr) const;

    bool operator==(const AppSettings &) const = default;
};
