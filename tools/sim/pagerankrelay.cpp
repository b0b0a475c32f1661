/*
 * Answers /pr.php with a short GB-encoded HTML line naming the id parameter's domain and its
 * PageRank from DomainMeasures; the id may arrive as UTF-8 or GB.
 */
#include "pagerankrelay.h"

#include "domainmeasures.h"
#include "simtext.h"

using namespace Qt::StringLiterals;

PageRankRelay::PageRankRelay(std::uint64_t seed)
    : m_seed(seed)
{ }

bool PageRankRelay::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/pr.php")
        return false;
    const QString domain = SimText::fromUtf8OrGb(request.get_param_value("id")).trimmed();
    const DomainMeasures m = DomainMeasures::of(m_seed, domain);
    // Names the rank service does not know (negative rank) are shown as 0.
    SimText::setGbPage(reply,
                       u"<html><body>%1 PR值：%2</body></html>\r\n"_s.arg(
                           domain.toHtmlEscaped(), QString::number(std::max(m.pageRank, 0))));
    return true;
}
