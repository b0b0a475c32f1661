#pragma once

#include "fetch/outcome.h"
#include "fetch/pacer.h"
#include "query/cdxanswer.h"
#include "query/sharedasks.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class ResultStore;

// The Wayback Machine's captures of names' home pages, one CDX request per name: asks for the
// same name at once share that request, and answers are kept for the rest of the run (and,
// with a store, for its cache days), so the three archive columns and the history chart cost
// one request together. The archive allows about 24 requests a minute and blocks an address
// that keeps going after a 429, hence one request at a time through the "wayback" pacer.
class WaybackArchive : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(Outcome<CaptureYears>)>;

    static QString pacerKey();
    static Pacer::Limits defaultLimits();
    // The measure the per-year counts are stored under, with provider "wayback".
    static QString storeMeasure();
    static QString providerName();
    // The name the archive is asked about: lower case, ASCII (punycode), without scheme, path,
    // port or "www." (DomainLines::domainOf); empty when the cell holds no domain name.
    static QString archiveName(const QString &cell);
    static QUrl cdxUrl(const QString &name);

    explicit WaybackArchive(QObject *parent = nullptr);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // A fresh stored answer (within `cacheDays`, 0: none) answers before a request, and every
    // answer that came by request is recorded. Not owned; nullptr turns it off.
    void setStore(ResultStore *store, int cacheDays);

    // The captures of the domain's home page. `done` runs exactly once, at once when the
    // answer is at hand, unless the archive is destroyed first.
    void captures(const QString &domain, Done done);
    // CDX requests sent so far.
    int requestsSent() const { return m_requests; }

private:
    void fetch(const QString &name);
    void settle(const QString &name, const Outcome<CaptureYears> &outcome);

    int m_timeoutMs;
    QPointer<ResultStore> m_store;
    int m_cacheDays = 0;
    int m_requests = 0;
    SharedAsks<Outcome<CaptureYears>> m_asks; // names with a request in flight
    // Bounded: a run over a day's deletions keeps its last names, not every name.
    QCache<QString, CaptureYears> m_known;
    // The archive's refusal of a name stands for the run; other failures are asked again.
    QCache<QString, Failure> m_blocked;
};
