#pragma once

#include "faultplan.h"

#include <QDate>

#include <cstdint>
#include <string>
#include <vector>

struct SimConfig
{
    std::string bindAddress = "127.0.0.1";
    std::uint64_t seed = 2011;
    QDate today; // invalid: follow the local clock
    std::string versionText = "8.8";
    bool crlf = false; // registry files with CR LF line ends unless a request says otherwise
    std::vector<FaultRule> faults;
    // Enough workers that connections held by "hang" do not starve the program's ~10 others.
    int threads = 32;
    // Off, every answer closes its connection, so stop() never waits for idle clients; on,
    // idle connections are kept 2 s and stop() may wait that long.
    bool keepAlive = false;
    bool log = false; // one line per request on stderr
    int whoisPort = 0; // the WHOIS listener's; 0 picks a free one
};
