// The eight measure services as the program's parsers read them: each page's markers, the
// spread of the figures, and the same figures from every server with one seed.
#include "domainmeasures.h"
#include "simserver.h"
#include "toolbarpagerank.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Fixes the seed and the simulated date of 2011-08-20 so figures repeat across runs; port 0 lets
// the system pick a free port, which fetch() reads back through port().
std::unique_ptr<SimServer> startSim(std::uint64_t seed = 2011)
{
    SimConfig config;
    config.seed = seed;
    config.today = QDate(2011, 8, 20);
    auto sim = std::make_unique<SimServer>(config);
    EXPECT_TRUE(sim->start(0));
    return sim;
}

// A failed request leaves status 0 and empty strings, which later checks then report as failures.
struct Fetched
{
    int status = 0;
    std::string contentType;
    std::string body;
};

// Opens a new client per call; on a transport failure it records the failing target and returns an
// empty Fetched instead of dereferencing the missing result.
Fetched fetch(SimServer &sim, const std::string &target)
{
    httplib::Client client(sim.bindAddress(), sim.port());
    auto result = client.Get(target);
    EXPECT_TRUE(result) << target;
    if (!result)
        return {};
    return {result->status, result->get_header_value("Content-Type"), result->body};
}

// Decodes as the program does for the service's charset, checking the page declares it.
QString decoded(const Fetched &page, const char *charset)
{
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.contentType.find(std::string("charset=") + charset), std::string::npos)
        << page.contentType;
    // Only "utf-8" selects UTF-8; every other charset is read as GB18030, which covers the GB2312
    // pages.
    QStringDecoder decoder(std::string(charset) == "utf-8" ? "UTF-8" : "GB18030");
    const QString text
        = decoder.decode(QByteArrayView(page.body.data(), qsizetype(page.body.size())));
    EXPECT_FALSE(decoder.hasError());
    return text;
}

// The text between a marker and the next terminator, or nothing when the marker is absent.
std::optional<QString> between(const QString &text, const QString &marker, const QString &end)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // section() keeps the text up to the first terminator after the marker, or all the rest when
    // none follows: "找到相关网页约1,230篇" with marker "找到相关网页" and end "篇" gives "约1,230".
    return text.mid(at + marker.size()).section(end, 0, 0);
}

// Removes every open or close tag but keeps the text between tags.
QString withoutTags(QString text)
{
    return text.remove(QRegularExpression(u"</?[^>]*>"_s));
}

// -1 when the page states no count.
qint64 baiduCount(const QString &page)
{
    // Two phrasings exist, results ending in "个" and pages ending in "篇"; the results phrase wins
    // when present, otherwise the pages phrase is looked for.
    const bool results = page.contains(u"找到相关结果"_s);
    auto s = between(page, results ? u"找到相关结果"_s : u"找到相关网页"_s,
                     results ? u"个"_s : u"篇"_s);
    if (!s)
        return -1;
    bool ok = false;
    // Blanks, the "约" prefix and thousands commas go first, so "约1,230" parses as 1230; marker
    // text that still is not a number fails the check and returns 0.
    const qint64 n = s->remove(u' ').remove(u'约').remove(u',').toLongLong(&ok);
    EXPECT_TRUE(ok) << s->toStdString();
    return n;
}

// Counts stay -1 when a page lacks its marker; registration and filing become "X" when neither
// expected marker is found.
struct Figures
{
    qint64 index = -1, links = -1, yahoo = -1, alexa = -1;
    QString registration, filing, suggestion, rank;
    bool pagesPhrasing = false;
};

