#pragma once

#include "simservice.h"

#include <QDate>

#include <map>
#include <memory>
#include <mutex>

class SimData;

// The deletion lists that answer today, from the same seeded days as the classic ones:
//   /NMediaFile/domain_list/{1todayDel,future1todayDel,future2todayDel}.txt  the registry's
//       current files, UTF-8, every name bracketed
//   /Downloads/PoolDeletingDomainsList.zip  Pool.com's zipped list, "domain,M/D/YYYY 12:00:00 AM"
//   /market/backorder/backorders.csv  Dynadot's CSV, "Domain,Drop Date,Backorders"
// Pool and Dynadot list the .com and .net drops of today and the next DaysAhead days.
class CurrentLists : public SimService
{
public:
    static constexpr int DaysAhead = 4;

    explicit CurrentLists(const SimData &data);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    // The bodies as served, for tests.
    std::string registryFile(QDate day) const;
    std::string poolText(QDate today) const;
    std::shared_ptr<const std::string> poolZip(QDate today) const;
    std::string dynadotCsv(QDate today) const;

private:
    const SimData &m_data;
    mutable std::mutex m_mutex;
    mutable std::map<qint64, std::shared_ptr<const std::string>> m_zips;
};
