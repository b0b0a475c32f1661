// The backorder site's search as the program's page workers read it: the count, the pages of
// 90 names and the filters of the query.
#include "simserver.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// Checks the simulated backorder search through the same text scraping the program applies.
// readPage decodes a body into a count and rows of label, extension and word. allRows walks every
// page that the count implies, plus one page past the end. startSim fixes the seed and the
// simulated day, so each test can start its own servers and compare pages, counts and filtered
// rows. The tests cover paging, sameness across servers with equal seed and date, and each query
// filter.
const std::string searchPath = "/backorder/backorderes.asp";
// Parameters every search here shares; the tests add ext, figure, letter, deldate and maxlen after
// them.
const std::string fixedQuery = "?so=%CB%D1+%CB%F7&keysite=1&nokeyword=&delclass=allclass&orderby=1";
// The default search lists .com names deleted on 2011-8-19, the day before the today that startSim
// sets, with maxlen=9, which admits labels of at most 8 characters.
const std::string defaultQuery
    = fixedQuery + "&ext=com&figure=1&letter=1&deldate=2011-8-19&maxlen=9";

// One listed name. part is the label before &ext= in the order link, and ext is what follows it.
// word is the Baidu link text, which stays empty for many names.
struct Row
{
    QString part;
    QString ext;
    QString word;
};

struct Page
{
    qint64 count = -1; // -1: no readable count
    QList<Row> rows;
    // Cleared when any cell lacks the links readPage expects; the page still returns the rows it
    // could read.
    bool wellFormed = true;
};

// Port 0 is passed to start and the real port is read back through port(). The fixed seed and
// today 2011-08-20 are what let two servers answer byte for byte alike.
std::unique_ptr<SimServer> startSim(std::uint64_t seed = 2011)
{
    SimConfig config;
    config.seed = seed;
    config.today = QDate(2011, 8, 20);
    auto sim = std::make_unique<SimServer>(config);
    EXPECT_TRUE(sim->start(0));
    return sim;
}

// Returns the raw body, or an empty string when the request fails. A wrong status or Content-Type
// is recorded as a failure but the body is still returned.
std::string fetch(SimServer &sim, const std::string &target)
{
    httplib::Client client(sim.bindAddress(), sim.port());
    auto result = client.Get(target);
    EXPECT_TRUE(result) << target;
    if (!result)
        return {};
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=gb2312");
    return result->body;
}

// Reads a page by the program's rules: the count between the first 共有 and the next 个; each
// stretch from the cell opening, cut at the first 元</td>, holding the order link closed by a
// double quote and the Baidu link whose text ends before the image.
Page readPage(const std::string &bytes)
{
    // GB18030 is a superset of GB2312, so it decodes everything the gb2312 header promises.
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    EXPECT_FALSE(decoder.hasError());
    Page page;
    const qsizetype start = text.indexOf(u"共有"_s);
    // The 个 is searched only after 共有, so an earlier 个 on the page cannot end the count.
    const qsizetype end = start < 0 ? -1 : text.indexOf(u'个', start);
    // A missing 共有 or 个 leaves count at -1.
    if (end > 0) {
        bool ok = false;
        // start + 2 skips the two characters of 共有. For example, 共有 2345 个 yields " 2345 ", which
        // is trimmed to 2345; text that is not a number resets count to -1.
        page.count = text.mid(start + 2, end - start - 2).trimmed().toLongLong(&ok);
        if (!ok)
            page.count = -1;
    }
    // Piece 0 is the text before the first cell, hence the loop starting at 1.
    const QStringList stretches = text.split(u"<td style=\"font-size:14px;\">"_s);
    for (qsizetype i = 1; i < stretches.size(); ++i) {
        // Cutting at the first 元</td> keeps a cell's search from reaching into the next row's
        // links.
        const QString cell = stretches[i].section(u"元</td>"_s, 0, 0);
        const qsizetype link = cell.indexOf(u"/order.asp?dn="_s);
        const qsizetype marker = cell.indexOf(u"baidu.com/s?wd"_s);
        const qsizetype quote = link < 0 ? -1 : cell.indexOf(u'"', link);
        const qsizetype image = marker < 0 ? -1 : cell.indexOf(u"img"_s, marker);
        const qsizetype open = marker < 0 ? -1 : cell.indexOf(u'>', marker);
        const qsizetype close = open < 0 ? -1 : cell.indexOf(u'<', open);
        // close > image means the Baidu link text runs past the image, so the row is treated as
        // malformed and skipped.
        if (link < 0 || quote < 0 || image < 0 || open < 0 || close < 0 || close > image) {
            page.wellFormed = false;
            continue;
        }
        // 14 is the length of /order.asp?dn=. A value such as abc&ext=com splits into part abc and
        // ext com.
        const QStringList domain = cell.mid(link + 14, quote - link - 14).split(u"&ext="_s);
        // A value with no &ext=, or with two, counts as malformed.
        if (domain.size() != 2) {
            page.wellFormed = false;
            continue;
        }
        page.rows.append({domain[0], domain[1], cell.mid(open + 1, close - open - 1)});
    }
    return page;
}