Figures measure(SimServer &sim, const QString &domain)
{
    // Percent-encodes everything but ':' and '/'; the label, the text before the first dot, is the
    // search word for the suggestion page.
    const std::string d = QUrl::toPercentEncoding(domain, ":/").toStdString();
    const QString label = domain.section(u'.', 0, 0);
    Figures f;
    const QString site = decoded(fetch(sim, "/s?wd=site%3A" + d), "gb2312");
    f.index = baiduCount(site);
    f.pagesPhrasing = site.contains(u"找到相关网页"_s);
    f.links = baiduCount(decoded(fetch(sim, "/s?wd=domain%3A" + d), "gb2312"));
    // Tags inside the count are stripped after the blanks and commas, since the number may be
    // wrapped in markup.
    if (auto s
        = between(decoded(fetch(sim, "/search?bwm=i&p=" + d), "utf-8"), u"网页： 共"_s, u"条"_s))
        f.yahoo = withoutTags(s->remove(u' ').remove(u',')).toLongLong();
    if (auto s = between(decoded(fetch(sim, "/data/?cli=10&dat=snba&ver=7.0&url=" + d), "utf-8"),
                         u"/\" TEXT=\""_s, u"\""_s))
        f.alexa = s->toLongLong();
    const QString check = decoded(fetch(sim, "/cgi-bin/check.cgi?area_domain=" + d), "gb2312");
    // "211" marks a taken name and "210" a free one; any other page gives "X", which the first
    // test rejects.
    f.registration = check.contains(u">211 : Domain"_s) ? u"已被注册"_s
        : check.contains(u">210 : Domain"_s)            ? u"可注册"_s
                                                        : u"X"_s;
    if (auto s
        = between(decoded(fetch(sim, "/s?q=" + d), "gb2312"), u"<b>详细信息</b>"_s, u"</a>"_s))
        f.filing = s->right(20).section(u'>', 1, 1);
    else
        f.filing = u"X"_s;
    const std::string word = QUrl::toPercentEncoding(label).toStdString();
    if (auto s
        = between(decoded(fetch(sim, "/s?wd=" + word), "gb2312"), u"您要找的是不是:"_s, u"&nbsp"_s))
        f.suggestion = withoutTags(*s).trimmed();
    // The relay page is only checked for a 200 answer with some body; its content is not parsed.
    const Fetched relay = fetch(sim, "/pr.php?id=" + d);
    EXPECT_EQ(relay.status, 200);
    EXPECT_FALSE(relay.body.empty());
    // The toolbar answer is kept raw; the request carries the checksum computed by ToolbarPageRank
    // for the domain.
    f.rank = QString::fromStdString(
        fetch(sim,
              "/search?client=navclient-auto&features=Rank:&q=info:" + d
                  + "&ch=" + ToolbarPageRank::checksum(domain).toStdString())
            .body);
    return f;
}

// i % 7 picks the part, i / 7 the number and i % 6 the suffix; since (i % 7, i / 7) fixes i, all
// 160 names differ, e.g. i = 7 gives "nihao1.net".
QStringList sampleDomains()
{
    static const char *const parts[] = {"nihao", "abc", "qq", "zhongguo", "8888", "a-b", "shop"};
    static const char *const suffixes[] = {".com", ".net", ".cn", ".com.cn", ".org", ".cc"};
    QStringList domains;
    for (int i = 0; i < 160; ++i)
        domains << QString::fromLatin1(parts[i % 7]) + QString::number(i / 7)
                + QString::fromLatin1(suffixes[i % 6]);
    return domains;
}

} // namespace

// Every counter below must end above zero, so each branch of each parser is reached somewhere in
// the 160 names.
TEST(SimMeasures, PagesCarryTheParsedMarkersWithVariedFigures)
{
    auto sim = startSim();
    int noResult = 0, big = 0, pagesPhrasing = 0, resultsPhrasing = 0, ranked = 0, unranked = 0;
    int available = 0, taken = 0, filedWithHyphen = 0, filedWithout = 0, notFiled = 0;
    int noSuggestion = 0, shortSuggestion = 0, longSuggestion = 0, emptyRank = 0;
    QSet<QString> ranks;
    for (const QString &domain : sampleDomains()) {
        SCOPED_TRACE(domain.toStdString());
        const Figures f = measure(*sim, domain);
        noResult += f.index < 0;
        big += f.index >= 1000000;
        if (f.index > 0)
            (f.pagesPhrasing ? pagesPhrasing : resultsPhrasing) += 1;
        // A site with no pages must get the no-result page, never an explicit count of 0.
        EXPECT_NE(f.index, 0) << "a zero count instead of the no-result page";
        EXPECT_GE(f.links, -1);
        EXPECT_GE(f.yahoo, -1);
        (f.alexa > 0 ? ranked : unranked) += 1;
        EXPECT_NE(f.alexa, 0);
        (f.registration == u"可注册"_s ? available : taken) += 1;
        EXPECT_NE(f.registration, u"X"_s);
        if (f.filing == u"X"_s)
            ++notFiled;
        else if (f.filing.contains(u'-'))
            ++filedWithHyphen;
        else
            ++filedWithout;
        if (f.filing != u"X"_s) {
            EXPECT_TRUE(f.filing.contains(u"ICP"_s)) << f.filing.toStdString();
        }
        if (f.suggestion.isEmpty())
            ++noSuggestion;
        else
            (f.suggestion.size() < 6 ? shortSuggestion : longSuggestion) += 1;
        if (f.rank.isEmpty()) {
            ++emptyRank;
        } else {
            // The only accepted non-empty answer is "Rank_1:1:" with 0 to 10 and a line feed.
            EXPECT_TRUE(QRegularExpression(u"^Rank_1:1:([0-9]|10)\n$"_s).match(f.rank).hasMatch())
                << f.rank.toStdString();
            ranks.insert(f.rank);
        }
    }
    for (int n : {noResult, big, pagesPhrasing, resultsPhrasing, ranked, unranked, available, taken,
                  filedWithHyphen, filedWithout, notFiled, noSuggestion, shortSuggestion,
                  longSuggestion, emptyRank})
        EXPECT_GT(n, 0);
    // Most names, like most deleted names, have no Baidu result.
    EXPECT_GT(noResult, 60);
    EXPECT_GE(ranks.size(), 5);
    // Pinyin suggestions are the word itself.
    EXPECT_EQ(measure(*sim, u"nihao.com"_s).suggestion, u"你好"_s);
}

