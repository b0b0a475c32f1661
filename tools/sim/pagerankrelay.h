#pragma once

#include "simservice.h"

#include <cstdint>

// The vendor's PageRank relay, /pr.php?id=DOMAIN: a short GB2312 page with the rank. The
// program only waits for it before asking the toolbar service itself.
class PageRankRelay : public SimService
{
public:
    explicit PageRankRelay(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    std::uint64_t m_seed;
};
