#pragma once

#include "baidusearch.h"
#include "simservice.h"

#include <QString>

#include <cstdint>

// Baidu's web search as it answers today, /s?wd=…&ie=utf-8, in UTF-8: "site:DOMAIN" and
// "domain:DOMAIN" give the counts of the domain's pages and links in today's phrasings
// ("该网站共有 N 个网页被百度收录", "百度为您找到相关结果约N个", "找到相关结果数约N个"), or one of
// today's "nothing found" pages; a plain word gives a page whose "相关搜索" block starts with
// the word the classic page suggests. Requests without ie=utf-8 are left to the classic page.
class BaiduToday : public SimService
{
public:
    explicit BaiduToday(std::uint64_t seed);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    // The count a page shows for a true count: exact below 100,000, else rounded down to
    // ten thousands (Baidu writes those as "5812万" or "1亿2345万").
    static qint64 shownCount(qint64 count);
    // "1亿2345万", "5812万", "2,848".
    static QString chineseCount(qint64 shown);

    // Baidu's bot check for the search requests (/s?wd=): a 302 to wappass.baidu.com. False for
    // every other request, which the caller answers as usual.
    static bool redirectToBotCheck(const httplib::Request &request, httplib::Response &response);

private:
    std::uint64_t m_seed;
    BaiduSearch m_classic; // its suggestions, so both pages suggest the same word
};
