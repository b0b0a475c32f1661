#pragma once

#include "simservice.h"

#include <cstdint>

// Yahoo China's site explorer, /search?bwm=i&p=DOMAIN, in UTF-8: the count of pages linking
// to the domain after "网页： 共", wrapped in tags, or a page without it.
class YahooSearch : public SimService
{
public:
    explicit YahooSearch(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    std::uint64_t m_seed;
};
