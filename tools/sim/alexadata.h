#pragma once

#include "simservice.h"

#include <cstdint>

// Alexa's data service, /data/?cli=10&dat=snba&ver=7.0&url=DOMAIN: UTF-8 XML whose POPULARITY
// element holds the traffic rank; unranked domains get the XML without it.
class AlexaData : public SimService
{
public:
    explicit AlexaData(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    std::uint64_t m_seed;
};
