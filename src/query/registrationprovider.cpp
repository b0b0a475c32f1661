/*
 * Answers registration look-ups for names. It loads the RDAP bootstrap from a cache file under a
 * day old, else by download, else from an older cached copy. It then reduces each cell to its
 * registrable name and sends that to RDAP or WHOIS. Every look-up waits behind loadBootstrap,
 * because the registrable name depends on the bootstrap's suffixes. Concurrent asks for one name
 * share one request through m_asks, and successful records stay in m_kept until they expire by age
 * or count. Pacer limits are applied to a pacer key once, on first use, and again after the limits
 * change.
 */
#include "query/registrationprovider.h"

#include "fetch/livehttp.h"
#include "fetch/servicetable.h"
#include "fetch/whoisclient.h"
#include "query/rdapanswer.h"
#include "query/whoisanswer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 BootstrapMaxBytes = 4 * 1024 * 1024;
constexpr qint64 RdapMaxBytes = 1024 * 1024;
// A cached or loaded bootstrap older than this many seconds (one day) is fetched again.
constexpr qint64 BootstrapLifeSecs = 24 * 3600;
const QString InvalidName = u"域名无效"_s;

// .cn names registered below a second level: abc.com.cn, abc.bj.cn.
const QSet<QString> &cnSecondLevels()
{
    static const QSet<QString> levels = {
        u"com"_s, u"net"_s, u"org"_s, u"gov"_s, u"edu"_s, u"ac"_s, u"mil"_s, u"bj"_s, u"sh"_s,
        u"tj"_s,  u"cq"_s,  u"he"_s,  u"sx"_s,  u"nm"_s,  u"ln"_s, u"jl"_s,  u"hl"_s, u"js"_s,
        u"zj"_s,  u"ah"_s,  u"fj"_s,  u"jx"_s,  u"sd"_s,  u"ha"_s, u"hb"_s,  u"hn"_s, u"gd"_s,
        u"gx"_s,  u"hi"_s,  u"sc"_s,  u"gz"_s,  u"yn"_s,  u"xz"_s, u"sn"_s,  u"gs"_s, u"qh"_s,
        u"nx"_s,  u"xj"_s,  u"tw"_s,  u"hk"_s,  u"mo"_s,
    };
    return levels;
}

bool isCn(const QString &name)
{
    return name.endsWith(u".cn"_s);
}

// The last `count` labels of a name.
QString lastLabels(const QStringList &labels, qsizetype count)
{
    // When there are fewer labels than count, the whole name is kept: labels {"a","cn"} with count
    // 3 give "a.cn".
    return labels.mid(std::max<qsizetype>(0, labels.size() - count)).join(u'.');
}

} // namespace

QUrl RegistrationProvider::bootstrapUrl()
{
    return QUrl(u"https://data.iana.org/rdap/dns.json"_s);
}

Pacer::Limits RegistrationProvider::defaultRdapLimits()
{
    return {4, 10, 1000};
}

Pacer::Limits RegistrationProvider::defaultWhoisLimits()
{
    return {1, 1, 1000};
}

RegistrationProvider::RegistrationProvider(Protocols protocols, QObject *parent)
    : MeasureProvider(parent)
    , m_protocols(protocols)
    , m_cacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
    , m_timeoutMs(LiveHttp::defaultTimeoutMs())
    , m_rdapLimits(Pacer::chosenLimits(u"rdap"_s, defaultRdapLimits()))
    , m_whoisLimits(Pacer::chosenLimits(ServiceTable::key(Service::Whois), defaultWhoisLimits()))
{
    // Started once, so the times of kept answers and the age checks use one monotonic clock.
    m_clock.start();
}

QString RegistrationProvider::name() const
{
    return m_protocols == Protocols::WhoisOnly ? u"whois"_s : u"rdap"_s;
}

QString RegistrationProvider::columnHeader() const
{
    return u"域名注册"_s;
}

void RegistrationProvider::setCacheFolder(const QString &folder)
{
    m_cacheFolder = folder;
}

void RegistrationProvider::setRdapLimits(const Pacer::Limits &limits)
{
    m_rdapLimits = limits;
    // Forgetting which pacers got limits makes the next request through each key apply the new
    // ones.
    m_limitedPacers.clear();
}

void RegistrationProvider::setWhoisLimits(const Pacer::Limits &limits)
{
    m_whoisLimits = limits;
    m_limitedPacers.clear();
}

