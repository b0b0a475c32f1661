/*
 * Answers the simulator's Alexa data requests: only the path /data/ with a url parameter is taken,
 * and the reply is an XML page built from the domain's seeded measures, carrying a popularity
 * block only when the rank is positive.
 */
#include "alexadata.h"

#include "domainmeasures.h"
#include "simtext.h"

using namespace Qt::StringLiterals;

AlexaData::AlexaData(std::uint64_t seed)
    : m_seed(seed)
{ }

bool AlexaData::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/data/" || !request.has_param("url"))
        return false;
    const QString domain = SimText::fromUtf8OrGb(request.get_param_value("url")).trimmed();
    const DomainMeasures m = DomainMeasures::of(m_seed, domain);
    // Alexa names the site as given, ending in a slash; the rank follows as TEXT.
    const QString site = DomainMeasures::key(domain).toHtmlEscaped() + u'/';

    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                  u"<!-- Need more Alexa data?  Find our APIs here: "
                  u"https://aws.amazon.com/alexa/ -->\r\n"
                  u"<ALEXA VER=\"0.9\" URL=\"%1\" HOME=\"0\" AID=\"=\" IDN=\"%1\">"_s.arg(site);
    if (m.alexaRank > 0) {
        // Reach and delta derive from the rank: rank 300 gives reach 300 + 100 + 17 = 417 and,
        // being even, delta "-" plus 300 / 7 + 1, so "-43".
        const int reach = m.alexaRank + m.alexaRank / 3 + 17;
        xml += u"<SD><POPULARITY URL=\"%1\" TEXT=\"%2\" SOURCE=\"panel\"/><REACH RANK=\"%3\"/>"
               u"<RANK DELTA=\"%4\"/></SD>"_s.arg(site)
                   .arg(m.alexaRank)
                   .arg(reach)
                   .arg((m.alexaRank % 2 ? u"+"_s : u"-"_s) + QString::number(m.alexaRank / 7 + 1));
    }
    xml += u"</ALEXA>"_s;
    SimText::setUtf8Page(reply, xml, "text/xml");
    return true;
}
