/*
 * Measures a page-rank value for domains through the OpenPageRank JSON service. measure() reduces
 * each domain to a bare lower-case name, asks each distinct name once in chunks of at most
 * MaxNamesPerRequest, and fills every input cell from the shared results when the last chunk
 * returns. measureChunk() sends one GET through LiveHttp with the key header and turns the reply
 * into one outcome per name: readAnswer() for a success, refusal() for a refused request. A 404
 * entry becomes the answer "X"; anything else out of shape becomes a failure.
 */
#include "openpagerankprovider.h"

#include "fetch/livehttp.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MaxAnswerBytes = qint64(1) * 1024 * 1024;

// Gives the same failure to every name of a request, so a whole-request problem still yields one
// outcome per name.
QList<Outcome<QString>> every(qsizetype count, const Failure &failure)
{
    return QList<Outcome<QString>>(count, Outcome<QString>(failure));
}

// {"status":false,"error":"…"}: the service refused the whole request.
std::optional<Failure> refusal(const QJsonObject &root)
{
    // Only an explicit boolean false counts as a refusal; a missing status, or true, lets the
    // entry list be read.
    const QJsonValue status = root.value(u"status"_s);
    if (!status.isBool() || status.toBool())
        return std::nullopt;
    const QString error = root.value(u"error"_s).toString().trimmed();
    const QString detail = u"OpenPageRank: "_s + (error.isEmpty() ? u"refused"_s : error);
    if (error.contains(u"key"_s, Qt::CaseInsensitive))
        return Failure{FailureCause::NotConfigured, 0, detail};
    return Failure{FailureCause::Blocked, 0, detail};
}

Outcome<QString> rankOf(const QJsonObject &entry)
{
    // A missing or non-integer status_code reads as -1 and so falls to the unparsable case below.
    const int status = entry.value(u"status_code"_s).toInt(-1);
    if (status == 404)
        return u"X"_s;
    if (status != 200) {
        if (status >= 400)
            return Failure{FailureCause::HttpStatus, status,
                           entry.value(u"error"_s).toString().left(200)};
        return Failure{FailureCause::Unparsable, 0, u"entry without a status"_s};
    }
    // The integer comes as a number, and in some answers as a string.
    const QJsonValue value = entry.value(u"page_rank_integer"_s);
    // For a number, ok comes from isDouble; for a string, from toInt, so "7" gives 7 while "7.0"
    // fails. The rank must then be a whole number from 0 to 10: 3.5 fails because floor(3.5) is 3.
    bool ok = value.isDouble();
    double rank = value.toDouble();
    if (value.isString())
        rank = value.toString().toInt(&ok);
    if (!ok || rank != std::floor(rank) || rank < 0 || rank > 10)
        return Failure{FailureCause::Unparsable, 0, u"page_rank_integer out of shape"_s};
    return QString::number(int(rank));
}

} // namespace

OpenPageRankProvider::OpenPageRankProvider(QString apiKey, QObject *parent)
    : MeasureProvider(parent)
    , m_apiKey(std::move(apiKey).trimmed())
{
    // The static initialiser runs once per process, on the first provider built, setting the
    // shared pacer limits for the service key.
    static const bool limitsSet = [] {
        const QString key = ServiceTable::key(Service::OpenPageRank);
        Pacer::forKey(key).setLimits(Pacer::chosenLimits(key, defaultLimits()));
        return true;
    }();
    Q_UNUSED(limitsSet);
}

QString OpenPageRankProvider::name() const
{
    return u"openpagerank"_s;
}

QString OpenPageRankProvider::columnHeader() const
{
    return u"OPR值"_s;
}

bool OpenPageRankProvider::isConfigured() const
{
    return !m_apiKey.isEmpty();
}

QString OpenPageRankProvider::why() const
{
    return isConfigured() ? QString() : u"OpenPageRank 需要 API 密钥"_s;
}

Pacer::Limits OpenPageRankProvider::defaultLimits()
{
    return {2, 5, 1000};
}

QString OpenPageRankProvider::nameForm(const QString &domain)
{
    QString name = domain.trimmed().toLower();
    for (const QString &prefix : {u"http://"_s, u"https://"_s, u"www."_s}) {
        if (name.startsWith(prefix))
            name.remove(0, prefix.size());
    }
    while (name.endsWith(u'/'))
        name.chop(1);
    return name;
}

QUrl OpenPageRankProvider::requestUrl(const QStringList &names)
{
    // The brackets of domains[] are written already encoded, and each name is percent-encoded, so
    // fromEncoded keeps the URL as built.
    QByteArray url = "https://openpagerank.com/api/v1.0/getPageRank";
    for (qsizetype i = 0; i < names.size(); ++i)
        url += (i == 0 ? "?" : "&") + QByteArray("domains%5B%5D=")
            + QUrl::toPercentEncoding(names.at(i));
    return QUrl::fromEncoded(url);
}

