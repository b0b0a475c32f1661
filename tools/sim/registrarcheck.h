#pragma once

#include "simservice.h"

#include <cstdint>

// A registrar's availability check, /cgi-bin/check.cgi?area_domain=DOMAIN, in GB2312: a short
// XML reply whose status line reads "210 : Domain name is available" or "211 : Domain exists".
class RegistrarCheck : public SimService
{
public:
    explicit RegistrarCheck(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    std::uint64_t m_seed;
};
