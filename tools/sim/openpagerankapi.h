#pragma once

#include "simservice.h"

#include <cstdint>

// OpenPageRank's API, /api/v1.0/getPageRank?domains[]=A&domains[]=B (JSON): each name's
// rank from the same figures as the toolbar PageRank, "Domain not found" (404 in the entry)
// for a name that service knows nothing of. The API-OPR header must hold a key: any non-empty
// key except "bad"; otherwise, and for more than 100 names, {"status":false,"error":…}.
class OpenPageRankApi : public SimService
{
public:
    static constexpr int MaxNames = 100;

    explicit OpenPageRankApi(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    std::uint64_t m_seed;
};
