/*
 * Supplies the popularity-rank column: prepare has the cache make a list ready and keeps its
 * failure, and measure looks each domain up in that list. Status text and its changes come
 * straight from the cache.
 */
#include "query/trancoprovider.h"

#include "query/trancocache.h"

using namespace Qt::StringLiterals;

TrancoProvider::TrancoProvider(QObject *parent)
    : MeasureProvider(parent)
    , m_cache(new TrancoCache(this))
{
    connect(m_cache, &TrancoCache::statusChanged, this, &TrancoProvider::statusChanged);
}

QString TrancoProvider::name() const
{
    return u"tranco"_s;
}

QString TrancoProvider::columnHeader() const
{
    return u"Tranco排名"_s;
}

QString TrancoProvider::statusText() const
{
    return m_cache->statusText();
}

void TrancoProvider::prepare(std::function<void(std::optional<Failure>)> done)
{
    m_cache->ensure([this, done = std::move(done)](std::optional<Failure> failure) {
        // Kept even when empty, so measure can report why there is no list; a later success clears
        // it.
        m_failure = failure;
        done(failure);
    });
}

void TrancoProvider::measure(const QStringList &domains, std::function<void(Values)> done)
{
    const TrancoList &list = m_cache->list();
    Values values;
    values.reserve(domains.size());
    if (list.isEmpty()) {
        const Failure failure
            = m_failure.value_or(Failure{FailureCause::NotConfigured, 0, u"no list loaded"_s});
        for (qsizetype i = 0; i < domains.size(); ++i)
            values.append(MeasureValue::failure(failure.text()));
    } else {
        for (const QString &domain : domains) {
            const int rank = list.rank(domain);
            // Unlisted names show X rather than a number; values keep the order of domains.
            values.append(MeasureValue::answer(rank > 0 ? QString::number(rank) : u"X"_s));
        }
    }
    done(std::move(values));
}
