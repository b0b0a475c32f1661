/*
 * Answers the toolbar rank lookup. A request is claimed by its path and client parameter. The
 * domain after "info:" is measured through DomainMeasures with the service's seed, and the rank is
 * written only when the caller's checksum equals the one computed here.
 */
#include "toolbarpagerank.h"

#include "domainmeasures.h"
#include "simtext.h"

using namespace Qt::StringLiterals;

ToolbarPageRank::ToolbarPageRank(std::uint64_t seed)
    : m_seed(seed)
{ }

QString ToolbarPageRank::checksum(const QString &domain)
{
    static const char key[]
        = "Wtzp uqkkgd iwb ueh bdpn eeve dotdhext fajdyxq; any fixed text of this exact size works";
    constexpr std::size_t keyLength = sizeof key - 1;
    // The program starts from the seed that sums the empty text to 81020345, and the service
    // must agree with the program.
    std::uint32_t hash = 0x01020345u;
    for (qsizetype i = 0; i < domain.size(); ++i) {
        // Each character is XORed with the key byte at the same position, cycling over the key,
        // and the hash is then rotated left by 9 bits.
        hash ^= std::uint32_t(static_cast<unsigned char>(key[std::size_t(i) % keyLength]))
            ^ std::uint32_t(domain[i].unicode());
        hash = (hash << 9) | (hash >> 23);
    }
    return u'8' + QString::number(hash, 16);
}

bool ToolbarPageRank::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/search" || request.get_param_value("client") != "navclient-auto")
        return false;
    const QString query = SimText::fromUtf8OrGb(request.get_param_value("q"));
    reply.contentType = "text/html; charset=utf-8";
    // A claimed query without the prefix still gets an empty 200 body, as does a wrong checksum or
    // a negative rank.
    if (!query.startsWith(u"info:"_s))
        return true;
    const QString domain = query.mid(5);
    const DomainMeasures m = DomainMeasures::of(m_seed, domain);
    if (m.pageRank >= 0
        && QString::fromStdString(request.get_param_value("ch")) == checksum(domain))
        reply.body = "Rank_1:1:" + std::to_string(m.pageRank) + "\n";
    return true;
}
