#pragma once

#include "simservice.h"

#include <QString>

#include <cstdint>

// Google's toolbar PageRank service, /search?client=navclient-auto&features=Rank:&q=info:DOMAIN
// &ch=CHECKSUM: one line "Rank_1:1:N" when the checksum is the domain's, an empty body when it
// is not or the domain has no rank.
class ToolbarPageRank : public SimService
{
public:
    explicit ToolbarPageRank(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    // "8" and the hash in lower-case hex, over the domain exactly as queried.
    static QString checksum(const QString &domain);

private:
    std::uint64_t m_seed;
};
