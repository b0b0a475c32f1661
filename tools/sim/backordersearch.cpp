/*
 * Serves a GB2312 search over one day's dropped names. readQuery turns the request parameters into
 * a Query, and answer parses the query's date and asks SimData for that day's names. It keeps the
 * names that Query::accepts passes and renders one page of NamesPerPage rows. A pager follows, and
 * its links repeat the request's own query string. A date that does not parse gives zero results
 * rather than an error, and the page goes out through SimText::setGbPage.
 */
#include "backordersearch.h"

#include "droplist.h"
#include "simdata.h"
#include "simtext.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// Only the exact value "1" ticks a box; an absent parameter or any other value reads as unticked.
bool flag(const httplib::Request &request, const char *key)
{
    return request.has_param(key) && request.get_param_value(key) == "1";
}

// One result row: the domain links to the order page by part and extension, the word links to a
// Baidu search on the part, then come the date and the price in yuan. Only the word is
// HTML-escaped here.
QString row(const DropName &name, const QString &date)
{
    const QString order = u"/order.asp?dn="_s + name.part + u"&ext="_s + name.ext;
    return u"<tr bgcolor=\"#FFFFFF\" onmouseover=\"this.bgColor='#F3F8FF'\" "
           u"onmouseout=\"this.bgColor='#FFFFFF'\">\r\n"
           u"<td style=\"font-size:14px;\"><a href=\""_s
        + order + u"\" target=\"_blank\">"_s + name.domain()
        + u"</a></td>\r\n<td><a href=\"http://www.baidu.com/s?wd="_s + name.part
        + u"\" target=\"_blank\">"_s + name.word.toHtmlEscaped()
        + u"</a> <img src=\"/images/baidu.gif\" width=\"16\" height=\"16\" border=\"0\" "
          u"alt=\"百度搜索\"></td>\r\n<td>"_s
        + date + u"</td>\r\n<td align=\"right\">"_s + QString::number(name.price)
        + u"元</td>\r\n<td><a href=\""_s + order
        + u"\" target=\"_blank\"><img src=\"/images/order.gif\" border=\"0\" alt=\"预订\"></a>"
          u"</td>\r\n</tr>\r\n"_s;
}

// Shows up to nine page numbers centred on the current page and clipped to 1..pages, with previous
// and next links where they exist. Page 7 of 20 lists 3 to 11; page 1 of 2 lists 1 and 2 with only
// a next link. Every link appends &Apage=N to pathAndQuery, so the caller strips any Apage already
// there.
QString pager(const QString &pathAndQuery, int page, int pages)
{
    QString links = u"<div class=\"pages\">"_s;
    // Page 0, the summary, is drawn as page 1.
    const int current = std::max(page, 1);
    if (current > 1)
        links += u"<a href=\"%1&Apage=%2\">上一页</a> "_s.arg(pathAndQuery).arg(current - 1);
    for (int p = std::max(1, current - 4); p <= std::min(pages, current + 4); ++p)
        links += p == current ? u"<b>%1</b> "_s.arg(p)
                              : u"<a href=\"%1&Apage=%2\">%2</a> "_s.arg(pathAndQuery).arg(p);
    if (current < pages)
        links += u"<a href=\"%1&Apage=%2\">下一页</a>"_s.arg(pathAndQuery).arg(current + 1);
    return links + u"</div>\r\n"_s;
}

} // namespace

BackorderSearch::BackorderSearch(const SimData &data)
    : m_data(data)
{ }

BackorderSearch::Query BackorderSearch::readQuery(const httplib::Request &request)
{
    Query query;
    // Lower-cased so it compares directly with name.ext in accepts.
    query.ext = QString::fromStdString(request.get_param_value("ext")).toLower();
    // The site's own form sends GB2312; a plain date is the same in any charset.
    query.date = SimText::fromGb(request.get_param_value("deldate")).trimmed();
    query.keyword = SimText::fromGb(request.get_param_value("keyword")).trimmed().toLower();
    // A negative or non-numeric maxlen becomes 0, which keeps names of every length.
    query.maxLength
        = std::max(0, QString::fromStdString(request.get_param_value("maxlen")).toInt());
    query.tones[0] = flag(request, "tone1");
    query.tones[1] = flag(request, "tone2");
    query.tones[2] = flag(request, "tone3");
    query.figures = flag(request, "figure");
    query.letters = flag(request, "letter");
    // Without Apage, page stays 0, and answer renders that as page 1.
    if (request.has_param("Apage")) {
        // A page number the script cannot read counts as the first page.
        query.page = QString::fromStdString(request.get_param_value("Apage")).toInt();
        query.page = std::max(query.page, 1);
    }
    return query;
}

