#pragma once

#include "fetch/outcome.h"
#include "fetch/pacer.h"
#include "query/measureprovider.h"
#include "query/rdapbootstrap.h"
#include "query/registrationrecord.h"
#include "query/sharedasks.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <deque>
#include <optional>

// The 域名注册 column from the registries themselves: RDAP at the server IANA's bootstrap file
// names for the suffix, WHOIS (CNNIC's server) for .cn names, which have no RDAP. A suffix
// with neither fails as not configured; a suffix outside the bootstrap goes to WHOIS only
// once the user has pointed the whois service at a server.
class RegistrationProvider : public MeasureProvider
{
    Q_OBJECT

public:
    static QUrl bootstrapUrl();
    // A few requests at once per registry server; CNNIC's WHOIS refuses more than about one
    // query a second.
    static Pacer::Limits defaultRdapLimits();
    static Pacer::Limits defaultWhoisLimits();

    // RDAP where the bootstrap names a server, WHOIS for the rest; or WHOIS alone, for a user
    // who wants the registry's port-43 text (.cn at CNNIC, other suffixes only at a WHOIS
    // server the user pointed the whois service at).
    enum class Protocols { RdapAndWhois, WhoisOnly };

    explicit RegistrationProvider(Protocols protocols = Protocols::RdapAndWhois,
                                  QObject *parent = nullptr);

    QString name() const override;
    QString columnHeader() const override;
    int maxBatchesInFlight() const override { return 16; }

    // Reads the bootstrap file from the cache folder when it is less than a day old, otherwise
    // downloads it (a stale copy stands in when the download fails). Its failure is not
    // reported here but in the cells of the names that need RDAP; .cn names still go by WHOIS.
    void prepare(std::function<void(std::optional<Failure>)> done) override;
    void measure(const QStringList &domains, std::function<void(Values)> done) override;

    // The record of one name, dates included; `done` runs once unless the provider goes first.
    // The columns that read one record (域名注册 and the dates) run side by side, so a name
    // costs one request: look-ups of a name already asked for wait for that request's answer,
    // and an answer is kept for a while (failures are not: the next look-up asks again).
    void lookUp(const QString &domain, std::function<void(Outcome<RegistrationRecord>)> done);
    // How long and how many answers are kept.
    void setKeptAnswers(int maxCount, int lifeMs);

    // The folder the bootstrap file is cached in; the user's cache folder unless set.
    void setCacheFolder(const QString &folder);
    QString cacheFolder() const { return m_cacheFolder; }
    // The time limit of each request.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Limits for the pacers this provider goes through from now on (the user may lower them).
    void setRdapLimits(const Pacer::Limits &limits);
    void setWhoisLimits(const Pacer::Limits &limits);

    // The cell of a record: its text, or the failure with its cause.
    static MeasureValue cellValue(const Outcome<RegistrationRecord> &outcome);
    // What a registry holds for a cell's text: lower case, without scheme, path, port, "www."
    // or other labels in front of the registrable name. Empty when it is no domain name.
    QString registrableName(const QString &cell) const;

private:
    enum class BootstrapState { Absent, Loading, Loaded, Failed };

    void loadBootstrap(std::function<void()> then);
    void bootstrapArrived(const Outcome<QByteArray> &body);
    void bootstrapReady();
    QString cacheFile() const;
    using RecordCallback = std::function<void(Outcome<RegistrationRecord>)>;
    void fetch(const QString &name, RecordCallback done);
    void answered(const QString &name, const Outcome<RegistrationRecord> &outcome);
    const RegistrationRecord *keptRecord(const QString &name);
    void lookUpRdap(const QString &name, const QUrl &url,
                    std::function<void(Outcome<RegistrationRecord>)> done);
    void lookUpWhois(const QString &name, std::function<void(Outcome<RegistrationRecord>)> done);
    void applyLimits(const QString &pacerKey, const Pacer::Limits &limits);

    Protocols m_protocols;
    QString m_cacheFolder;
    int m_timeoutMs = 10000;
    Pacer::Limits m_rdapLimits;
    Pacer::Limits m_whoisLimits;
    QSet<QString> m_limitedPacers;

    BootstrapState m_state = BootstrapState::Absent;
    std::optional<RdapBootstrap> m_bootstrap;
    QDateTime m_bootstrapDate; // when the file in use was downloaded
    std::optional<Failure> m_bootstrapFailure;
    QList<std::function<void()>> m_waitingForBootstrap;

    struct Kept
    {
        RegistrationRecord record;
        qint64 at = 0; // m_clock's milliseconds
    };
    SharedAsks<Outcome<RegistrationRecord>> m_asks; // names with a request on its way
    QHash<QString, Kept> m_kept;
    std::deque<std::pair<QString, qint64>> m_keptOrder; // oldest first
    QElapsedTimer m_clock;
    int m_maxKept = 20000;
    int m_keptLifeMs = 10 * 60 * 1000;
};