void RegistrationProvider::applyLimits(const QString &pacerKey, const Pacer::Limits &limits)
{
    // setLimits runs once per key until the limits change, not on every request.
    if (m_limitedPacers.contains(pacerKey))
        return;
    m_limitedPacers.insert(pacerKey);
    Pacer::forKey(pacerKey).setLimits(limits);
}

QString RegistrationProvider::cacheFile() const
{
    // A file read from an overriding host (the simulator) never stands in for the real one.
    QString name = u"rdap-dns.json"_s;
    if (ServiceTable::isOverridden(Service::Rdap)) {
        const ServiceTable::Endpoint e = ServiceTable::endpoint(Service::Rdap);
        QString host = e.host;
        // IPv6 brackets and colons are removed or replaced so the host fits in a file name: host
        // "::1" on port 8080 gives rdap-dns-__1-8080.json.
        host.remove(u'[').remove(u']').replace(u':', u'_');
        name = u"rdap-dns-%1-%2.json"_s.arg(host).arg(e.port);
    }
    return QDir(m_cacheFolder).filePath(name);
}

void RegistrationProvider::prepare(std::function<void(std::optional<Failure>)> done)
{
    // A loaded file older than a day, or a failed load, is reset to Absent so loadBootstrap tries
    // again. A load still in progress is left to finish.
    const bool stale = m_state == BootstrapState::Loaded
        && m_bootstrapDate.secsTo(QDateTime::currentDateTimeUtc()) > BootstrapLifeSecs;
    if (m_state == BootstrapState::Failed || stale)
        m_state = BootstrapState::Absent;
    // done always gets no failure. A bootstrap failure shows up later in the cells of names that
    // need RDAP.
    loadBootstrap([done = std::move(done)] { done(std::nullopt); });
}

void RegistrationProvider::loadBootstrap(std::function<void()> then)
{
    // WHOIS alone needs no file of RDAP servers.
    if (m_protocols == Protocols::WhoisOnly) {
        then();
        return;
    }
    // Failed counts as settled, and only prepare resets it, so look-ups between two prepares do
    // not retry the download.
    if (m_state == BootstrapState::Loaded || m_state == BootstrapState::Failed) {
        then();
        return;
    }
    // Every caller is queued before the Loading check, so callers arriving mid-load are all run by
    // bootstrapReady.
    m_waitingForBootstrap.append(std::move(then));
    if (m_state == BootstrapState::Loading)
        return;
    m_state = BootstrapState::Loading;

    const QFileInfo cached(cacheFile());
    // A cached file is used only when its modification time is under a day old and it parses.
    // Otherwise the download below runs.
    if (cached.exists()
        && cached.lastModified().secsTo(QDateTime::currentDateTime()) < BootstrapLifeSecs) {
        QFile file(cached.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            Outcome<RdapBootstrap> parsed = RdapBootstrap::parse(file.read(BootstrapMaxBytes));
            if (parsed.isAnswer()) {
                m_bootstrap = std::move(parsed.value());
                m_bootstrapDate = cached.lastModified().toUTC();
                m_bootstrapFailure.reset();
                bootstrapReady();
                return;
            }
        }
    }

    LiveRequest request;
    request.service = Service::Rdap;
    request.url = bootstrapUrl();
    request.maxBytes = BootstrapMaxBytes;
    request.timeoutMs = m_timeoutMs;
    // A non-200 status becomes an HttpStatus failure with the code, which the cells of RDAP names
    // later show.
    LiveHttp::get(request, this, [this](Outcome<HttpAnswer> answer) {
        if (answer.isFailure())
            bootstrapArrived(answer.failure());
        else if (answer.value().status != 200)
            bootstrapArrived(Failure{FailureCause::HttpStatus, answer.value().status, {}});
        else
            bootstrapArrived(std::move(answer.value().body));
    });
}

void RegistrationProvider::bootstrapArrived(const Outcome<QByteArray> &body)
{
    // An answer that arrives when no load is in progress is ignored.
    if (m_state != BootstrapState::Loading)
        return;
    if (body.isAnswer()) {
        Outcome<RdapBootstrap> parsed = RdapBootstrap::parse(body.value());
        if (parsed.isAnswer()) {
            m_bootstrap = std::move(parsed.value());
            m_bootstrapDate = QDateTime::currentDateTimeUtc();
            m_bootstrapFailure.reset();
            QDir().mkpath(m_cacheFolder);
            // QSaveFile replaces the cache file only on commit, so a failed write leaves the old
            // copy in place.
            QSaveFile file(cacheFile());
            if (file.open(QIODevice::WriteOnly)) {
                file.write(body.value());
                file.commit();
            }
        } else {
            m_bootstrapFailure = parsed.failure();
        }
    } else {
        m_bootstrapFailure = body.failure();
    }
    // A download that failed falls back on an old copy, which is better than no RDAP at all.
    if (!m_bootstrap) {
        QFile file(cacheFile());
        if (file.open(QIODevice::ReadOnly)) {
            Outcome<RdapBootstrap> parsed = RdapBootstrap::parse(file.read(BootstrapMaxBytes));
            if (parsed.isAnswer()) {
                m_bootstrap = std::move(parsed.value());
                m_bootstrapDate = QFileInfo(file).lastModified().toUTC();
            }
        }
    }
    bootstrapReady();
}

