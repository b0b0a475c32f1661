/*
 * Tests for the backorder-site search path: building the site's query string from the search
 * panel, reading the page total from a result page, and parsing result rows into domain and word
 * records. The query tests drive a MainForm with recorded message boxes, click controls by name,
 * then set the date combo and keyword box, and compare the whole query with the fixed prefix plus
 * a per-case tail. The page-total cases cover the count phrase, malformed text and the upper cap.
 * The row tests build table cells with cell() and check both the joined text form and the record
 * form.
 */
#include "model/formmodel.h"
#include "sources/backorderquery.h"
#include "sources/backorderrows.h"
#include "sources/searchpanel.h"

#include "form/mainform.h"
#include "platform/recorders.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The prefix every query starts with; its escaped bytes are compared exactly as sent.
const QString Fixed = u"so=%CB%D1+%CB%F7&keysite=1&nokeyword=&delclass=allclass&orderby=1"_s;

// SetUp pins the date combo to a fixed date so the expected query never depends on the day the
// test runs.
class BackorderQueryTest : public ::testing::Test
{
protected:
    void SetUp() override { form.control(u"Combo1"_s)->setText(u"2011-8-19"_s); }
    QString query() const { return BackorderQuery::queryFromPanel(panel); }

    // Declaration order is construction order: form takes boxes and panel takes the form's
    // controls, so reordering these members would hand over objects not yet built.
    RecordingMessageBoxes boxes;
    MainForm form{boxes};
    SearchPanel panel{form.controls()};
};

TEST_F(BackorderQueryTest, DefaultsGiveTheSiteSearch)
{
    EXPECT_EQ(query(), Fixed + u"&ext=com&figure=1&letter=1&deldate=2011-8-19&maxlen=9"_s);
}

TEST_F(BackorderQueryTest, PiecesFollowThePanel)
{
    struct Case
    {
        QStringList clicks;
        QString keyword;
        QString tail; // the query after the fixed part
    };
    // In each case the clicks are applied in order, then the date and keyword are set, so a click
    // that rewrites either box cannot change the result.
    const Case cases[] = {
        {{u"Option2_3"_s, u"Option1_0"_s},
         {},
         u"&ext=cc&figure=1&letter=1&deldate=2011-8-19&maxlen=5"_s},
        {{u"Option1_4"_s}, {}, u"&ext=com&figure=1&letter=1&deldate=2011-8-19&maxlen=9"_s},
        {{}, u"88"_s, u"&ext=com&figure=1&letter=1&deldate=2011-8-19&keyword=88&maxlen=0"_s},
        {{u"Option1_1"_s},
         u"88"_s,
         u"&ext=com&figure=1&letter=1&deldate=2011-8-19&keyword=88&maxlen=6"_s},
        {{u"Check1_2"_s, u"Option1_1"_s},
         {},
         u"&ext=com&tone1=1&figure=1&letter=1&deldate=2011-8-19&maxlen=0"_s},
        {{u"Option2_1"_s, u"Check1_3"_s, u"Check1_4"_s, u"Check1_0"_s},
         {},
         u"&ext=net&tone2=1&tone3=1&figure=1&deldate=2011-8-19&maxlen=0"_s},
        {{u"Option2_2"_s, u"Check1_1"_s}, {}, u"&ext=org&letter=1&deldate=2011-8-19&maxlen=9"_s},
        // Keywords go out as the site's GB2312 form sends them.
        {{u"Option1_2"_s},
         u"中文 a&b"_s,
         u"&ext=com&figure=1&letter=1&deldate=2011-8-19&keyword=%D6%D0%CE%C4+a%26b&maxlen=7"_s},
    };
    for (const Case &c : cases) {
        RecordingMessageBoxes otherBoxes;
        // A fresh form per case keeps ticks and options from an earlier case from leaking into the
        // next query.
        MainForm fresh(otherBoxes);
        // The site's query: .com and .net searches from the backorder site, pinyin ticks alive.
        fresh.search().setListProvider(ListGroup::International, ListProvider::Classic);
        SearchPanel freshPanel(fresh.controls());
        for (const QString &name : c.clicks)
            fresh.control(name)->click();
        fresh.control(u"Combo1"_s)->setText(u"2011-8-19"_s); // a suffix click resets it
        fresh.control(u"Text1"_s)->setText(c.keyword);
        EXPECT_EQ(BackorderQuery::queryFromPanel(freshPanel), Fixed + c.tail)
            << qPrintable(c.clicks.join(u' '));
    }
}

TEST_F(BackorderQueryTest, ATypedDateIsEncodedUnlessItIsDigitsAndDashes)
{
    form.control(u"Combo1"_s)->setText(u"明天 8/19"_s);
    EXPECT_TRUE(query().contains(u"&deldate=%C3%F7%CC%EC+8%2F19&"_s)) << qPrintable(query());
}

