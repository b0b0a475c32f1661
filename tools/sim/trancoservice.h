#pragma once

#include "simservice.h"

#include <QDate>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

class SimData;

// The Tranco popularity list: /top-1m-id gives the day's list id (five letters and digits),
// /download/{id}/{N} the list of that day, N lines `rank,domain` (1,000,000 when N is missing or
// not a count; never more). Names of the simulated deletion lists that the measures rank within
// the list stand at their rank; made-up names fill the other places.
class TrancoService : public SimService
{
public:
    static constexpr int FullSize = 1'000'000;

    explicit TrancoService(const SimData &data);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    std::string idFor(QDate day) const;
    // The day of an id this service gave out; nothing for any other text.
    std::optional<QDate> dayOf(const std::string &id) const;
    // The first `lines` lines of the day's list. Made once and kept for the next requests.
    std::shared_ptr<const std::string> list(QDate day, int lines) const;

private:
    struct Placed
    {
        std::unordered_map<int, std::string> byRank;
        std::unordered_set<std::string> names; // every known name: never a filler
    };
    // Made once a day, for lists of every length.
    std::shared_ptr<const Placed> placedNames(QDate day) const;
    std::string fillerName(QDate day, int rank) const;

    const SimData &m_data;
    mutable std::mutex m_makingMutex;
    mutable std::mutex m_mutex;
    mutable std::map<std::pair<qint64, int>, std::shared_ptr<const std::string>> m_lists;
    mutable std::map<qint64, std::shared_ptr<const Placed>> m_placed;
};
