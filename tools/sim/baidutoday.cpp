/*
 * Imitates today's UTF-8 Baidu result page and its bot check. answer takes only /s requests that
 * carry ie=utf-8 and leaves the others to the classic BaiduSearch. It draws a word's count and
 * phrasing the same way the classic page does, and it borrows m_classic's suggestionFor, so both
 * pages suggest the same word. Counts pass through shownCount before they are displayed, and the
 * site: box writes them with chineseCount. redirectToBotCheck is static and separate: it answers
 * /s?wd= requests with a 302 and no result page.
 */
#include "baidutoday.h"

#include "domainmeasures.h"
#include "simrandom.h"
#include "simtext.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Up to ten result blocks, each with a random title and a link carrying 24 random letters as its
// url parameter.
QString resultItems(const QString &domain, qint64 count, SimRandom &random)
{
    static const char16_t *const titles[]
        = {u"首页", u"欢迎光临", u"关于我们", u"产品中心", u"联系我们", u"新闻动态"};
    QString items;
    for (qint64 i = 0; i < std::min<qint64>(count, 10); ++i) {
        const QString title = QString::fromUtf16(random.pick(titles));
        items += u"<div class=\"result c-container xpath-log new-pmd\" id=\"%1\" tpl=\"se_com_"
                 u"default\"><h3 class=\"c-title t t tts-title\"><a href=\"http://www.baidu.com/"
                 u"link?url=%2\" target=\"_blank\">%3 - %4</a></h3><div class=\"c-abstract\">"
                 u"%4 - %3 ...</div><div class=\"c-showurl\">%3/</div></div>\n"_s.arg(i + 1)
                     .arg(random.letters(24), domain.toHtmlEscaped(), title);
    }
    return items;
}

// The statement of a count for a site: or domain: query, in one of today's phrasings.
QString countBlock(bool site, DomainMeasures::Phrasing phrasing, qint64 shown)
{
    // The Pages phrasing gives only the visible 约N个 total, with no indexed-pages box even for
    // site:.
    if (phrasing == DomainMeasures::Phrasing::Pages)
        return u"<div class=\"nums\"><span class=\"nums_text\">找到相关结果数约%1个</span></div>\n"_s
            .arg(SimText::grouped(shown));
    // The total stands in the page, hidden, even where the site's own count is shown.
    QString block = u"<div class=\"head_nums_cont_outer\" style=\"display:none\"><span "
                    u"class=\"nums_text\">百度为您找到相关结果约%1个</span></div>\n"_s.arg(
                        SimText::grouped(shown));
    // Only site: queries get the indexed-pages box, with the count written in 万 and 亿.
    if (site)
        block += u"<div class=\"c-border op_site_domain\"><p class=\"op_site_domain_p\">"
                 u"该网站共有 <b style=\"color:#333\">%1</b> 个网页被百度收录</p></div>\n"_s.arg(
                     BaiduToday::chineseCount(shown));
    return block;
}

QString nothingFoundBlock(const QString &query, bool site, DomainMeasures::Phrasing phrasing)
{
    const QString shown = query.toHtmlEscaped();
    // The Results phrasing gives the quoted-query "nothing found" text, whatever the query is.
    if (phrasing == DomainMeasures::Phrasing::Results)
        return u"<div class=\"nors\"><p>很抱歉，没有找到与<span style=\"font-family:宋体\">“</span>"
               u"<em>%1</em><span style=\"font-family:宋体\">”</span>相关的网页。</p></div>\n"_s
                   .arg(shown);
    // Under the Pages phrasing, site: offers a direct link to the escaped text after the first
    // colon; any other query gets a bare 未找到相关结果.
    if (site)
        return u"<div class=\"nors\"><p>没有找到该URL。您可以直接访问&nbsp;<a href=\"http://%1\" "
               u"target=\"_blank\">%1</a>，还可<a href=\"https://ziyuan.baidu.com/linksubmit/"
               u"url\">提交网址</a>给我们。</p></div>\n"_s.arg(shown.section(u':', 1));
    return u"<div class=\"nors\"><p>未找到相关结果</p></div>\n"_s;
}

} // namespace

BaiduToday::BaiduToday(std::uint64_t seed)
    : m_seed(seed)
    , m_classic(seed)
{ }

// Below 100,000 the count is exact. Above that, the last four digits are dropped: 58,123,456
// becomes 58,120,000.
qint64 BaiduToday::shownCount(qint64 count)
{
    return count < 100000 ? count : count / 10000 * 10000;
}

// Splits the count into 亿 (10^8) and 万 (10^4) and drops anything under 万: 123,450,000 gives
// 1亿2345万, 58,120,000 gives 5812万 and 100,000,000 gives 1亿. Below 100,000 it falls back to grouped
// digits.
QString BaiduToday::chineseCount(qint64 shown)
{
    if (shown < 100000)
        return SimText::grouped(shown);
    const qint64 yi = shown / 100000000;
    const qint64 wan = shown % 100000000 / 10000;
    QString text = yi > 0 ? QString::number(yi) + u'亿' : QString();
    if (wan > 0)
        text += QString::number(wan) + u'万';
    return text;
}

