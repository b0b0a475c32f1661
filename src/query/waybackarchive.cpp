/*
 * Answers "which years was this name's home page captured" for a table cell. Each ask is tried
 * against five sources in turn: the run's kept answers, the run's kept refusals, a request already
 * in flight for the same name, a fresh answer in the store, and finally a new CDX request. fetch
 * sends one request through the shared "wayback" pacer. settle files the outcome in the caches and
 * the store, then answers every caller waiting on that name through m_asks.
 */
#include "query/waybackarchive.h"

#include "fetch/livehttp.h"
#include "fetch/servicetable.h"
#include "model/domainlines.h"
#include "store/resultstore.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// QCache counts each insert here at its default cost of 1, so this is the number of names kept
// before the least recently used are dropped.
constexpr int KeptAnswers = 50'000;
// The refusal cache's limit, counted the same way: one unit per refused name.
constexpr int KeptRefusals = 10'000;

} // namespace

QString WaybackArchive::pacerKey()
{
    return u"wayback"_s;
}

Pacer::Limits WaybackArchive::defaultLimits()
{
    // About 24 a minute: one request every 2.5 s, never two at once.
    return {1, 1, 2500};
}

QString WaybackArchive::storeMeasure()
{
    return u"archive_years"_s;
}

QString WaybackArchive::providerName()
{
    return u"wayback"_s;
}

QString WaybackArchive::archiveName(const QString &cell)
{
    QString name = DomainLines::domainOf(cell);
    if (name.startsWith(u"www."_s))
        name.remove(0, 4);
    if (!name.contains(u'.'))
        return {};
    return QString::fromLatin1(QUrl::toAce(name));
}

QUrl WaybackArchive::cdxUrl(const QString &name)
{
    QUrl url(u"https://web.archive.org/cdx/search/cdx"_s);
    QUrlQuery query;
    // collapse=timestamp:4 keeps one capture for each distinct leading four timestamp digits, the
    // year, so the answer holds at most one row per year.
    query.setQueryItems({{u"url"_s, name},
                         {u"output"_s, u"json"_s},
                         {u"fl"_s, u"timestamp"_s},
                         {u"collapse"_s, u"timestamp:4"_s},
                         {u"showSkipCount"_s, u"true"_s},
                         {u"lastSkipTimestamp"_s, u"true"_s}});
    url.setQuery(query);
    return url;
}

WaybackArchive::WaybackArchive(QObject *parent)
    : QObject(parent)
    , m_timeoutMs(LiveHttp::defaultTimeoutMs())
    , m_known(KeptAnswers)
    , m_blocked(KeptRefusals)
{
    // Every construction sets the limits of the pacer shared under this key, so all archives in
    // the process pace together.
    Pacer::forKey(pacerKey()).setLimits(Pacer::chosenLimits(pacerKey(), defaultLimits()));
}

void WaybackArchive::setStore(ResultStore *store, int cacheDays)
{
    m_store = store;
    m_cacheDays = cacheDays;
}

void WaybackArchive::captures(const QString &domain, Done done)
{
    const QString name = archiveName(domain);
    if (name.isEmpty()) {
        done(Failure{FailureCause::BadRequest, 0, u"no domain name"_s});
        return;
    }
    if (const CaptureYears *known = m_known.object(name)) {
        done(*known);
        return;
    }
    if (const Failure *refusal = m_blocked.object(name)) {
        done(*refusal);
        return;
    }
    // A second ask for a name whose request is still open joins that request instead of sending
    // another.
    if (m_asks.isAsking(name)) {
        m_asks.wait(name, std::move(done));
        return;
    }
    // The store is read only when one is set and open and cacheDays is above 0. Stored text that
    // CaptureYears::fromText cannot read falls through to a live request.
    if (m_store && m_cacheDays > 0 && m_store->isOpen()) {
        if (const auto stored
            = m_store->cachedAnswer(name, storeMeasure(), providerName(), m_cacheDays)) {
            if (const auto years = CaptureYears::fromText(stored->text)) {
                // A stored answer is kept for the run but not recorded again, so its age in the
                // store is unchanged.
                m_known.insert(name, new CaptureYears(*years));
                done(*years);
                return;
            }
        }
    }
    // done is registered before the request goes out, so the answer settle hands to m_asks reaches
    // it.
    m_asks.wait(name, std::move(done));
    fetch(name);
}

void WaybackArchive::fetch(const QString &name)
{
    LiveRequest request;
    request.service = Service::Wayback;
    request.url = cdxUrl(name);
    request.maxBytes = CdxAnswer::MaxBytes;
    request.timeoutMs = m_timeoutMs;
    request.pacerKey = pacerKey();
    // The archive says in the body why it refuses a name; those statuses come back whole.
    request.answerStatuses = {400, 401, 403, 404, 451, 500, 502, 503};
    // Counted when sent, so requests that later fail are included.
    ++m_requests;
    LiveHttp::get(request, this, [this, name](Outcome<HttpAnswer> answer) {
        if (answer.isFailure())
            settle(name, answer.failure());
        else
            settle(name, CdxAnswer::parse(answer.value().status, answer.value().body));
    });
}

void WaybackArchive::settle(const QString &name, const Outcome<CaptureYears> &outcome)
{
    // Answers are kept and recorded. Only a Blocked failure is kept for the run. A timeout or any
    // other failure is kept nowhere, so the next ask for the name sends a new request.
    if (outcome.isAnswer()) {
        m_known.insert(name, new CaptureYears(outcome.value()));
        if (m_store && m_store->isOpen())
            m_store->recordValue(name, storeMeasure(), providerName(),
                                 MeasureValue::answer(outcome.value().toText()));
    } else if (outcome.failure().cause == FailureCause::Blocked) {
        m_blocked.insert(name, new Failure(outcome.failure()));
    }
    // Every waiter for the name gets this same outcome, whatever its kind.
    m_asks.answer(name, outcome, this);
}