QList<Outcome<QString>> OpenPageRankProvider::readAnswer(const QByteArray &json,
                                                         const QStringList &names)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return every(names.size(),
                     Failure{FailureCause::Unparsable, 0, u"OpenPageRank's answer is no JSON"_s});
    const QJsonObject root = document.object();
    if (const std::optional<Failure> refused = refusal(root))
        return every(names.size(), *refused);
    const QJsonValue response = root.value(u"response"_s);
    if (!response.isArray())
        return every(names.size(),
                     Failure{FailureCause::Unparsable, 0, u"no response list in the answer"_s});

    // Entries are keyed by the same name form as the request, so the answer's spelling of a domain
    // need not match; for a domain listed twice the first entry wins.
    QHash<QString, QJsonObject> entries;
    for (const QJsonValue &item : response.toArray()) {
        const QJsonObject entry = item.toObject();
        const QString domain = nameForm(entry.value(u"domain"_s).toString());
        if (!domain.isEmpty() && !entries.contains(domain))
            entries.insert(domain, entry);
    }
    QList<Outcome<QString>> values;
    values.reserve(names.size());
    // Each name gets one outcome in request order; a name the answer leaves out fails alone rather
    // than failing the request.
    for (const QString &name : names) {
        const auto found = entries.constFind(name);
        if (found == entries.constEnd())
            values.append(Failure{FailureCause::Unparsable, 0, u"name missing from the answer"_s});
        else
            values.append(rankOf(*found));
    }
    return values;
}

void OpenPageRankProvider::measureChunk(const QStringList &names,
                                        std::function<void(QList<Outcome<QString>>)> done)
{
    LiveRequest request;
    request.service = Service::OpenPageRank;
    request.url = requestUrl(names);
    request.headers = {{"API-OPR", m_apiKey.toUtf8()}, {"Accept", "application/json"}};
    request.maxBytes = MaxAnswerBytes;
    // A refused key may come with one of these; its body says why.
    request.answerStatuses = {400, 401, 403};
    LiveHttp::get(request, this, [names, done = std::move(done)](Outcome<HttpAnswer> outcome) {
        if (outcome.isFailure()) {
            done(every(names.size(), outcome.failure()));
            return;
        }
        const HttpAnswer &answer = outcome.value();
        // For status 300 and up the body may still carry a refusal; a body that is not JSON gives
        // an empty object, which refusal() passes over, and the status itself becomes the failure.
        if (answer.status >= 300) {
            const QJsonDocument document = QJsonDocument::fromJson(answer.body);
            std::optional<Failure> refused = refusal(document.object());
            if (!refused)
                refused = Failure{answer.status >= 400 ? FailureCause::HttpStatus
                                                       : FailureCause::Unparsable,
                                  answer.status,
                                  {}};
            done(every(names.size(), *refused));
            return;
        }
        done(readAnswer(answer.body, names));
    });
}

void OpenPageRankProvider::measure(const QStringList &domains, std::function<void(Values)> done)
{
    // Without a key every domain fails at once, and no request is sent.
    if (!isConfigured()) {
        const Failure failure{FailureCause::NotConfigured, 0, why()};
        done(Values(domains.size(), MeasureValue::failure(failure.text())));
        return;
    }
    QStringList forms;
    QStringList unique;
    // forms keeps one name per input cell, in order, while unique keeps each name once, so two
    // cells with the same domain share one request slot and one outcome.
    for (const QString &domain : domains) {
        forms.append(nameForm(domain));
        if (!unique.contains(forms.last()))
            unique.append(forms.last());
    }
    if (unique.isEmpty()) {
        done({});
        return;
    }
    struct Run
    {
        QHash<QString, Outcome<QString>> values;
        int chunksLeft = 0;
    };
    auto run = std::make_shared<Run>();
    // Rounded-up division: 5 distinct names with a limit of 2 give (5 + 1) / 2 = 3 chunks, of 2, 2
    // and 1 names.
    run->chunksLeft = int((unique.size() + MaxNamesPerRequest - 1) / MaxNamesPerRequest);
    for (qsizetype from = 0; from < unique.size(); from += MaxNamesPerRequest) {
        const QStringList chunk = unique.mid(from, MaxNamesPerRequest);
        measureChunk(chunk, [run, chunk, forms, done](QList<Outcome<QString>> values) {
            for (qsizetype i = 0; i < chunk.size(); ++i)
                run->values.insert(chunk.at(i), values.at(i));
            // Chunks may come back in any order; only the last callback builds the cells, when
            // run->values holds every unique name, so each form's lookup finds its outcome.
            if (--run->chunksLeft > 0)
                return;
            Values cells;
            cells.reserve(forms.size());
            for (const QString &form : forms) {
                const Outcome<QString> &value = run->values.find(form).value();
                cells.append(value.isAnswer() ? MeasureValue::answer(value.value())
                                              : MeasureValue::failure(value.failure().text()));
            }
            done(cells);
        });
    }
}
