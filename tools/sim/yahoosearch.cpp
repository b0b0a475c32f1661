/*
 * Answers the simulated Yahoo China site explorer. For /search with a "p" parameter it decodes the
 * domain, derives its measures from the seed and builds a UTF-8 page with the link count and
 * sample links, or a no-results notice. Any other request returns false, leaving it to other
 * services.
 */
#include "yahoosearch.h"

#include "domainmeasures.h"
#include "simtext.h"

using namespace Qt::StringLiterals;

YahooSearch::YahooSearch(std::uint64_t seed)
    : m_seed(seed)
{ }

bool YahooSearch::answer(const httplib::Request &request, SimReply &reply)
{
    // The toolbar's PageRank service shares the path; its requests carry no "p".
    if (request.path != "/search" || !request.has_param("p"))
        return false;
    const QString domain = SimText::fromUtf8OrGb(request.get_param_value("p")).trimmed();
    const DomainMeasures m = DomainMeasures::of(m_seed, domain);
    // Escaped once and reused in the form value, the page link, each list item and the notice.
    const QString shown = domain.toHtmlEscaped();

    QString html = u"<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta http-equiv=\"Content-Type\" "
                   u"content=\"text/html; charset=utf-8\"><title>%1 - 雅虎站长工具</title>"
                   u"</head>\n<body>\n<div id=\"hd\"><a href=\"/\">雅虎站长工具</a></div>\n"
                   u"<form action=\"/search\" method=\"get\"><input type=\"text\" name=\"p\" "
                   u"value=\"%1\" size=\"50\"><input type=\"hidden\" name=\"bwm\" value=\"i\">"
                   u"<input type=\"submit\" value=\"查询\"></form>\n"_s.arg(shown);
    // A negative count gives the page without "网页： 共".
    if (m.yahooLinks >= 0) {
        html += u"<div id=\"sum\"><span class=\"tab\">网页： 共 <b>%1</b> 条</span> | "
                u"<a href=\"/search?bwm=p&p=%2\">页面</a></div>\n<ol>\n"_s.arg(
                    SimText::grouped(m.yahooLinks), shown);
        // At most ten items: a count of 3 lists site1 to site3, and 12345 lists site1 to site10.
        for (qint64 i = 0; i < std::min<qint64>(m.yahooLinks, 10); ++i)
            html += u"<li><a href=\"http://site%1.example.cn/\">site%1.example.cn</a> - "
                    u"链接到 %2</li>\n"_s.arg(QString::number(i + 1), shown);
        html += u"</ol>\n"_s;
    } else {
        html += u"<div class=\"zero\">抱歉，没有找到与 <b>%1</b> 相关的链接。</div>\n"_s.arg(shown);
    }
    html += u"<div id=\"ft\">&copy; 2011 Yahoo! China</div>\n</body></html>\n"_s;
    SimText::setUtf8Page(reply, html);
    return true;
}
