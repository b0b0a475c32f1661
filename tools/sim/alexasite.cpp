/*
 * Answers /siteinfo/DOMAIN with a small UTF-8 HTML page whose traffic rank and linking-in count
 * come from DomainMeasures::of for the seed and the domain.
 */
#include "alexasite.h"

#include "domainmeasures.h"
#include "simtext.h"

using namespace Qt::StringLiterals;

AlexaSite::AlexaSite(std::uint64_t seed)
    : m_seed(seed)
{ }

bool AlexaSite::answer(const httplib::Request &request, SimReply &reply)
{
    static const std::string folder = "/siteinfo/";
    if (request.path.rfind(folder, 0) != 0)
        return false;
    // The rest of the path after the folder is decoded by SimText as UTF-8 or GB2312 and trimmed;
    // an empty remainder still gets a page.
    const QString domain = SimText::fromUtf8OrGb(request.path.substr(folder.size())).trimmed();
    const DomainMeasures m = DomainMeasures::of(m_seed, domain);
    const QString shown = DomainMeasures::key(domain).toHtmlEscaped();
    // A rank of zero or less means the domain is unranked and is shown as "No Data".
    const QString rank = m.alexaRank > 0 ? SimText::grouped(m.alexaRank) : u"No Data"_s;

    // Sites Linking In is a fortieth of yahooLinks, clamped at zero: 1,000 links show 25.
    const QString html
        = u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1 Site Info</title>"
          u"</head>\n<body>\n<h1>Site Information for %1</h1>\n"
          u"<table><tr><th>Alexa Traffic Rank</th><td>%2</td></tr>\n"
          u"<tr><th>Sites Linking In</th><td>%3</td></tr></table>\n"
          u"<p><a href=\"http://%1/\">%1</a></p>\n</body></html>\n"_s.arg(
              shown, rank, SimText::grouped(std::max<qint64>(m.yahooLinks / 40, 0)));
    SimText::setUtf8Page(reply, html);
    return true;
}
