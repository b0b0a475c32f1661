#pragma once

#include "simservice.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringView>

#include <cstdint>

class SimData;

// The Wayback Machine's CDX server, for the one query the program makes:
// /cdx/search/cdx?url=NAME&output=json&fl=timestamp&collapse=timestamp:4&showSkipCount=true
// &lastSkipTimestamp=true. Names that are registered lived: their home page has captures in
// most years from the registration year to the last year they were up (every year of the
// first and last). About one in fifteen of them is blocked (403 with the archive's
// access-control exception); names nobody holds have no captures ("[]").
class WaybackCdx : public SimService
{
public:
    struct Year
    {
        QDateTime first; // UTC
        QDateTime last;
        int captures = 0; // 1 + the skipped ones
    };
    struct Captures
    {
        bool blocked = false;
        QList<Year> years; // in order, none for a free name
    };

    // `domain` as DomainMeasures keys it (punycode is read back).
    static Captures of(std::uint64_t seed, QStringView domain, QDate today);

    explicit WaybackCdx(const SimData &data);

    bool answer(const httplib::Request &request, SimReply &reply) override;

private:
    const SimData &m_data;
};