// Every name a query lists, page by page, checking that the pages agree with the count.
QList<Row> allRows(SimServer &sim, const std::string &query)
{
    const Page summary = readPage(fetch(sim, searchPath + query));
    EXPECT_GE(summary.count, 0);
    // Ceiling division: a count of 181 gives (181 + 89) / 90 = 3 pages.
    const int pages = int((summary.count + 89) / 90);
    QList<Row> rows;
    // Runs one page past the last, so that page must come back empty. With a count of 0, pages is
    // 0 and only page 1 is fetched, and it is expected to be empty.
    for (int p = 1; p <= pages + 1; ++p) {
        const Page page = readPage(fetch(sim, searchPath + query + "&Apage=" + std::to_string(p)));
        EXPECT_TRUE(page.wellFormed) << "page " << p;
        // Every page repeats the total, not its own share.
        EXPECT_EQ(page.count, summary.count) << "page " << p;
        // With 181 names, pages 1 and 2 expect 90, page 3 expects 181 - 180 = 1, and page 4
        // expects 0.
        const qsizetype expected = p < pages ? 90
            : p == pages                     ? summary.count - 90 * (pages - 1)
                                             : 0;
        EXPECT_EQ(page.rows.size(), expected) << "page " << p << " of " << pages;
        rows += page.rows;
    }
    return rows;
}

} // namespace

TEST(SimBackorder, PagesHoldTheCountedNamesNinetyAPage)
{
    auto sim = startSim();
    const QList<Row> rows = allRows(*sim, defaultQuery);
    // A day holds some thousands of .com names.
    EXPECT_GT(rows.size(), 2000);
    QSet<QString> seen;
    int withWord = 0;
    for (const Row &row : rows) {
        EXPECT_EQ(row.ext, u"com"_s);
        EXPECT_TRUE(
            QRegularExpression(u"^[a-z0-9]([a-z0-9-]*[a-z0-9])?$"_s).match(row.part).hasMatch())
            << row.part.toStdString();
        // maxlen=9 in defaultQuery must hold labels to at most 8 characters.
        EXPECT_LT(row.part.size(), 9) << row.part.toStdString();
        seen.insert(row.part);
        withWord += !row.word.isEmpty();
    }
    // A name on two pages, or twice on one page, would leave the set smaller than the row count.
    EXPECT_EQ(seen.size(), rows.size()) << "a name listed twice";
    // Pinyin names show their Chinese word, most others none.
    EXPECT_GT(withWord, rows.size() / 5);
    // Some rows must lack a word, so words are not filled in for every name.
    EXPECT_LT(withWord, rows.size());

    // The summary also carries page 1's rows, as the site shows them.
    EXPECT_EQ(readPage(fetch(*sim, searchPath + defaultQuery)).rows.size(), 90);
}

TEST(SimBackorder, SameSeedAndDateGiveTheSamePagesOtherDatesOthers)
{
    auto one = startSim();
    auto two = startSim();
    const std::string page3 = defaultQuery + "&Apage=3";
    // Same seed and same day on both servers, so the bodies must match byte for byte.
    EXPECT_EQ(fetch(*one, searchPath + page3), fetch(*two, searchPath + page3));
    EXPECT_EQ(fetch(*one, searchPath + defaultQuery), fetch(*two, searchPath + defaultQuery));

    // Seed 7 must put another name first on page 3. The first test's count of over 2000 rows means
    // page 3 of this query holds rows.
    auto otherSeed = startSim(7);
    EXPECT_NE(readPage(fetch(*one, searchPath + page3)).rows.first().part,
              readPage(fetch(*otherSeed, searchPath + page3)).rows.first().part);
    std::string otherDay = page3;
    // 9 is the length of 2011-8-19, which is replaced by the day before.
    otherDay.replace(otherDay.find("2011-8-19"), 9, "2011-8-18");
    // Another deletion day must give another count.
    EXPECT_NE(readPage(fetch(*one, searchPath + page3)).count,
              readPage(fetch(*one, searchPath + otherDay)).count);
}

