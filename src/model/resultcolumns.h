#pragma once

#include <QString>

#include <array>

// The columns of the result table; column c (2 to 15) belongs to measure c - 2. The first ten
// are the classic layout; the six after them (archive history and registration dates) are
// shown only while their measures are ticked.
namespace ResultColumn {

enum : int {
    Number = 0,
    Domain = 1,
    BaiduIndex = 2,
    BaiduLinks = 3,
    PageRank = 4,
    YahooLinks = 5,
    AlexaRank = 6,
    Registration = 7,
    IcpFiling = 8,
    RelatedWords = 9,
    ArchiveCount = 10,
    ArchiveFirst = 11,
    ArchiveLast = 12,
    RegisteredOn = 13,
    Age = 14,
    Expires = 15,
};

inline constexpr int Count = 16;
inline constexpr int FirstMeasure = BaiduIndex;
inline constexpr int MeasureCount = 14;
// The measures of the classic layout, each with its classic service.
inline constexpr int ClassicMeasureCount = 8;
inline constexpr int ClassicCount = FirstMeasure + ClassicMeasureCount;

struct Header
{
    const char16_t *text;
    int width; // screen pixels
};

inline constexpr std::array<Header, Count> Headers{{
    {u"号", 30},
    {u"查询域名", 80},
    {u"百度收录", 65},
    {u"百度反链", 65},
    {u"PR值", 40},
    {u"雅虎反链", 65},
    {u"Alexa排名", 70},
    {u"域名注册", 60},
    {u"域名备案", 60},
    {u"百度相近词", 100},
    {u"存档数", 55},
    {u"首存", 45},
    {u"末存", 45},
    {u"注册于", 80},
    {u"年龄", 40},
    {u"到期", 80},
}};

inline QString headerText(int column)
{
    return QString::fromUtf16(Headers[column].text);
}

} // namespace ResultColumn
