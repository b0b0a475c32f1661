#pragma once

#include <QString>

#include <array>

// The ten columns of the result table; column c (2 to 9) belongs to measure c - 2.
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
};

inline constexpr int Count = 10;
inline constexpr int FirstMeasure = BaiduIndex;
inline constexpr int MeasureCount = 8;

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
}};

inline QString headerText(int column)
{
    return QString::fromUtf16(Headers[column].text);
}

} // namespace ResultColumn
