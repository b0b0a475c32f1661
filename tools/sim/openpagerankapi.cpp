/*
 * Simulates the OpenPageRank endpoint. answer takes only the getPageRank path and checks the
 * API-OPR header. It then gathers every "domains[]" query parameter and builds one JSON entry per
 * name from DomainMeasures under the constructor's seed. Whole-request failures go through refuse
 * with an explicit HTTP status. A successful reply leaves reply.status untouched and wraps the
 * entries in a "response" array.
 */
#include "openpagerankapi.h"

#include "domainmeasures.h"
#include "simrandom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t rankSalt = 0x6f7072ULL; // "opr"

// Used only for failures that reject the whole request (key, name count); a single unknown domain
// becomes an entry inside a successful body instead.
void refuse(SimReply &reply, int status, const QString &error)
{
    reply.status = status;
    reply.contentType = "application/json";
    const QJsonObject body{{u"status"_s, false}, {u"error"_s, error}};
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

OpenPageRankApi::OpenPageRankApi(std::uint64_t seed)
    : m_seed(seed)
{ }

bool OpenPageRankApi::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/api/v1.0/getPageRank")
        return false;
    const std::string key = request.get_header_value("API-OPR");
    if (key.empty() || key == "bad") {
        // The service's own text, blank and all.
        refuse(reply, 401, u"Invalid API key "_s);
        return true;
    }
    // "domains[]" arrives with its brackets plain or escaped.
    QStringList domains;
    // Every matching parameter is appended in request order, so a repeated domain yields repeated
    // entries; parameters with other names are ignored.
    for (const auto &[name, value] : request.params) {
        if (QByteArray::fromPercentEncoding(QByteArray::fromStdString(name)) == "domains[]")
            domains.append(QString::fromStdString(value));
    }
    // Checked after collection: exactly MaxNames (100) names pass, 101 are refused with 400 and no
    // entries.
    if (domains.size() > MaxNames) {
        refuse(reply, 400, u"Maximum 100 domains per request"_s);
        return true;
    }
    QJsonArray entries;
    for (const QString &domain : domains) {
        const DomainMeasures m = DomainMeasures::of(m_seed, domain);
        // A negative pageRank marks a name the rank service does not know; the entry keeps the
        // same keys as a found one, with rank null and zero ranks.
        if (m.pageRank < 0) {
            entries.append(QJsonObject{{u"status_code"_s, 404},
                                       {u"error"_s, u"Domain not found"_s},
                                       {u"page_rank_integer"_s, 0},
                                       {u"page_rank_decimal"_s, 0},
                                       {u"rank"_s, QJsonValue::Null},
                                       {u"domain"_s, domain}});
            continue;
        }
        // Seeded from the name's key and the seed mixed with rankSalt, so the same name gets the
        // same decimal and fallback rank on every request.
        SimRandom random(SimRandom::hash(DomainMeasures::key(domain), m_seed ^ rankSalt));
        // Example: pageRank 4 with a draw of 37 gives 4.37; a rank of 10 stays exactly 10.0
        // instead of getting a fraction.
        const double decimal = m.pageRank == 10 ? 10.0 : m.pageRank + random.between(0, 99) / 100.0;
        // A positive alexaRank is reused as the rank; otherwise a random figure between one and
        // ninety million is drawn, and either is sent as a string.
        const qint64 rank = m.alexaRank > 0 ? m.alexaRank : random.between(1000000, 90000000);
        entries.append(QJsonObject{{u"status_code"_s, 200},
                                   {u"error"_s, u""_s},
                                   {u"page_rank_integer"_s, m.pageRank},
                                   {u"page_rank_decimal"_s, decimal},
                                   {u"rank"_s, QString::number(rank)},
                                   {u"domain"_s, domain}});
    }
    const QJsonObject body{
        {u"status_code"_s, 200}, {u"response"_s, entries}, {u"last_updated"_s, u"2026-10-01"_s}};
    reply.contentType = "application/json";
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    return true;
}
