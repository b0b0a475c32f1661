/*
 * Tests the page parsers in namespace yinqin. Each takes a fetched page and returns its cell text:
 * a number with commas and tags removed, a fixed word, or "X" when the page lacks the expected
 * marker. Every fetch failure marker, the empty string among them, must read as a page without a
 * result. expectCells runs one parser over a list of page and cell pairs.
 */
#include "query/yinqin.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace yinqin;

namespace {

// UTF-16 literals, converted to QString when checked.
struct Case
{
    const char16_t *page;
    const char16_t *cell;
};

// Every fetch failure marker reads as a page without the result.
const QStringList FailureMarkers = {u"失败"_s, u"失败2"_s, u"失败3"_s, u"失败4"_s, QString()};

// Takes a plain function pointer, so only free functions taking and returning QString fit.
void expectCells(QString (*parse)(const QString &), std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        const QString page = QString::fromUtf16(c.page);
        EXPECT_EQ(parse(page), QString::fromUtf16(c.cell)) << "page: " << page.toStdString();
    }
}

TEST(ParseBaiduCount, CountsInBothPhrasings)
{
    // Commas and spaces around the number are dropped; a marker with no digits gives an empty
    // cell, and the no-results sentence gives "X".
    expectCells(ParseBaiduCount,
                {
                    {u"<p>百度为您找到相关结果约1,230,000个</p>", u"1230000"},
                    {u"找到相关网页约3,450篇，用时0.1秒", u"3450"},
                    {u"找到相关结果数 12 个", u"12"},
                    // The first phrasing wins wherever the second stands.
                    {u"找到相关网页约9篇 找到相关结果约7个", u"7"},
                    // Piece 1 ends at the next marker.
                    {u"找到相关结果约5 找到相关结果约8个", u"5"},
                    // A missing terminator keeps the rest of the piece.
                    {u"找到相关结果约1,2", u"12"},
                    {u"找到相关结果个", u""},
                    {u"抱歉，没有找到与“abc.com”相关的网页。", u"X"},
                    // "个" is the terminator of the first phrasing only.
                    {u"找到相关网页约40个", u"40个"},
                });
    for (const QString &marker : FailureMarkers)
        EXPECT_EQ(ParseBaiduCount(marker), u"X"_s);
}

TEST(ParseYahooCount, CountBetweenMarkersWithTagsRemoved)
{
    // Tags inside the count are removed, "共约" is accepted, and a missing "条" keeps the rest of the
    // page.
    expectCells(ParseYahooCount,
                {
                    {u"<div>网页： 共 <strong>1,234</strong> 条</div>", u"1234"},
                    {u"网页： 共约 <span class=\"n\">5,678</span> 条", u"5678"},
                    {u"网页： 共 <b>42", u"42"},
                    {u"网页: 共 12 条", u"X"}, // an ASCII colon is not the marker
                    {u"网页：共 12 条", u"X"},
                });
    for (const QString &marker : FailureMarkers)
        EXPECT_EQ(ParseYahooCount(marker), u"X"_s);
}

TEST(ParseAlexaRank, TextAttributeAfterTheSiteAddress)
{
    // TEXT is read only after a URL that ends in "/", with spaces trimmed; without that attribute
    // the cell is "X".
    expectCells(ParseAlexaRank,
                {
                    {u"<ALEXA><SD><POPULARITY URL=\"abc.com/\" TEXT=\"123,456\"/></SD>", u"123456"},
                    {u"<POPULARITY URL=\"abc.com/\" TEXT=\" 7 \"/>", u"7"},
                    {u"<POPULARITY URL=\"abc.com\" TEXT=\"7\"/>", u"X"},
                    {u"<ALEXA VER=\"0.9\"></ALEXA>", u"X"},
                });
    EXPECT_EQ(ParseAlexaRank(u"失败"_s), u"X"_s);
}

TEST(ParseRegistration, LaterCodeWins)
{
    // The code must follow a ">"; the last code found decides, and a lower-case "domain" does not
    // count.
    expectCells(ParseRegistration,
                {
                    {u"210 : Domain name is available", u"X"}, // the code stands after a tag
                    {u"<p>210 : Domain abc.com is available</p>", u"可注册"},
                    {u"<p>211 : Domain abc.com is not available</p>", u"已被注册"},
                    {u"<p>211 : Domain x</p><p>210 : Domain y</p>", u"已被注册"},
                    {u"<p> 210 : Domain</p><p>210 : domain</p>", u"X"},
                });
    EXPECT_EQ(ParseRegistration(u"失败3"_s), u"X"_s);
}

TEST(ParseFilingNumber, NumberFromTheLastTwentyCharacters)
{
    // A number without a "-N" suffix reads as 无, meaning none was filed.
    expectCells(
        ParseFilingNumber,
        {
            {u"<b>详细信息</b><a href=\"/x\">京ICP备05012345号-1</a>", u"京ICP备05012345号-1"},
            {u"<b>详细信息</b><a href=\"/x\">京ICP备05012345号</a>", u"无"},
            // ">" must lie within the last 20 characters before "</a>".
            {u"<b>详细信息</b><a href=\"/x\">粤ICP备1234567890123456号-2</a>", u"X"},
            // Piece 1 at ">" stops at the next ">".
            {u"<b>详细信息</b><a><span>1-2</span></a>", u"无"},
            {u"<b>详细信息</b><a>沪B2-20120001", u"沪B2-20120001"},
            {u"<b>基本信息</b><a>京ICP备1号-1</a>", u"X"},
        });
    EXPECT_EQ(ParseFilingNumber(u"失败"_s), u"X"_s);
}

TEST(ParseRelatedWord, SuggestionWithTagsRemoved)
{
    // The space before the tag's text is kept; a full-width colon or a page without the marker
    // gives an empty cell, not "X".
    expectCells(ParseRelatedWord,
                {
                    {u"您要找的是不是: <a href=\"/s?wd=x\"><b>例子</b></a>&nbsp;&nbsp;", u" 例子"},
                    {u"您要找的是不是:<em>abc</em>", u"abc"},
                    {u"您要找的是不是：例子&nbsp;", u""}, // full-width colon
                    {u"找到相关结果约1个", u""},
                });
    // A failed fetch also gives an empty cell here, unlike the other parsers.
    EXPECT_EQ(ParseRelatedWord(u"失败"_s), QString());
}

} // namespace