// The cases fix the rule: 45/90 = 0.5 rounds to 0 and gives 1, 135/90 = 1.5 rounds to 2 and gives
// 3, 225/90 = 2.5 rounds to 2 and gives 3. Totals stop at 2500, and a page whose count is missing,
// not plain digits or has a comma gives 1.
TEST(BackorderPageTotal, CountOverNinetyRoundedHalfToEvenPlusOne)
{
    struct Case
    {
        QString page;
        qint64 total;
    };
    const Case cases[] = {
        {u"共有0个"_s, 1},
        {u"共有 45 个"_s, 1},
        {u"共有89个"_s, 2},
        {u"共有135个"_s, 3},
        {u"共有180个"_s, 3},
        {u"共有225个"_s, 3},
        {u"<b>共有 500 个域名</b>"_s, 7},
        {u"共有 40000 个"_s, 445},
        {u"共有 224910 个"_s, 2500}, // the most pages a search asks for
        {u"共有 225000 个"_s, 2500},
        {u"共有 999999999999 个"_s, 2500},
        {u"共有 9223372036854775807 个"_s, 2500},
        {u"共有 1,230 个"_s, 1},
        {u"共有个"_s, 1},
        {u"共有 500"_s, 1},
        {u"失败"_s, 1},
        {u"个 共有 x 个"_s, 1},
        {u""_s, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackorderQuery::pageTotal(c.page), c.total) << qPrintable(c.page);
}

// One result's cells: an order link carrying dn and ext, a Baidu search link whose text is the
// word, an image, then a price cell.
QString cell(const QString &name, const QString &ext, const QString &word)
{
    return u"<td style=\"font-size:14px;\"><a href=\"/order.asp?dn="_s + name + u"&ext="_s + ext
        + u"\">"_s + name + u"."_s + ext + u"</a></td><td><a href=\"http://www.baidu.com/s?wd="_s
        + name + u"\" target=_blank>"_s + word + u"</a><img src=\"b.gif\"></td><td>12元</td>"_s;
}

TEST(BackorderRows, RecordsInPageOrder)
{
    const QString page = u"<html><table><tr>"_s + cell(u"abcd"_s, u"com"_s, u"阿布"_s)
        + u"</tr><tr>"_s + cell(u"ab-cd"_s, u"net"_s, u" 字 "_s) + u"</tr></table></html>"_s;
    // Records are joined as domain, two bars, word and CRLF, in page order; blanks around the word
    // are kept.
    EXPECT_EQ(ParseBackorderRows(page), u"abcd.com||阿布\r\nab-cd.net|| 字 \r\n"_s);
}

TEST(BackorderRows, OneMalformedCellOrNoCellGivesNothing)
{
    const QString good = cell(u"abcd"_s, u"com"_s, u"阿布"_s);
    QString noLink = cell(u"efgh"_s, u"com"_s, u"词"_s);
    noLink.replace(u"/order.asp?dn="_s, u"/buy.asp?dn="_s);
    QString noMarker = cell(u"efgh"_s, u"com"_s, u"词"_s);
    noMarker.replace(u"baidu.com/s?wd"_s, u"example.com/q?wd"_s);
    // The marker counts only in the cell text, before the price cell's end.
    QString markerAfterPrice = u"<td style=\"font-size:14px;\"><a href=\"/order.asp?dn=x&ext=cc\">"
                               u"x</a>1元</td><a href=\"baidu.com/s?wd=x\">x</a><img>"_s;
    // One malformed cell empties the whole result, even after a good cell.
    for (const QString &bad : {noLink, noMarker, markerAfterPrice})
        EXPECT_EQ(ParseBackorderRows(good + bad), QString()) << qPrintable(bad);
    for (const QString &page : {u"失败"_s, u"<html>404 Not Found</html>"_s, QString()})
        EXPECT_EQ(ParseBackorderRows(page), QString());
}

TEST(BackorderRows, DomainIsTrimmedAndEveryExtSeparatorBecomesADot)
{
    const QString page
        = u"<td style=\"font-size:14px;\"><a href=\"/order.asp?dn= ab&ext=com&ext=cn \">"
          u"</a>baidu.com/s?wd=ab>词</a>5元</td>"_s;
    // The dn value is trimmed and each "&ext=" becomes a dot, so " ab&ext=com&ext=cn " gives
    // "ab.com.cn".
    const auto records = BackorderRows::parse(page);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].domain, u"ab.com.cn"_s);
    EXPECT_EQ(records[0].word, u"词"_s); // no "img" after the marker: up to the next "<"
}

} // namespace