TEST(SimBackorder, QueryFiltersActOnTheListedNames)
{
    auto sim = startSim();
    const QRegularExpression digitsOnly(u"^[0-9]+$"_s), noDigit(u"^[a-z-]+$"_s);
    // holds must be true for every listed row; someNames says whether the query lists any rows at
    // all.
    struct Case
    {
        const char *name;
        std::string query;
        std::function<bool(const Row &)> holds;
        bool someNames;
    };
    // Each case adds its own ext, figure, letter, maxlen and any pinyin class to this base.
    const std::string base = fixedQuery + "&deldate=2011-8-19";
    // Cases with maxlen=0 must still list names, so maxlen=0 cannot exclude every name. A query
    // with neither figure nor letter lists nothing.
    const Case cases[] = {
        {"net only", base + "&ext=net&figure=1&letter=1&maxlen=0",
         [](const Row &r) { return r.ext == u"net"_s; }, true},
        {"4位 sends maxlen=5", base + "&ext=com&figure=1&letter=1&maxlen=5",
         [](const Row &r) { return r.part.size() <= 4; }, true},
        {"digits only", base + "&ext=com&figure=1&maxlen=0",
         [&](const Row &r) { return digitsOnly.match(r.part).hasMatch(); }, true},
        {"letters only", base + "&ext=org&letter=1&maxlen=0",
         [&](const Row &r) { return noDigit.match(r.part).hasMatch(); }, true},
        {"neither letters nor digits", base + "&ext=com&maxlen=0",
         [](const Row &) { return false; }, false},
        {"keyword 88", base + "&ext=com&figure=1&letter=1&keyword=88&maxlen=0",
         [](const Row &r) { return r.part.contains(u"88"_s); }, true},
        {"keyword 中国 in GB2312",
         base + "&ext=com&figure=1&letter=1&keyword=%D6%D0%B9%FA&maxlen=0",
         [](const Row &r) { return r.word.contains(u"中国"_s); }, true},
        {"keyword with a space", base + "&ext=com&figure=1&letter=1&keyword=a+b&maxlen=0",
         [](const Row &) { return false; }, false},
        {"单双拼", base + "&ext=com&tone1=1&figure=1&letter=1&maxlen=0",
         [](const Row &r) { return r.word.size() == 1 || r.word.size() == 2; }, true},
        {"三拼", base + "&ext=com&tone2=1&maxlen=0",
         [](const Row &r) { return r.word.size() == 3; }, true},
        {"四拼以上", base + "&ext=net&tone3=1&maxlen=0",
         [](const Row &r) { return r.word.size() >= 4; }, true},
        {"已经删除 in GB2312 is no date",
         fixedQuery + "&ext=com&figure=1&letter=1&deldate=%D2%D1%BE%AD%C9%BE%B3%FD&maxlen=9",
         [](const Row &) { return false; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Row> rows = allRows(*sim, c.query);
        // Compared both ways: a case expecting no names fails on any row.
        EXPECT_EQ(!rows.isEmpty(), c.someNames);
        for (const Row &row : rows)
            EXPECT_TRUE(c.holds(row)) << row.part.toStdString() << "." << row.ext.toStdString()
                                      << " " << row.word.toStdString();
    }

    // Pinyin classes together list what each lists alone.
    const auto count = [&](const std::string &tones) {
        return readPage(fetch(*sim, searchPath + base + "&ext=com" + tones + "&maxlen=0")).count;
    };
    // The sum matches only if no name falls into two pinyin classes and the combined query drops
    // none of them.
    EXPECT_EQ(count("&tone1=1&tone2=1&tone3=1"),
              count("&tone1=1") + count("&tone2=1") + count("&tone3=1"));
}
