/*
 * Measures a column of names against Baidu. measure() makes one shared Batch per call and sends
 * one paced LiveHttp request per name; each answer goes through valueOf, which reads the page by
 * kind, and cellOf, which makes the cell, and is then settled into the batch slot at the name's
 * index. Each waiting request is also kept as a PendingName in a list shared by all three columns,
 * so a bot check in any answer pauses the "baidu" pacer and fails every waiting name of every
 * column at once. The batch's callback runs when its last slot is settled.
 */
#include "baiduprovider.h"

#include "baidupage.h"

#include "fetch/livehttp.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One name's request while it waits or runs: the context of its call, so that failing it
// early (after a bot check) also drops the call.
class PendingName : public QObject
{
public:
    using QObject::QObject;
    // The name's call to Batch::settle, with its index already bound.
    std::function<void(MeasureValue)> report;
};

// Every Baidu request not yet answered, of every column.
QList<QPointer<PendingName>> &pendingNames()
{
    // One list for every BaiduProvider instance. The QPointer entries turn null once their
    // PendingName is deleted, and the loop below skips those.
    static QList<QPointer<PendingName>> names;
    return names;
}

void failEveryPendingName(const Failure &failure)
{
    // The shared list is emptied before any report runs, so names added while the loop runs are
    // not failed by this bot check.
    const QList<QPointer<PendingName>> names = std::exchange(pendingNames(), {});
    for (const QPointer<PendingName> &name : names) {
        if (!name)
            continue;
        // The callback is moved out first because it lives inside the object that is deleted next.
        // Reporting last means anything the report sets off no longer finds this name.
        const std::function<void(MeasureValue)> report = std::move(name->report);
        delete name.data();
        report(MeasureValue::failure(failure.text()));
    }
}

// The checks run in order. A fetch failure passes through. A redirect to the bot check becomes
// BotCheck, and any other status of 300 or more becomes Unparsable. An empty body becomes
// EmptyBody. Only then is the page read. For example, a 302 to wappass gives BotCheck, while a 302
// to another address gives Unparsable.
Outcome<QString> valueOf(BaiduProvider::Kind kind, const Outcome<HttpAnswer> &outcome)
{
    if (outcome.isFailure())
        return outcome.failure();
    const HttpAnswer &answer = outcome.value();
    if (BaiduPage::isBotCheckRedirect(answer))
        return Failure{FailureCause::BotCheck, answer.status,
                       u"redirected to "_s + QString::fromLatin1(answer.header("Location"))};
    if (answer.status >= 300)
        return Failure{FailureCause::Unparsable, answer.status,
                       u"redirected to "_s + QString::fromLatin1(answer.header("Location"))};
    if (answer.body.isEmpty())
        return Failure{FailureCause::EmptyBody, 0, {}};
    const QString page = BaiduPage::text(answer);
    return kind == BaiduProvider::Kind::RelatedWord ? BaiduPage::relatedWord(page)
                                                    : BaiduPage::count(page);
}

MeasureValue cellOf(const Outcome<QString> &value)
{
    return value.isAnswer() ? MeasureValue::answer(value.value())
                            : MeasureValue::failure(value.failure().text());
}

// What is searched for: the name as it stands for the counts; for the related word, its first
// label without "http://" and "www.", as the classic column asks.
QString queryOf(BaiduProvider::Kind kind, QString domain)
{
    domain = domain.trimmed();
    switch (kind) {
    case BaiduProvider::Kind::Index:
        return u"site:"_s + domain;
    case BaiduProvider::Kind::Links:
        return u"domain:"_s + domain;
    case BaiduProvider::Kind::RelatedWord:
        domain.remove(u"http://"_s);
        domain.remove(u"www."_s);
        return domain.section(u'.', 0, 0);
    }
    return domain;
}

// values is indexed like the domains of the call, and left counts the slots not yet settled.
struct Batch
{
    MeasureProvider::Values values;
    int left = 0;
    std::function<void(MeasureProvider::Values)> done;

    void settle(qsizetype index, MeasureValue value)
    {
        values[index] = std::move(value);
        // When the count reaches zero, done receives every slot.
        if (--left == 0)
            done(values);
    }
};

} // namespace

BaiduProvider::BaiduProvider(Kind kind, QObject *parent)
    : MeasureProvider(parent)
    , m_kind(kind)
{
    // A function-local static is initialised once per process, so only the first provider
    // constructed sets limits; later providers leave the pacer's limits as they are.
    static const bool limitsSet = [] {
        Pacer::forKey(pacerKey()).setLimits(Pacer::chosenLimits(pacerKey(), defaultLimits()));
        return true;
    }();
    Q_UNUSED(limitsSet);
}

QString BaiduProvider::name() const
{
    return u"baidu"_s;
}

QString BaiduProvider::columnHeader() const
{
    switch (m_kind) {
    case Kind::Index:
        return u"百度收录"_s;
    case Kind::Links:
        return u"百度反链"_s;
    case Kind::RelatedWord:
        return u"百度相近词"_s;
    }
    return {};
}

QString BaiduProvider::pacerKey()
{
    return u"baidu"_s;
}

Pacer::Limits BaiduProvider::defaultLimits()
{
    return {1, 1, 1000};
}

QUrl BaiduProvider::requestUrl(Kind kind, const QString &domain)
{
    // The whole query is percent-encoded, ":" included, so "site:a.com" goes out as
    // "site%3Aa.com".
    return QUrl::fromEncoded("https://www.baidu.com/s?wd="
                             + QUrl::toPercentEncoding(queryOf(kind, domain)) + "&rn=10&ie=utf-8");
}

void BaiduProvider::measure(const QStringList &domains, std::function<void(Values)> done)
{
    // An empty list is answered at once with no values and sends no request.
    if (domains.isEmpty()) {
        done({});
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->values.resize(domains.size());
    batch->left = int(domains.size());
    batch->done = std::move(done);
    Pacer &pacer = Pacer::forKey(pacerKey());
    const Failure paused{FailureCause::BotCheck, 0, u"paused after a bot check"_s};
    for (qsizetype i = 0; i < domains.size(); ++i) {
        // A name met while the shared pacer is paused still counts in the batch; it gets the pause
        // failure without a request.
        if (pacer.isPaused()) {
            batch->settle(i, MeasureValue::failure(paused.text()));
            continue;
        }
        auto *pending = new PendingName(this);
        pending->report = [batch, i](MeasureValue value) { batch->settle(i, std::move(value)); };
        pendingNames().append(pending);

        LiveRequest request;
        request.service = Service::Baidu;
        request.url = requestUrl(m_kind, domains.at(i));
        request.maxBytes = MaxPageBytes;
        request.pacerKey = pacerKey();
        const Kind kind = m_kind;
        // The PendingName is the context of the call, so deleting it in failEveryPendingName drops
        // this callback.
        LiveHttp::get(request, pending, [pending, kind](Outcome<HttpAnswer> outcome) {
            // The name leaves the shared list before any bot-check handling, so
            // failEveryPendingName never fails it a second time; its own failure is reported
            // below.
            pendingNames().removeOne(pending);
            const std::function<void(MeasureValue)> report = std::move(pending->report);
            pending->deleteLater();
            const Outcome<QString> value = valueOf(kind, outcome);
            // Only a BotCheck failure pauses the pacer and fails the others. Other failures affect
            // this name alone.
            if (value.isFailure() && value.failure().cause == FailureCause::BotCheck) {
                Pacer::forKey(pacerKey()).pauseFor(BotCheckPauseMs);
                failEveryPendingName(value.failure());
            }
            report(cellOf(value));
        });
    }
}
