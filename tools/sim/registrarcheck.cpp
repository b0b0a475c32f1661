/*
 * Answers check.cgi queries that carry area_domain with a GB2312 XML availability result. A name
 * with no dot, a leading dot or a space gets 212. Otherwise DomainMeasures' registered flag
 * chooses between 211 and 210.
 */
#include "registrarcheck.h"

#include "domainmeasures.h"
#include "simtext.h"

using namespace Qt::StringLiterals;

RegistrarCheck::RegistrarCheck(std::uint64_t seed)
    : m_seed(seed)
{ }

bool RegistrarCheck::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/cgi-bin/check.cgi" || !request.has_param("area_domain"))
        return false;
    const QString domain = SimText::fromUtf8OrGb(request.get_param_value("area_domain")).trimmed();
    const DomainMeasures m = DomainMeasures::of(m_seed, domain);
    QString status;
    // Validity is tested first, so an invalid name reports 212 whatever the measures say about
    // registration.
    if (!domain.contains(u'.') || domain.startsWith(u'.') || domain.contains(u' '))
        status = u"212 : Domain name is invalid"_s;
    else
        status = m.registered ? u"211 : Domain exists"_s : u"210 : Domain name is available"_s;

    const QString xml
        = u"<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<property>\r\n"
          u"<returncode>200</returncode>\r\n<key>%1</key>\r\n"
          u"<original>%2</original>\r\n</property>\r\n"_s.arg(domain.toHtmlEscaped(), status);
    reply.contentType = "text/xml; charset=gb2312";
    reply.body = SimText::toGb(xml);
    return true;
}
