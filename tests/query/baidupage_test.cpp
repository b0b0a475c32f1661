#include "query/baidupage.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

// An outcome as one string: the answer, or "!" and the failure's cause.
QString shown(const Outcome<QString> &outcome)
{
    return outcome.isAnswer() ? outcome.value() : u"!"_s + outcome.failure().text();
}

struct Case
{
    const char16_t *page;
    const char16_t *expected; // "!" and a cause for a failure
};

const QString BotCheck = u"!百度安全验证"_s;
const QString Unparsable = u"!无法解析的回答"_s;

TEST(BaiduPageNumber, PrintedCounts)
{
    const struct
    {
        const char16_t *text;
        qint64 value; // -1: not a count
    } cases[] = {
        {u"2,848", 2848},
        {u"58,100,000", 58100000},
        {u"0", 0},
        {u"1亿2345万", 123450000},
        {u"2345万", 23450000},
        {u"1亿", 100000000},
        {u"1亿2345万6789", 123456789},
        {u"1.2万", 12000},
        {u"1.25亿", 125000000},
        {u" 12 ", 12},
        {u"", -1},
        {u"万", -1},
        {u"1万2亿", -1}, // units out of order
        {u"1亿2.5万", -1},
        {u"1万23456", -1},
        {u"1.2", -1}, // a fraction without a unit
        {u"12a", -1},
        {u"99999999999999999999", -1},
    };
    for (const auto &c : cases) {
        const std::optional<qint64> value = BaiduPage::number(QString::fromUtf16(c.text));
        EXPECT_EQ(value.value_or(-1), c.value) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(BaiduPageCount, EveryPhrasingNothingFoundBotCheckAndUnreadablePages)
{
    const Case cases[] = {
        // Today's phrasings.
        {u"<p>该网站共有 <b style=\"color:#333\">2,848</b> 个网页被百度收录</p>", u"2848"},
        {u"该网站共有 <b style=\"color:#333\">1亿2345万</b> 个网页被百度收录", u"123450000"},
        {u"该网站共有<b>5812万</b>个网页被百度收录", u"58120000"},
        {u"<span class=\"nums_text\">找到相关结果数约12,300个</span>", u"12300"},
        {u"<div style=\"display:none\">百度为您找到相关结果约58,100,000个</div>", u"58100000"},
        {u"百度为您找到相关结果约1.2万个", u"12000"},
        {u"找到相关结果数约<span>0</span>个", u"0"},
        // The site's own count wins over the page's hidden total, wherever it stands.
        {u"百度为您找到相关结果约100个 <div>该网站共有 <b>2,848</b> 个网页被百度收录</div>",
         u"2848"},
        // A marker without a number (in a script) does not hide the real statement.
        {u"<script>t='找到相关结果'</script><p>找到相关结果约7个</p>", u"7"},
        // The classic phrasings.
        {u"<p>百度为您找到相关结果约1,230,000个</p>", u"1230000"},
        {u"找到相关网页约3,450篇，用时0.1秒", u"3450"},
        {u"找到相关结果数 12 个", u"12"},
        {u"找到相关网页约9篇 找到相关结果约7个", u"7"},
        // Nothing found.
        {u"<p>很抱歉，没有找到与<em>“site:abc.com”</em>相关的网页。</p>", u"X"},
        {u"没有找到该URL。您可以直接访问&nbsp;<a>abc.com</a>", u"X"},
        {u"<div class=\"nors\">未找到相关结果</div>", u"X"},
        {u"抱歉，没有找到与“abc.com”相关的网页。", u"X"},
        // The bot check's page, and a result that merely quotes its title.
        {u"<html><head><title>百度安全验证</title></head><body>网络不给力</body></html>",
         u"!百度安全验证"},
        {u"<h3>如何通过百度安全验证</h3> 百度为您找到相关结果约3个", u"3"},
        // Neither a count nor "nothing found".
        {u"", u"!无法解析的回答"},
        {u"<html><body>ok</body></html>", u"!无法解析的回答"},
        {u"找到相关结果约很多个", u"!无法解析的回答"},
        {u"\uFFFD\uFFFD\uFFFD\uFFFD", u"!无法解析的回答"},
    };
    for (const Case &c : cases) {
        const QString page = QString::fromUtf16(c.page);
        EXPECT_EQ(shown(BaiduPage::count(page)), QString::fromUtf16(c.expected))
            << page.toStdString();
    }
}

TEST(BaiduPageRelatedWord, SuggestionRulesOfTheColumn)
{
    const QString results = u"<div>百度为您找到相关结果约1,000个</div>"_s;
    const struct
    {
        QString page;
        QString expected;
    } cases[] = {
        // The classic suggestion, and today's related searches.
        {results
             + u"<div id=\"suggest\"><font>您要找的是不是:</font> <a href=\"/s?wd=x\"><strong>"
               u"网址</strong></a>&nbsp;&nbsp;</div>",
         u"网址"_s},
        {results
             + u"<div id=\"rs\"><div class=\"tt\">相关搜索</div><table><tr><th><a "
               u"href=\"/s?wd=a\">百度网盘</a></th><th><a href=\"/s?wd=b\">百度</a></th></tr>",
         u"百度网盘"_s},
        {results + u"您要找的是不是：<a href=\"#\">官网</a> 相关搜索<a href=\"#\">论坛</a>",
         u"官网"_s},
        {results + u"相关搜索<a href=\"#\">A&amp;B</a>", u"A&B"_s},
        // Words of 6 characters and more, or of one, are not the column's.
        {results + u"相关搜索<a href=\"#\">全国火车票查询</a>", u"无"_s},
        {results + u"相关搜索<a href=\"#\">网</a>", u"无"_s},
        // No suggestion on Baidu's answer is an answer; on anything else it is not.
        {results, u"无"_s},
        {u"<p>很抱歉，没有找到与<em>“zzqx”</em>相关的网页。</p>"_s, u"无"_s},
        {u"<title>百度安全验证</title>"_s, BotCheck},
        {u"<html>502 Bad Gateway</html>"_s, Unparsable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(BaiduPage::relatedWord(c.page)), c.expected) << c.page.toStdString();
}

TEST(BaiduPageAnswer, BotCheckRedirectsAndCharsets)
{
    auto redirect = [](int status, const QByteArray &location) {
        HttpAnswer answer;
        answer.status = status;
        answer.url = QUrl(u"http://127.0.0.1:8080/s?wd=site%3Aabc.com"_s);
        answer.headers = {{"Location", location}};
        return answer;
    };
    EXPECT_TRUE(BaiduPage::isBotCheckRedirect(
        redirect(302, "https://wappass.baidu.com/static/captcha/tuxing.html?ak=1&backurl=x")));
    EXPECT_TRUE(BaiduPage::isBotCheckRedirect(redirect(302, "https://www.baidu.com/captcha/v")));
    EXPECT_FALSE(BaiduPage::isBotCheckRedirect(redirect(302, "https://www.baidu.com/s?wd=x")));
    EXPECT_FALSE(BaiduPage::isBotCheckRedirect(redirect(200, "https://wappass.baidu.com/")));

    const QString page = u"找到相关网页约3,450篇，用时0.1秒"_s;
    HttpAnswer gb;
    gb.body = QStringEncoder("GB18030").encode(page);
    gb.headers = {{"Content-Type", "text/html; charset=gb2312"}};
    EXPECT_EQ(BaiduPage::text(gb), page);
    HttpAnswer utf8;
    utf8.body = page.toUtf8();
    EXPECT_EQ(BaiduPage::text(utf8), page);
}

} // namespace
