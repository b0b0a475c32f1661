// The deletion look-up site as the program's page loader meets it: the form, and the result
// page read by the program's rules.
#include "droplist.h"
#include "simserver.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

// Checks the deletion look-up site: the GB2312 form at /DomainDel/, and the result page as values
// cuts it by the program's rules. Lookups are sent as the form would send them, with the GB bytes
// of the name percent-encoded. Results are compared with the names and days SimData lists around a
// fixed today. The tests cover listed names, names on no list, malformed names, sameness across
// servers, POST matching GET, and name faults meeting the encoded form.
const QDate today(2011, 8, 20);

std::unique_ptr<SimServer> startSim()
{
    SimConfig config;
    config.today = today;
    auto sim = std::make_unique<SimServer>(config);
    EXPECT_TRUE(sim->start(0));
    return sim;
}

// Fails the test on a missing result or a non-200 status, and returns empty text when there is no
// result.
QString decodeGb(const httplib::Result &result)
{
    EXPECT_TRUE(result);
    if (!result)
        return {};
    EXPECT_EQ(result->status, 200);
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(QByteArray::fromStdString(result->body));
    EXPECT_FALSE(decoder.hasError());
    return text;
}

// GB2312 as a form of a GB2312 page sends it.
std::string gbEncoded(const QString &text)
{
    // GB18030 writes GB2312 characters as the same bytes. toPercentEncoding then escapes every
    // byte outside the unreserved set.
    QStringEncoder encoder("GB18030");
    return QByteArray(encoder.encode(text)).toPercentEncoding().toStdString();
}

QString lookUp(SimServer &sim, const QString &domain)
{
    httplib::Client client(sim.bindAddress(), sim.port());
    return decodeGb(client.Get("/DomainDel/?wd=" + gbEncoded(domain)));
}

// The five values as the program takes them from the body; "..." where a piece is missing.
QStringList values(const QString &body)
{
    // Slots in order: years, created, expires, deleted, time left.
    QStringList labels(5, u"..."_s);
    const qsizetype start = body.indexOf(u"查询结果如下:"_s);
    if (start < 0)
        return labels;
    // Reading stops at the first /FONT></B>, so cells after the result are never read.
    const QString section = body.mid(start).section(u"/FONT></B>"_s, 0, 0);
    const QStringList cells = section.split(u"deltd1>"_s);
    if (cells.size() > 1)
        labels[0] = cells[1].section(u' ', 0, 0);
    // Cells 3, 4 and 5 fill slots 1 to 3 with any <B> removed; cell 2 is skipped.
    for (int i : {3, 4, 5})
        if (cells.size() > i)
            labels[i - 2] = cells[i].section(u"</"_s, 0, 0).remove(u"<B>"_s);
    // 还剩： is three characters long. What follows, up to " <", is kept with its spaces removed.
    if (const qsizetype left = section.indexOf(u"还剩："_s); left >= 0)
        labels[4] = section.mid(left + 3).section(u" <"_s, 0, 0).remove(u' ');
    return labels;
}

void expectForm(const QString &page)
{
    EXPECT_TRUE(page.contains(u"charset=gb2312"_s));
    static const QRegularExpression form(u"<form [^>]*method=\"get\" action=\"/DomainDel/\">"_s);
    EXPECT_TRUE(form.match(page).hasMatch());
    EXPECT_TRUE(page.contains(u"<input name=\"wd\" type=\"text\""_s));
    EXPECT_TRUE(page.contains(u"<input type=\"submit\""_s));
}

} // namespace

TEST(SimLookup, FormPageHoldsTheFieldAndNoResult)
{
    auto sim = startSim();
    httplib::Client client(sim->bindAddress(), sim->port());
    const QString page = decodeGb(client.Get("/DomainDel/"));
    expectForm(page);
    EXPECT_FALSE(page.contains(u"查询结果如下:"_s));
    EXPECT_FALSE(page.contains(u"没有查询到相应的信息"_s));
}

