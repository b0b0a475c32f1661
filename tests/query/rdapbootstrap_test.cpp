/*
 * Checks RdapBootstrap, which parses a bootstrap file of domain suffixes with their RDAP base URLs
 * and maps a domain name to the URL of its domain record. The Sample file holds an http and an
 * https server for org, an http-only suffix, a base without a trailing slash, and both uk and
 * co.uk, so the longest suffix has to win. Parsing either yields a table or fails as Unparsable.
 */
#include "query/rdapbootstrap.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Sample
    = R"({"description": "RDAP bootstrap file", "publication": "2026-10-01T00:00:00Z",
  "services": [
    [["com", "net"], ["https://rdap.verisign.com/com/v1/"]],
    [["org"], ["http://rdap.example.org/", "https://rdap.publicinterestregistry.org/rdap/"]],
    [["insecure"], ["http://rdap.insecure.example/"]],
    [["uk"], ["https://rdap.nominet.uk/uk"]],
    [["co.uk"], ["https://rdap.example.co.uk/rdap/"]]
  ], "version": "1.0"})";

TEST(RdapBootstrap, MatchesTheLongestListedSuffixOverHttpsOnly)
{
    const Outcome<RdapBootstrap> bootstrap = RdapBootstrap::parse(Sample);
    ASSERT_TRUE(bootstrap.isAnswer()) << bootstrap.failure().detail.toStdString();
    struct Case
    {
        QString domain;
        QString url; // empty: no RDAP for it
    };
    // The URL is the chosen base, a slash if the base lacks one, then "domain/" and the name. The
    // name is lower-cased, loses its trailing dot and is given in its ASCII form. A bare suffix,
    // an empty first label or an empty name gets no URL.
    const Case cases[] = {
        {u"example.com"_s, u"https://rdap.verisign.com/com/v1/domain/example.com"_s},
        {u"EXAMPLE.NET."_s, u"https://rdap.verisign.com/com/v1/domain/example.net"_s},
        // The http server of the pair is passed over for the https one.
        {u"abc.org"_s, u"https://rdap.publicinterestregistry.org/rdap/domain/abc.org"_s},
        // A base without its final "/" gets one.
        {u"abc.uk"_s, u"https://rdap.nominet.uk/uk/domain/abc.uk"_s},
        {u"abc.co.uk"_s, u"https://rdap.example.co.uk/rdap/domain/abc.co.uk"_s},
        {u"中文.com"_s, u"https://rdap.verisign.com/com/v1/domain/xn--fiq228c.com"_s},
        {u"abc.insecure"_s, {}},
        {u"abc.cn"_s, {}},
        {u"com"_s, {}},
        {u".com"_s, {}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.domain.toStdString());
        EXPECT_EQ(bootstrap.value().domainUrl(c.domain).toString(), c.url);
    }
    // x.y.co.uk matches co.uk rather than uk, because co.uk is the longest listed suffix.
    EXPECT_EQ(bootstrap.value().match(u"x.y.co.uk"_s)->suffix, u"co.uk"_s);
}

TEST(RdapBootstrap, RefusesFilesNotInItsShape)
{
    // Every one of these fails as Unparsable: text that is not JSON, a non-object, services
    // missing, empty or not an array, entries without both a suffix list and a URL list,
    // non-string items, or a file whose only servers use http.
    const QByteArray cases[] = {
        "",
        "<html>IANA</html>",
        "[]",
        R"({"services": {}})",
        R"({"version": "1.0"})",
        R"({"services": []})",
        R"({"services": [["com"]]})",
        R"({"services": [[["com"], "https://rdap.verisign.com/com/v1/"]]})",
        R"({"services": [[[7], ["https://rdap.verisign.com/com/v1/"]]]})",
        R"({"services": [[["com"], [7]]]})",
        // Nothing but servers whose answers could be changed on the way.
        R"({"services": [[["com"], ["http://rdap.verisign.com/com/v1/"]]]})",
    };
    for (const QByteArray &json : cases) {
        SCOPED_TRACE(json.toStdString());
        const Outcome<RdapBootstrap> bootstrap = RdapBootstrap::parse(json);
        ASSERT_TRUE(bootstrap.isFailure());
        EXPECT_EQ(bootstrap.failure().cause, FailureCause::Unparsable);
    }
}

} // namespace
