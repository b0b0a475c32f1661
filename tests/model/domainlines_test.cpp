/*
 * Tests how DomainLines turns a line of text into a domain name and how it builds a list from many
 * lines. domainOf is checked on single lines that are either normalised or rejected. addText and
 * addLine are checked for order, case-blind duplicates and the skipped count.
 */
#include "model/domainlines.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DomainLines, EachLineNamesItsDomainOrNothing)
{
    struct Case
    {
        QString line;
        QString domain;
    };
    // Lines are trimmed and lowercased, and a URL is cut down to its host, dropping any user,
    // port, path, query or fragment; a trailing dot is dropped too. A label may hold 63 characters
    // but not 64. The last case, four 62-letter labels each with its dot plus com, is 255
    // characters long and is rejected.
    const Case cases[] = {
        {u"  abc.com \t"_s, u"abc.com"_s},
        {u"http://www.x.com/a"_s, u"www.x.com"_s},
        {u"https://user@Shop.Example.CN:8080/p?q=1#top"_s, u"shop.example.cn"_s},
        {u"www.x.com/a/b.html"_s, u"www.x.com"_s},
        {u"abc.com?x"_s, u"abc.com"_s},
        {u"abc.com."_s, u"abc.com"_s},
        {u"8888.cn"_s, u"8888.cn"_s},
        {u"a-b.com.cn"_s, u"a-b.com.cn"_s},
        {u"中文.中国"_s, u"中文.中国"_s},
        {QString(63, u'a') + u".com"_s, QString(63, u'a') + u".com"_s},
        // What is no domain name.
        {u"一行一个地址"_s, {}},
        {u"如："_s, {}},
        {u"abc"_s, {}},
        {u"a_b.com"_s, {}},
        {u"ab c.com"_s, {}},
        {u"-ab.com"_s, {}},
        {u"ab-.com"_s, {}},
        {u"a..com"_s, {}},
        {u".com"_s, {}},
        {u"1.2.3.4"_s, {}},
        {u"http://"_s, {}},
        {u"abc。com"_s, {}},
        {QString(64, u'a') + u".com"_s, {}},
        {QString(QString(62, u'a') + u'.').repeated(4) + u"com"_s, {}}, // 255 characters
    };
    for (const Case &c : cases)
        EXPECT_EQ(DomainLines::domainOf(c.line), c.domain) << c.line.toStdString();
}

TEST(DomainLines, KeepsFirstSeenOrderAndCountsWhatItSkips)
{
    DomainLines lines;
    // CR LF, LF and CR all end a line; blank lines are neither added nor counted.
    lines.addText(u"a.cn\r\nA.CN\n\n   \rb.cn\r\nnot a name\r\nhttp://a.cn/x\rc.cn"_s);
    EXPECT_EQ(lines.domains(), QStringList({u"a.cn"_s, u"b.cn"_s, u"c.cn"_s}));
    EXPECT_EQ(lines.skipped(), 3);

    // More text later keeps deduplicating against what came before.
    EXPECT_TRUE(lines.addLine(u"www.b.cn"_s));
    EXPECT_FALSE(lines.addLine(u" B.cn/"_s));
    EXPECT_EQ(lines.domains().size(), 4);
    EXPECT_EQ(lines.skipped(), 4);
}

} // namespace