void RegistrationProvider::bootstrapReady()
{
    // The state is Loaded whenever any bootstrap is held, even a stale one. With Failed, fetch
    // fails the names that need RDAP.
    m_state = m_bootstrap ? BootstrapState::Loaded : BootstrapState::Failed;
    // The queue is taken out first, so a callback that calls loadBootstrap again sees an empty
    // queue and a settled state.
    const QList<std::function<void()>> waiting = std::exchange(m_waitingForBootstrap, {});
    QPointer<RegistrationProvider> alive(this);
    for (const auto &then : waiting) {
        // A callback may delete the provider. The QPointer stops the loop before the next callback
        // runs on freed members.
        if (!alive)
            return;
        then();
    }
}

QString RegistrationProvider::registrableName(const QString &cell) const
{
    QString name = cell.trimmed().toLower();
    for (const QString &scheme : {u"http://"_s, u"https://"_s}) {
        if (name.startsWith(scheme))
            name.remove(0, scheme.size());
    }
    // Cuts at the first path, query, fragment or port character: "a.com:8080/x" becomes "a.com".
    const qsizetype end = name.indexOf(QRegularExpression(u"[/?#:]"_s));
    if (end >= 0)
        name.truncate(end);
    while (name.endsWith(u'.'))
        name.chop(1);
    // Empty labels, whitespace and these characters reject the cell. lookUp turns the empty result
    // into 域名无效.
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u".."_s)
        || name.contains(QRegularExpression(u"[\\s@\\\\\"'<>]"_s)))
        return {};
    const QStringList labels = name.split(u'.');
    if (labels.size() < 2)
        return {};
    if (isCn(name)) {
        const bool secondLevel
            = labels.size() >= 3 && cnSecondLevels().contains(labels.at(labels.size() - 2));
        return lastLabels(labels, secondLevel ? 3 : 2);
    }
    if (m_bootstrap) {
        if (const auto found = m_bootstrap->match(name))
            return lastLabels(labels, found->suffix.count(u'.') + 2);
    }
    // With no bootstrap or no listed suffix, the last two labels are taken.
    return lastLabels(labels, 2);
}

MeasureValue RegistrationProvider::cellValue(const Outcome<RegistrationRecord> &outcome)
{
    if (outcome.isAnswer())
        return MeasureValue::answer(outcome.value().cellText());
    const Failure &failure = outcome.failure();
    // These two say more in their own words than the cause's general text.
    if ((failure.cause == FailureCause::NotConfigured || failure.detail == InvalidName)
        && !failure.detail.isEmpty())
        return MeasureValue::failure(failure.detail);
    return MeasureValue::failure(failure.text());
}

void RegistrationProvider::measure(const QStringList &domains, std::function<void(Values)> done)
{
    measureEach(domains, std::move(done), [this](qsizetype, const QString &domain, Give give) {
        lookUp(domain, [give](Outcome<RegistrationRecord> outcome) { give(cellValue(outcome)); });
    });
}

void RegistrationProvider::setKeptAnswers(int maxCount, int lifeMs)
{
    m_maxKept = maxCount;
    m_keptLifeMs = lifeMs;
}

void RegistrationProvider::lookUp(const QString &domain, RecordCallback done)
{
    // The registrable name depends on the bootstrap's suffixes, so it waits for the file.
    loadBootstrap([this, domain, done = std::move(done)]() mutable {
        const QString name = registrableName(domain);
        if (name.isEmpty()) {
            done(Failure{FailureCause::Unparsable, 0, InvalidName});
            return;
        }
        // keptRecord evicts expired and surplus entries before it looks the name up.
        if (const RegistrationRecord *kept = keptRecord(name)) {
            done(*kept);
            return;
        }
        // fetch runs only when wait returns true. Otherwise done stays with m_asks until the
        // request already made for this name is answered.
        if (!m_asks.wait(name, std::move(done)))
            return;
        fetch(name, [this, name](Outcome<RegistrationRecord> outcome) { answered(name, outcome); });
    });
}

