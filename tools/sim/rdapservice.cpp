/*
 * Simulates RDAP. answer serves a bootstrap JSON listing each registry's suffixes and base URL.
 * Domain lookups are matched against each registry's base path plus "domain/". Registration facts
 * come from SimRegistration using the SimData seed and today. SimData is held by reference, so it
 * must outlive the service. Registries flagged eppStatus write statuses in camelCase followed by
 * the epp anchor URL.
 */
#include "rdapservice.h"

#include "simdata.h"
#include "simregistration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

struct Registry
{
    QStringList suffixes;
    QString base;
    bool eppStatus; // writes EPP's camelCase with a URL, as some servers do
};

const QList<Registry> &registries()
{
    static const QList<Registry> list = {
        {{u"com"_s}, u"https://rdap.verisign.com/com/v1/"_s, false},
        {{u"net"_s}, u"https://rdap.verisign.com/net/v1/"_s, false},
        {{u"org"_s}, u"https://rdap.publicinterestregistry.org/rdap/"_s, true},
        {{u"cc"_s, u"tv"_s}, u"https://tld-rdap.verisign.com/cc/v1/"_s, false},
        {{u"info"_s}, u"https://rdap.identitydigital.services/rdap/"_s, true},
        {{u"xyz"_s}, u"https://rdap.centralnic.com/xyz/"_s, false},
    };
    return list;
}

std::string json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

void notFound(SimReply &reply)
{
    reply.status = 404;
    reply.contentType = "application/rdap+json";
    reply.body = json({{u"errorCode"_s, 404},
                       {u"title"_s, u"Object not found"_s},
                       {u"description"_s, QJsonArray{u"The domain is not registered."_s}}});
}

// Example with epp set: "client transfer prohibited" becomes clientTransferProhibited, then a
// space and the epp URL ending in #clientTransferProhibited; without epp the words pass through
// unchanged.
QString status(const QString &words, bool epp)
{
    if (!epp)
        return words;
    QString camel;
    bool upper = false;
    for (const QChar c : words) {
        if (c == u' ') {
            upper = true;
            continue;
        }
        camel += upper ? c.toUpper() : c;
        upper = false;
    }
    return camel + u" https://icann.org/epp#"_s + camel;
}

QString isoDate(const QDateTime &when)
{
    return when.toString(Qt::ISODate);
}

} // namespace

RdapService::RdapService(const SimData &data)
    : m_data(data)
{ }

bool RdapService::answer(const httplib::Request &request, SimReply &reply)
{
    const QString path = QString::fromStdString(request.path);
    // Midnight UTC of the simulated day, used for the bootstrap publication and each answer's
    // last-update event.
    const QString today = m_data.today().toString(Qt::ISODate) + u"T00:00:00Z"_s;
    if (path == u"/rdap/dns.json"_s) {
        QJsonArray services;
        for (const Registry &registry : registries())
            services.append(QJsonArray{QJsonArray::fromStringList(registry.suffixes),
                                       QJsonArray{registry.base}});
        reply.contentType = "application/json";
        reply.body = json(
            {{u"description"_s, u"RDAP bootstrap file for Domain Name System registrations"_s},
             {u"publication"_s, today},
             {u"services"_s, services},
             {u"version"_s, u"1.0"_s}});
        return true;
    }

    bool known = false;
    for (const Registry &registry : registries()) {
        // The prefix comes from the base URL's path, e.g. "/com/v1/domain/".
        const QString prefix = QUrl(registry.base).path() + u"domain/"_s;
        if (!path.startsWith(prefix))
            continue;
        // Set once any registry's path matches, so a malformed or foreign name under that path
        // still gets a 404 rather than falling to other services.
        known = true;
        const QString name = path.mid(prefix.size()).toLower();
        if (name.isEmpty() || name.contains(u'/'))
            continue;
        // org and info share "/rdap/domain/", so a suffix this registry does not hold moves on to
        // the next registry instead of failing.
        if (!registry.suffixes.contains(name.section(u'.', -1)))
            continue;
        const SimRegistration r = SimRegistration::of(m_data.seed(), name, m_data.today());
        if (!r.registered) {
            notFound(reply);
            return true;
        }
        // Ordinary registered names show only the transfer lock; redemption shows two statuses and
        // pending delete one.
        QStringList words{u"client transfer prohibited"_s};
        if (r.stage == SimRegistration::Stage::Redemption)
            words = {u"redemption period"_s, u"pending delete"_s};
        else if (r.stage == SimRegistration::Stage::PendingDelete)
            words = {u"pending delete"_s};
        QJsonArray statuses;
        for (const QString &word : words)
            statuses.append(status(word, registry.eppStatus));
        const QJsonArray events{
            QJsonObject{{u"eventAction"_s, u"registration"_s},
                        {u"eventDate"_s, isoDate(r.created)}},
            QJsonObject{{u"eventAction"_s, u"expiration"_s}, {u"eventDate"_s, isoDate(r.expires)}},
            QJsonObject{{u"eventAction"_s, u"last update of RDAP database"_s},
                        {u"eventDate"_s, today}},
        };
        reply.contentType = "application/rdap+json";
        reply.body = json({{u"objectClassName"_s, u"domain"_s},
                           {u"ldhName"_s, name.toUpper()},
                           {u"status"_s, statuses},
                           {u"events"_s, events},
                           {u"rdapConformance"_s, QJsonArray{u"rdap_level_0"_s}}});
        return true;
    }
    // No registry path matched, so returning false lets another service answer the request.
    if (!known)
        return false;
    // A registry path for a name this registry does not hold, as a real server answers it.
    notFound(reply);
    return true;
}