TEST(SimLookup, ListedNamesAreDeletedOnTheirListsDay)
{
    auto sim = startSim();
    // Names taken from the simulator's own lists: the 101st name of yesterday's list and the 8th
    // of the list six days ahead.
    const QString yesterday = sim->data().dropNames(today.addDays(-1))->at(100).domain();
    const QString nextWeek = sim->data().dropNames(today.addDays(6))->at(7).domain();
    // The first unbracketed .cn line of the list two days ahead.
    QString domestic;
    for (const QString &line : sim->data().deletionLines(today.addDays(2)))
        if (line.endsWith(u".cn"_s) && !line.startsWith(u'[') && domestic.isEmpty())
            domestic = line;

    struct Case
    {
        QString domain;
        QDate deleted;
        QString left;
    };
    for (const Case &c :
         {Case{yesterday, today.addDays(-1), u"已删除"_s},
          Case{nextWeek, today.addDays(6), u"6天"_s}, Case{domestic, today.addDays(2), u"2天"_s},
          Case{u"www."_s + nextWeek, today.addDays(6), u"6天"_s}}) {
        SCOPED_TRACE(c.domain.toStdString());
        const QString page = lookUp(*sim, c.domain);
        expectForm(page);
        const QStringList v = values(page);
        EXPECT_TRUE(QRegularExpression(u"^[0-9]+年$"_s).match(v[0]).hasMatch())
            << v[0].toStdString();
        const QDate created = QDate::fromString(v[1], Qt::ISODate);
        const QDate expires = QDate::fromString(v[2], Qt::ISODate);
        EXPECT_TRUE(created.isValid() && expires.isValid()) << v.join(u" | ").toStdString();
        EXPECT_LT(created, expires);
        // Expiry falls before the deletion day.
        EXPECT_LT(expires, c.deleted);
        EXPECT_EQ(v[3], c.deleted.toString(Qt::ISODate));
        EXPECT_EQ(v[4], c.left);
    }
}

TEST(SimLookup, PlausibleNamesAreKnownOthersAreNot)
{
    auto sim = startSim();
    // Unknown suffixes, a label with a hyphen at either end, a Chinese .com, no suffix, a space
    // and a three-part suffix must all get the no-result text.
    for (const QString &unknown : {u"abc.info"_s, u"-abc.com"_s, u"abc-.net"_s, u"中国.com"_s,
                                   u"abc"_s, u"a b.com"_s, u"abc.com.au"_s}) {
        const QString page = lookUp(*sim, unknown);
        EXPECT_TRUE(page.contains(u"没有查询到相应的信息"_s)) << unknown.toStdString();
        EXPECT_FALSE(page.contains(u"查询结果如下:"_s));
        expectForm(page);
    }

    int known = 0;
    static const char *const suffixes[] = {".com", ".net", ".org", ".cc", ".cn", ".com.cn"};
    // 120 made-up names over six suffixes, 20 of each. Most must be known, but not all.
    for (int i = 0; i < 120; ++i) {
        const QString domain = u"name%1"_s.arg(i) + QLatin1StringView(suffixes[i % 6]);
        const QStringList v = values(lookUp(*sim, domain));
        if (v[3] == u"..."_s)
            continue;
        ++known;
        // Names of no list expire in the future and are deleted after that.
        const QDate deleted = QDate::fromString(v[3], Qt::ISODate);
        EXPECT_GT(deleted, QDate::fromString(v[2], Qt::ISODate));
        // Days left equal the days from today to deletion; a deletion eight days ahead must show
        // 8天.
        EXPECT_EQ(v[4], u"%1天"_s.arg(today.daysTo(deleted))) << domain.toStdString();
    }
    EXPECT_GT(known, 100);
    EXPECT_LT(known, 120) << "a few names were never registered";
    EXPECT_TRUE(lookUp(*sim, u"中国人.cn"_s).contains(u"查询结果如下:"_s));
}

TEST(SimLookup, SameAnswersAcrossServersAndForPostedFormsFaultsByName)
{
    auto one = startSim();
    auto two = startSim();
    httplib::Client client(one->bindAddress(), one->port());
    for (const QString &domain : {u"nihao.com"_s, u"中国人.cn"_s, u"qwerty.cc"_s}) {
        // Two servers with the same default config must answer alike, and a posted form body must
        // give the same page as the GET query.
        EXPECT_EQ(lookUp(*one, domain), lookUp(*two, domain));
        const auto posted = client.Post("/DomainDel/", "wd=" + gbEncoded(domain),
                                        "application/x-www-form-urlencoded");
        EXPECT_EQ(decodeGb(posted), lookUp(*one, domain)) << domain.toStdString();
    }

    // A fault for a Chinese name meets the name in the GB2312 form, posted or not.
    one->faults().set({*FaultRule::parse("empty,names=中国人.cn")});
    EXPECT_EQ(client.Get("/DomainDel/?wd=" + gbEncoded(u"中国人.cn"_s))->body, "");
    EXPECT_EQ(client
                  .Post("/DomainDel/", "wd=" + gbEncoded(u"中国人.cn"_s),
                        "application/x-www-form-urlencoded")
                  ->body,
              "");
    // Names the rule does not list stay unfaulted.
    EXPECT_NE(client.Get("/DomainDel/?wd=nihao.com")->body, "");
}