const RegistrationRecord *RegistrationProvider::keptRecord(const QString &name)
{
    const qint64 now = m_clock.elapsed();
    // Drops from the front while the oldest entry is older than m_keptLifeMs, or while there are
    // more entries than m_maxKept. With 20000 allowed and 20001 entries, one is dropped.
    while (!m_keptOrder.empty()
           && (now - m_keptOrder.front().second > m_keptLifeMs
               || qsizetype(m_keptOrder.size()) > m_maxKept)) {
        const auto &[oldName, at] = m_keptOrder.front();
        // A name kept again later has a newer entry further on.
        if (auto kept = m_kept.find(oldName); kept != m_kept.end() && kept->at == at)
            m_kept.erase(kept);
        m_keptOrder.pop_front();
    }
    const auto kept = m_kept.constFind(name);
    // The pointer points into m_kept and is valid only until m_kept changes.
    return kept == m_kept.constEnd() ? nullptr : &kept->record;
}

void RegistrationProvider::answered(const QString &name, const Outcome<RegistrationRecord> &outcome)
{
    // Failures are never kept, and m_maxKept 0 keeps nothing.
    if (outcome.isAnswer() && m_maxKept > 0) {
        const qint64 now = m_clock.elapsed();
        m_kept.insert(name, {outcome.value(), now});
        m_keptOrder.emplace_back(name, now);
        keptRecord(name); // drops the oldest beyond the count
    }
    // Hands the outcome to the callbacks m_asks holds for the name.
    m_asks.answer(name, outcome, this);
}

void RegistrationProvider::fetch(const QString &name, RecordCallback done)
{
    // .cn names always go to WHOIS. In WhoisOnly mode, other suffixes go there only when the whois
    // service has been pointed at a server.
    if (isCn(name) || m_protocols == Protocols::WhoisOnly) {
        if (isCn(name) || ServiceTable::isOverridden(Service::Whois))
            lookUpWhois(name, std::move(done));
        else
            done(Failure{FailureCause::NotConfigured, 0, u"无WHOIS服务"_s});
        return;
    }
    // Without the file nobody knows whether the suffix has RDAP.
    if (!m_bootstrap) {
        // Without a bootstrap, the failure of its load is reported, or NotConfigured when none was
        // recorded.
        done(m_bootstrapFailure.value_or(Failure{FailureCause::NotConfigured, 0, {}}));
        return;
    }
    // domainUrl is invalid when no suffix is listed or the name has no ASCII form. WHOIS is then
    // used, but only when configured.
    if (const QUrl url = m_bootstrap->domainUrl(name); url.isValid()) {
        lookUpRdap(name, url, std::move(done));
        return;
    }
    if (ServiceTable::isOverridden(Service::Whois)) {
        lookUpWhois(name, std::move(done));
        return;
    }
    done(Failure{FailureCause::NotConfigured, 0, u"无RDAP/WHOIS"_s});
}

void RegistrationProvider::lookUpRdap(const QString &name, const QUrl &url,
                                      std::function<void(Outcome<RegistrationRecord>)> done)
{
    Q_UNUSED(name);
    LiveRequest request;
    request.service = Service::Rdap;
    request.url = url;
    request.headers = {{"Accept", "application/rdap+json, application/json"}};
    request.maxBytes = RdapMaxBytes;
    request.timeoutMs = m_timeoutMs;
    // 404 is the registry's "no such name"; RdapAnswer tells it from a web server's 404 page.
    request.answerStatuses = {404};
    // The pacer key is per RDAP host, so each registry server gets its own limits.
    request.pacerKey = u"rdap "_s + url.host();
    applyLimits(request.pacerKey, m_rdapLimits);
    LiveHttp::get(request, this, [done = std::move(done)](Outcome<HttpAnswer> answer) {
        if (answer.isFailure())
            done(answer.failure());
        else
            done(RdapAnswer::read(answer.value().status, answer.value().body));
    });
}

void RegistrationProvider::lookUpWhois(const QString &name,
                                       std::function<void(Outcome<RegistrationRecord>)> done)
{
    // All WHOIS queries go through the whois service's one pacer key.
    applyLimits(ServiceTable::key(Service::Whois), m_whoisLimits);
    WhoisClient::query(
        name, this,
        [done = std::move(done)](Outcome<QString> text) {
            if (text.isFailure())
                done(text.failure());
            else
                done(WhoisAnswer::read(text.value()));
        },
        m_timeoutMs);
}
