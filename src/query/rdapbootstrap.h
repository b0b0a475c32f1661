#pragma once

#include "fetch/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

// Which registry answers RDAP for which domain suffix, from IANA's bootstrap file
// (`{"services": [[["com"], ["https://rdap.verisign.com/com/v1/"]], …]}`).
class RdapBootstrap
{
public:
    struct Match
    {
        QString suffix; // "com", or a longer listed suffix such as "com.cn"
        QString base; // https, ending in "/"
    };

    // A file not in that shape, or one listing no https server at all, is Unparsable. Servers
    // other than https are passed over: their answers could be changed on the way.
    static Outcome<RdapBootstrap> parse(const QByteArray &json);

    // The longest listed suffix of `domain` (lower case, without a final dot) and its server;
    // nothing when no suffix is listed or the name is the suffix itself.
    std::optional<Match> match(const QString &domain) const;
    // `{base}domain/{name}` with the name in ASCII (punycode); invalid when no suffix matches.
    QUrl domainUrl(const QString &domain) const;

    int size() const { return int(m_bases.size()); }

private:
    QHash<QString, QString> m_bases; // suffix → base
};
