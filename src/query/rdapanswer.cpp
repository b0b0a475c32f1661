/*
 * Turns a registry's HTTP status and body into a registration record or a failure. read sends a
 * 200 to readDomain, which needs a JSON object whose objectClassName is "domain" and collects its
 * status strings, drop stage and registration and expiration dates. A 404 becomes an empty record
 * only when isRegistryNotFound accepts the body. Redirects and other statuses become failures that
 * keep the status code.
 */
#include "query/rdapanswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QDateTime isoDate(const QString &text)
{
    // Tries the form with milliseconds first, then plain ISO. A missing or unreadable date stays
    // an invalid QDateTime, which the date columns show as "未公开".
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::ISODate);
    return when;
}

Outcome<RegistrationRecord> readDomain(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return Failure{FailureCause::EmptyBody, 0, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || object.value(u"objectClassName"_s).toString().compare(u"domain"_s, Qt::CaseInsensitive)
            != 0)
        return Failure{FailureCause::Unparsable, 0, u"not an RDAP domain object"_s};

    RegistrationRecord record;
    for (const QJsonValue &status : object.value(u"status"_s).toArray())
        if (status.isString())
            record.statuses.append(status.toString());
    // The drop stage is derived from the status strings alone, so the list must be complete before
    // this call.
    record.state = RegistrationRecord::dropStage(record.statuses);
    for (const QJsonValue &value : object.value(u"events"_s).toArray()) {
        const QJsonObject event = value.toObject();
        const QString action = event.value(u"eventAction"_s).toString().toLower();
        const QDateTime when = isoDate(event.value(u"eventDate"_s).toString());
        // Actions are compared in lower case. When an action appears more than once, the last such
        // event listed wins.
        if (action == u"registration"_s)
            record.registeredAt = when;
        else if (action == u"expiration"_s)
            record.expiresAt = when;
    }
    return record;
}

// Registries answer a missing name with nothing or with {"errorCode":404,…}.
bool isRegistryNotFound(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Any well-formed JSON object counts, whatever its fields. A body that is not JSON, such as an
    // HTML error page, does not.
    return error.error == QJsonParseError::NoError && document.isObject();
}

} // namespace

namespace RdapAnswer {

Outcome<RegistrationRecord> read(int status, const QByteArray &body)
{
    if (status == 200)
        return readDomain(body);
    if (status == 404) {
        if (isRegistryNotFound(body))
            return RegistrationRecord{};
        return Failure{FailureCause::HttpStatus, 404, u"404 page that is not RDAP"_s};
    }
    if (status >= 300 && status < 400)
        return Failure{FailureCause::HttpStatus, status, u"redirect to another host"_s};
    // When Failure::ofStatus has nothing for the status, a plain HttpStatus failure still carries
    // the code.
    return Failure::ofStatus(status).value_or(Failure{FailureCause::HttpStatus, status, {}});
}

} // namespace RdapAnswer