bool BaiduToday::redirectToBotCheck(const httplib::Request &request, httplib::Response &response)
{
    if (request.path != "/s" || !request.has_param("wd"))
        return false;
    // The whole request target, after the https origin, is percent-encoded into backurl so that
    // the check page can lead back to the search.
    const QByteArray back = QUrl::toPercentEncoding(u"https://www.baidu.com"_s
                                                    + QString::fromStdString(request.target));
    response.status = 302;
    response.set_header("Location",
                        "https://wappass.baidu.com/static/captcha/tuxing.html?&logid=0&ak="
                        "c27bbc89afca0463650ac9bde68ebe06&backurl="
                            + back.toStdString() + "&signature=0&timestamp=0");
    response.set_content("<html><head><title>百度安全验证</title></head><body></body></html>",
                         "text/html; charset=utf-8");
    return true;
}

bool BaiduToday::answer(const httplib::Request &request, SimReply &reply)
{
    // ie is compared without regard to case.
    if (request.path != "/s" || !request.has_param("wd")
        || QString::fromStdString(request.get_param_value("ie")).toLower() != u"utf-8"_s)
        return false;
    // wd is decoded strictly as UTF-8 here, while the classic page also accepts GB2312.
    const QString query = QString::fromUtf8(request.get_param_value("wd")).trimmed();

    // site is worked out once because the count box and the no-result text both depend on it.
    const bool site = query.startsWith(u"site:"_s);
    QString domain;
    qint64 count = 0;
    DomainMeasures::Phrasing phrasing = DomainMeasures::Phrasing::Results;
    QString suggestion;
    if (site || query.startsWith(u"domain:"_s)) {
        domain = query.section(u':', 1);
        const DomainMeasures m = DomainMeasures::of(m_seed, domain);
        count = site ? m.baiduIndex : m.baiduLinks;
        phrasing = m.phrasing;
    } else if (!query.isEmpty()) {
        // The same figures as the classic page for the word.
        SimRandom random(SimRandom::hash(query.toLower(), m_seed));
        count = random.chance(0.85) ? qint64(random.between(1, 900)) * random.between(1, 90000) : 0;
        phrasing = random.chance(0.5) ? DomainMeasures::Phrasing::Results
                                      : DomainMeasures::Phrasing::Pages;
        suggestion = m_classic.suggestionFor(query);
    }

    const QString shownQuery = query.toHtmlEscaped();
    QString html = u"<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" "
                   u"content=\"text/html;charset=utf-8\"><title>%1_百度搜索</title></head>\n"
                   u"<body class=\"\"><div id=\"wrapper\"><div id=\"head\"><form id=\"form\" "
                   u"name=\"f\" action=\"/s\" class=\"fm\"><input type=\"hidden\" name=\"ie\" "
                   u"value=\"utf-8\"><input id=\"kw\" name=\"wd\" class=\"s_ipt\" value=\"%1\" "
                   u"maxlength=\"255\" autocomplete=\"off\"><input type=\"submit\" id=\"su\" "
                   u"value=\"百度一下\" class=\"bg s_btn\"></form></div>\n"
                   u"<div id=\"container\" class=\"sam_newgrid\"><div id=\"content_left\">\n"_s.arg(
                       shownQuery);
    if (count > 0) {
        html += countBlock(site, phrasing, shownCount(count));
        // Seeded by the query as typed, as on the classic page, so the rows' draws match it.
        SimRandom random(SimRandom::hash(query, m_seed));
        html += resultItems(domain.isEmpty() ? query + u".com"_s : domain, count, random);
    } else {
        html += nothingFoundBlock(query, site, phrasing);
    }
    html += u"</div>\n"_s;
    // The related searches are the suggestion and the query followed by 是什么意思; both are
    // percent-encoded as UTF-8 for their links.
    if (!suggestion.isEmpty()) {
        const QString more = query + u"是什么意思"_s;
        html += u"<div id=\"rs\"><div class=\"tt\">相关搜索</div><table cellpadding=\"0\"><tr>"
                u"<th><a href=\"/s?wd=%1&amp;rsf=100&amp;ie=utf-8\">%2</a></th>"
                u"<th><a href=\"/s?wd=%3&amp;rsf=101&amp;ie=utf-8\">%4</a></th></tr></table>"
                u"</div>\n"_s.arg(QString::fromLatin1(QUrl::toPercentEncoding(suggestion)),
                                  suggestion.toHtmlEscaped(),
                                  QString::fromLatin1(QUrl::toPercentEncoding(more)),
                                  more.toHtmlEscaped());
    }
    html += u"<div id=\"foot\"><span>&copy;2026&nbsp;Baidu&nbsp;<a href=\"//www.baidu.com/duty/\">"
            u"使用百度前必读</a></span></div></div></div></body></html>\n"_s;
    SimText::setUtf8Page(reply, html);
    return true;
}
