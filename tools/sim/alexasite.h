#pragma once

#include "simservice.h"

#include <cstdint>

// Alexa's site-information page, /siteinfo/DOMAIN, that the program opens in the browser.
class AlexaSite : public SimService
{
public:
    explicit AlexaSite(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    std::uint64_t m_seed;
};
