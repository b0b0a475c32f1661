#pragma once

#include "simservice.h"

class SimData;

// RDAP as the registries speak it: IANA's bootstrap file at /rdap/dns.json, listing the real
// registries' https servers, and those servers' domain answers at their own paths
// (/com/v1/domain/NAME, /rdap/domain/NAME …): 200 with status and events for a registered name,
// 404 with an RDAP error object for a free one.
class RdapService : public SimService
{
public:
    explicit RdapService(const SimData &data);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    const SimData &m_data;
};
