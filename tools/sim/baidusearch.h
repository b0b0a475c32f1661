#pragma once

#include "simservice.h"

#include <QString>

#include <cstdint>

// Baidu's web search, /s?wd=, in GB2312: "site:DOMAIN" and "domain:DOMAIN" give the counts of
// the domain's pages and links, in either of Baidu's phrasings or as a page without results; a
// plain word gives a page that may suggest another word after "您要找的是不是:".
class BaiduSearch : public SimService
{
public:
    explicit BaiduSearch(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    // The word Baidu suggests for a query word; empty when it suggests none.
    QString suggestionFor(const QString &word) const;

private:
    std::uint64_t m_seed;
};
