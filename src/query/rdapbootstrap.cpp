/*
 * Reads the bootstrap JSON into a table from lower-case suffix to one https base ending in "/". It
 * then answers which listed suffix a name falls under and gives the RDAP address for it. parse
 * rejects the whole file on any malformed entry, skips entries with no usable https URL, and fails
 * when no suffix is left. match and domainUrl normalise names with strippedName, so look-ups agree
 * with the keys parse stored.
 */
#include "query/rdapbootstrap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

Failure unparsable(const char *why)
{
    return {FailureCause::Unparsable, 0, QString::fromLatin1(why)};
}

QString strippedName(const QString &domain)
{
    // Trims, lower-cases and drops every final dot: " Example.COM.. " becomes "example.com".
    QString name = domain.trimmed().toLower();
    while (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

} // namespace

Outcome<RdapBootstrap> RdapBootstrap::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return unparsable("bootstrap is not a JSON object");
    const QJsonValue services = document.object().value(u"services"_s);
    if (!services.isArray())
        return unparsable("bootstrap has no services array");

    RdapBootstrap bootstrap;
    for (const QJsonValue &entry : services.toArray()) {
        const QJsonArray pair = entry.toArray();
        // One malformed entry fails the whole file rather than being skipped.
        if (!entry.isArray() || pair.size() < 2 || !pair.at(0).isArray() || !pair.at(1).isArray())
            return unparsable("bootstrap entry is not [suffixes, urls]");
        QString base;
        for (const QJsonValue &url : pair.at(1).toArray()) {
            if (!url.isString())
                return unparsable("bootstrap url is not a string");
            const QUrl parsed(url.toString(), QUrl::StrictMode);
            // Only the first valid https URL with a host becomes the base. Later URLs in the list
            // are still required to be strings.
            if (base.isEmpty() && parsed.isValid() && parsed.scheme() == u"https"_s
                && !parsed.host().isEmpty())
                base = url.toString();
        }
        if (base.isEmpty())
            continue;
        if (!base.endsWith(u'/'))
            base += u'/';
        for (const QJsonValue &suffix : pair.at(0).toArray()) {
            if (!suffix.isString())
                return unparsable("bootstrap suffix is not a string");
            const QString key = strippedName(suffix.toString());
            // When a suffix appears in several entries, the later entry's base replaces the
            // earlier one.
            if (!key.isEmpty())
                bootstrap.m_bases.insert(key, base);
        }
    }
    if (bootstrap.m_bases.isEmpty())
        return unparsable("bootstrap lists no https server");
    return bootstrap;
}

std::optional<RdapBootstrap::Match> RdapBootstrap::match(const QString &domain) const
{
    const QString name = strippedName(domain);
    // From the longest proper suffix down to the last label.
    qsizetype dot = name.indexOf(u'.');
    // The search starts after the first dot, so the whole name is never looked up. For
    // "a.b.com.cn" it tries "b.com.cn", then "com.cn", then "cn", and the first hit is the longest
    // listed suffix. A name with no dot, or one starting with a dot (dot 0), matches nothing.
    while (dot > 0) {
        const QString suffix = name.mid(dot + 1);
        if (const auto it = m_bases.constFind(suffix); it != m_bases.cend())
            return Match{suffix, *it};
        dot = name.indexOf(u'.', dot + 1);
    }
    return std::nullopt;
}

QUrl RdapBootstrap::domainUrl(const QString &domain) const
{
    const auto found = match(domain);
    if (!found)
        return {};
    // toAce gives punycode for an international name. An empty result means the name could not be
    // converted, so no URL is built.
    const QByteArray ascii = QUrl::toAce(strippedName(domain));
    if (ascii.isEmpty())
        return {};
    return QUrl(found->base + u"domain/"_s + QString::fromLatin1(ascii));
}
