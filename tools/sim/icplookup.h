#pragma once

#include "simservice.h"

#include <cstdint>

// The ICP filing look-up, /s?q=DOMAIN, in GB2312: a filed domain's record under
// "<b>详细信息</b>" with the filing number as the text of the first link after it; a page
// without the record for the others.
class IcpLookup : public SimService
{
public:
    explicit IcpLookup(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    std::uint64_t m_seed;
};
