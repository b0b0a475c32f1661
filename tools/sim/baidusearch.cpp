/*
 * Imitates Baidu's classic GB2312 result page. For site: and domain: queries, answer takes the
 * page or link count and the phrasing from DomainMeasures. For any other word it draws a count and
 * a phrasing from a SimRandom seeded by the lower-cased word, and asks suggestionFor for a "did
 * you mean" word. The result rows come from a separate SimRandom seeded by the query as typed.
 */
#include "baidusearch.h"

#include "domainmeasures.h"
#include "droplist.h"
#include "simrandom.h"
#include "simtext.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t suggestionSalt = 0x73756767ULL; // "sugg"

const char16_t *const shortWords[]
    = {u"网址", u"官网", u"下载", u"首页", u"论坛", u"博客", u"商城", u"在线"};
// Suggestions too long for the program's related-word column.
const char16_t *const longPhrases[]
    = {u"中国电信网上营业厅", u"网上银行登录入口", u"免费在线观看电影", u"全国火车票查询系统",
       u"个人所得税计算器"};

// Draws at most ten result blocks for the domain, each with a random title, a size of 3 to 80 K
// and a day of the month from 1 to 19. A count above ten changes only the header figure.
QString resultRows(const QString &domain, qint64 count, SimRandom &random)
{
    static const char16_t *const titles[]
        = {u"首页", u"欢迎光临", u"关于我们", u"产品中心", u"联系我们", u"新闻动态"};
    QString rows;
    for (qint64 i = 0; i < std::min<qint64>(count, 10); ++i) {
        const QString title = QString::fromUtf16(random.pick(titles));
        rows += u"<table class=\"result\" id=\"%1\"><tr><td class=f><h3 class=\"t\"><a "
                u"href=\"http://"
                u"%2/\" target=\"_blank\">%2 - %3</a></h3><font size=-1>%3 - %2 ... <br>"
                u"<span class=\"g\">%2/ %4K %5</span></font></td></tr></table><br>\r\n"_s.arg(i + 1)
                    .arg(domain.toHtmlEscaped(), title)
                    .arg(random.between(3, 80))
                    .arg(u"2011-8-%1"_s.arg(random.between(1, 19)));
    }
    return rows;
}

} // namespace

BaiduSearch::BaiduSearch(std::uint64_t seed)
    : m_seed(seed)
{ }

// A word that DropList knows gives its stored word. Otherwise a roll of 0-99 from a stream of its
// own decides: below 15 a long phrase, 15-34 a short word, 35 or more nothing. That gives 15%, 20%
// and 65%.
QString BaiduSearch::suggestionFor(const QString &word) const
{
    const QString shown = DropList::wordFor(word.toLower());
    if (!shown.isEmpty())
        return shown;
    // The salted seed keeps this roll apart from the stream that answer uses for the word's count.
    SimRandom random(SimRandom::hash(word.toLower(), m_seed ^ suggestionSalt));
    const int roll = random.between(0, 99);
    if (roll < 15)
        return QString::fromUtf16(random.pick(longPhrases));
    if (roll < 35)
        return QString::fromUtf16(random.pick(shortWords));
    return {};
}

bool BaiduSearch::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/s" || !request.has_param("wd"))
        return false;
    const QString query = SimText::fromUtf8OrGb(request.get_param_value("wd")).trimmed();

    QString domain;
    qint64 count = 0;
    DomainMeasures::Phrasing phrasing = DomainMeasures::Phrasing::Results;
    QString suggestion;
    // The domain is everything after the first colon; site: reads baiduIndex and domain: reads
    // baiduLinks.
    if (query.startsWith(u"site:"_s) || query.startsWith(u"domain:"_s)) {
        domain = query.section(u':', 1);
        const DomainMeasures m = DomainMeasures::of(m_seed, domain);
        count = query.startsWith(u"site:"_s) ? m.baiduIndex : m.baiduLinks;
        phrasing = m.phrasing;
    } else if (!query.isEmpty()) {
        // A word search: Baidu knows most words, and may suggest another.
        SimRandom random(SimRandom::hash(query.toLower(), m_seed));
        // 85% of words get a count, the product of 1-900 and 1-90,000, so at most 81,000,000.
        count = random.chance(0.85) ? qint64(random.between(1, 900)) * random.between(1, 90000) : 0;
        phrasing = random.chance(0.5) ? DomainMeasures::Phrasing::Results
                                      : DomainMeasures::Phrasing::Pages;
        suggestion = suggestionFor(query);
    }

    const QString shownQuery = query.toHtmlEscaped();
    QString html = u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                   u"<html><head><meta http-equiv=\"content-type\" content=\"text/html;"
                   u"charset=gb2312\"><title>百度搜索_%1</title></head>\r\n<body>\r\n"
                   u"<div id=\"u\"><a href=\"http://www.baidu.com/gaoji/preferences.html\">"
                   u"搜索设置</a> | <a href=\"http://passport.baidu.com/?login\">登录</a></div>\r\n"
                   u"<form name=\"f\" action=\"/s\"><a href=\"/\"><img src=\"/img/logo.gif\" "
                   u"alt=\"到百度首页\" border=\"0\"></a> <input type=\"text\" name=\"wd\" "
                   u"id=\"kw\" maxlength=\"100\" size=\"42\" value=\"%1\"> <input type=\"submit\" "
                   u"value=\"百度一下\" id=\"su\"></form>\r\n"_s.arg(shownQuery);
    // The suggestion's link is form-encoded in GB2312 to match the page's charset.
    if (!suggestion.isEmpty())
        html += u"<div id=\"suggest\"><font color=\"#C60A00\">您要找的是不是:</font> "
                u"<a href=\"/s?wd=%1\"><strong>%2</strong></a>&nbsp;&nbsp;</div>\r\n"_s.arg(
                    SimText::gbFormEncoded(suggestion), suggestion.toHtmlEscaped());
    if (count > 0) {
        // Counts of 100 or more are prefixed with 约.
        const QString about = count >= 100 ? u"约"_s : QString();
        // The Pages phrasing adds a search time built from the count: 12345 gives 12345 % 90 + 10
        // = 25, padded to "025", so "0.025秒".
        html += phrasing == DomainMeasures::Phrasing::Results
            ? u"<div class=\"nums\">百度为您找到相关结果%1%2个</div>\r\n"_s.arg(
                about, SimText::grouped(count))
            : u"<div class=\"nums\">找到相关网页%1%2篇，用时0.%3秒</div>\r\n"_s.arg(
                about, SimText::grouped(count),
                QString::number(count % 90 + 10).rightJustified(3, u'0'));
        // A fresh stream seeded by the query as typed, not lower-cased, so the rows do not
        // continue the count's draws.
        SimRandom random(SimRandom::hash(query, m_seed));
        // A plain word has no domain, so its rows point at the word plus ".com".
        html += resultRows(domain.isEmpty() ? query + u".com"_s : domain, count, random);
    } else {
        // Both an empty query and a count of zero end up on this no-result page.
        html += u"<div id=\"noresult\"><p>抱歉，没有找到与<font color=\"#C60A00\">“%1”</font>"
                u"相关的网页。</p><p>建议：</p><ul><li>检查输入是否正确</li>"
                u"<li>简化查询词或尝试其他相关词</li></ul></div>\r\n"_s.arg(shownQuery);
    }
    html += u"<div id=\"ft\">&copy;2011 Baidu <a href=\"http://www.baidu.com/duty/\">"
            u"使用百度前必读</a></div>\r\n</body></html>\r\n"_s;
    SimText::setGbPage(reply, html);
    return true;
}