bool BackorderSearch::Query::accepts(const DropName &name) const
{
    // A filter that is set can only reject, and an unset filter passes every name.
    if (!ext.isEmpty() && name.ext != ext)
        return false;
    // maxLength is an exclusive bound: with 5, a four-character part passes and a five-character
    // one is rejected.
    if (maxLength > 0 && name.part.size() >= maxLength)
        return false;
    // The lower-cased keyword may match inside either the ASCII part or the word.
    if (!keyword.isEmpty() && !name.part.contains(keyword) && !name.word.contains(keyword))
        return false;
    // Once any tone box is ticked, the syllable classes decide alone and the figure and letter
    // boxes are ignored; a name with 0 syllables matches no class.
    if (tones[0] || tones[1] || tones[2]) {
        const int s = name.syllables;
        return (tones[0] && (s == 1 || s == 2)) || (tones[1] && s == 3) || (tones[2] && s >= 4);
    }
    // Otherwise every character class the part holds must be allowed: "abc1" needs both figure and
    // letter, "123" only figure. A part with neither letters nor digits, such as one of hyphens
    // only, is rejected.
    bool hasLetter = false, hasDigit = false;
    for (QChar c : name.part) {
        hasLetter |= c.isLetter();
        hasDigit |= c.isDigit();
    }
    return (!hasLetter || letters) && (!hasDigit || figures) && (hasLetter || hasDigit);
}

bool BackorderSearch::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/backorder/backorderes.asp")
        return false;
    const Query query = readQuery(request);

    std::vector<const DropName *> found;
    // An empty date, or one that does not fit year-month-day, is invalid and leaves found empty,
    // so the page lists no rows.
    const QDate day = QDate::fromString(query.date, u"yyyy-M-d"_s);
    if (day.isValid()) {
        const auto names = m_data.dropNames(day);
        // Names keep the order in which dropNames returns them.
        for (const DropName &name : *names)
            if (query.accepts(name))
                found.push_back(&name);
    }
    const int total = int(found.size());
    // Ceiling division: 91 matches at 90 a page give 2 pages. 0 matches give 0 pages, which the
    // header and pager show as 1.
    const int pages = (total + NamesPerPage - 1) / NamesPerPage;
    // A page past the last is not clamped; its row loop simply adds nothing.
    const int page = std::max(query.page, 1);
    // A valid date is written back as year-month-day without zero padding, and an invalid one is
    // echoed escaped, as sent.
    const QString shownDate = day.isValid()
        ? u"%1-%2-%3"_s.arg(day.year()).arg(day.month()).arg(day.day())
        : query.date.toHtmlEscaped();

    QString html;
    html.reserve(64 * 1024);
    html += u"<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
            u"charset=gb2312\">\r\n<title>删除域名查询 - 过期域名预订</title>\r\n"
            u"<link href=\"/css/style.css\" rel=\"stylesheet\" type=\"text/css\">\r\n</head>\r\n"
            u"<body>\r\n<div id=\"top\"><a href=\"/\">首页</a> | <a href=\"/backorder/\">"
            u"域名预订</a> | <a href=\"/help.asp\">帮助中心</a></div>\r\n"
            u"<table width=\"960\" border=\"0\" align=\"center\"><tr><td class=\"title\">"
            u"删除日期：%1 &nbsp; 共有 %2 个域名符合条件，每页 %3 个，共 %4 页，当前第 %5 页"
            u"</td></tr></table>\r\n"
            u"<table width=\"960\" border=\"0\" align=\"center\" cellpadding=\"3\" "
            u"cellspacing=\"1\" bgcolor=\"#C9D7EA\">\r\n"
            u"<tr bgcolor=\"#EAF1FB\"><td>域名</td><td>百度相关</td><td>删除日期</td>"
            u"<td>预订价</td><td>操作</td></tr>\r\n"_s.arg(shownDate)
                .arg(total)
                .arg(NamesPerPage)
                .arg(std::max(pages, 1))
                .arg(page);
    // first is the zero-based index of the page's first name: page 3 starts at 180 and shows at
    // most up to 269.
    const int first = (page - 1) * NamesPerPage;
    for (int i = first; i < std::min(total, first + NamesPerPage); ++i)
        html += row(*found[std::size_t(i)], shownDate);
    html += u"</table>\r\n"_s;

    // The pager repeats the query the browser came with, as the site's links do.
    std::string target = request.target;
    // Removes one existing &Apage=N, up to the next '&' or the end, so that the Apage the pager
    // appends does not pile up. An Apage that comes first, right after '?', has no '&' before it
    // and stays.
    if (const std::size_t at = target.find("&Apage="); at != std::string::npos)
        target.erase(at,
                     target.find('&', at + 1) == std::string::npos ? std::string::npos
                                                                   : target.find('&', at + 1) - at);
    // The raw target is read as Latin-1 and HTML-escaped before it goes into the href attributes.
    html += pager(QString::fromLatin1(target).toHtmlEscaped(), page, std::max(pages, 1));
    html
        += u"<div id=\"foot\">域名预订服务 版权所有 &copy; 2004-2011</div>\r\n</body>\r\n</html>\r\n"_s;
    SimText::setGbPage(reply, html);
    return true;
}