TEST(SimMeasures, SameSeedGivesTheSameFiguresAndEncodedDomainsAreDecoded)
{
    auto one = startSim();
    auto two = startSim();
    auto other = startSim(99);
    int differs = 0;
    for (const QString &domain : sampleDomains().mid(0, 40)) {
        // Same seed on two servers: the eight compared figures must match as a tuple;
        // pagesPhrasing is not compared.
        const Figures a = measure(*one, domain), b = measure(*two, domain);
        EXPECT_EQ(std::tie(a.index, a.links, a.yahoo, a.alexa, a.registration, a.filing,
                           a.suggestion, a.rank),
                  std::tie(b.index, b.links, b.yahoo, b.alexa, b.registration, b.filing,
                           b.suggestion, b.rank))
            << domain.toStdString();
        const Figures c = measure(*other, domain);
        // Counts names where seed 99 changes the index or the registration; more than 5 of 40 must
        // differ.
        differs += a.index != c.index || a.registration != c.registration;
    }
    EXPECT_GT(differs, 5) << "the seed should change the figures";

    // The program escapes non-ASCII, "#" and blanks as UTF-8; the page is the domain's own.
    const std::uint64_t seed = 2011;
    for (const QString &domain : {u"中国人.cn"_s, u"a#b.com"_s, u"a b.com"_s}) {
        const DomainMeasures m = DomainMeasures::of(seed, domain);
        const QString page = decoded(
            fetch(*one, "/s?wd=site%3A" + QUrl::toPercentEncoding(domain).toStdString()), "gb2312");
        // A non-positive expected index means the page should carry no count, which baiduCount
        // reports as -1.
        EXPECT_EQ(baiduCount(page), m.baiduIndex > 0 ? m.baiduIndex : -1);
        // The page must echo the domain, HTML-escaped, showing the server decoded the percent
        // escapes back to the name.
        EXPECT_TRUE(page.contains(domain.toHtmlEscaped())) << domain.toStdString();
    }
}

TEST(SimMeasures, ToolbarAnswersOnlyTheRightChecksum)
{
    // The empty string's checksum is pinned, and the same value serves below as a wrong checksum
    // for every other domain.
    EXPECT_EQ(ToolbarPageRank::checksum(QString()), u"81020345"_s);
    auto sim = startSim();
    int eleven = 0, twelve = 0;
    // Stops as soon as both answer lengths have been seen, or after 4000 domains.
    for (int i = 0; i < 4000 && !(eleven && twelve); ++i) {
        const QString domain = u"www.site%1.com"_s.arg(i);
        const std::string base = "/search?client=navclient-auto&features=Rank:&q=info:"
            + domain.toStdString() + "&ch=";
        const std::string right
            = fetch(*sim, base + ToolbarPageRank::checksum(domain).toStdString()).body;
        // "Rank_1:1:" is 9 bytes, so a one-digit rank plus the line feed is 11 bytes and rank 10
        // is 12.
        eleven += right.size() == 11;
        twelve += right.size() == 12;
        EXPECT_TRUE(right.empty() || right.size() == 11 || right.size() == 12) << right;
        // For the first 20 domains a wrong checksum and a missing one must both get an empty body.
        if (i < 20) {
            EXPECT_EQ(fetch(*sim, base + "81020345").body, "");
            EXPECT_EQ(fetch(*sim, base).body, "");
        }
    }
    EXPECT_GT(eleven, 0);
    EXPECT_GT(twelve, 0) << "no domain with PageRank 10";
}

TEST(SimMeasures, BrowsablePagesAndFaultsByName)
{
    auto sim = startSim();
    for (const char *target :
         {"/siteinfo/nihao.com", "/s?wd=site%3Anihao.com", "/search?bwm=i&p=nihao.com"}) {
        const Fetched page = fetch(*sim, target);
        EXPECT_EQ(page.status, 200) << target;
        EXPECT_NE(page.body.find("</html>"), std::string::npos) << target;
    }

    // The rule empties answers only for the named domain, so swapping "nihao" for "hello" below
    // must bring a body back.
    sim->faults().set({*FaultRule::parse("empty,names=nihao.com")});
    for (const char *target :
         {"/s?wd=site%3Anihao.com", "/search?bwm=i&p=nihao.com", "/s?q=nihao.com",
          "/data/?cli=10&dat=snba&ver=7.0&url=nihao.com",
          "/cgi-bin/check.cgi?area_domain=nihao.com", "/pr.php?id=nihao.com"}) {
        EXPECT_EQ(fetch(*sim, target).body, "") << target;
        std::string other = target;
        // Replaces the first "nihao", five characters, with "hello" of the same length.
        other.replace(other.find("nihao"), 5, "hello");
        EXPECT_NE(fetch(*sim, other).body, "") << other;
    }
}
