#pragma once

#include <QString>

// Cuts a measure's cell text out of a service's answer page. Pure text functions: whatever
// they cannot find becomes the measure's fixed missing value, so a failure marker of the
// fetcher ("失败", "失败2", ...) gives the same cell as a page without the result.
namespace yinqin {

// Baidu search page: the count after "找到相关结果" (up to "个") or "找到相关网页" (up to "篇").
QString ParseBaiduCount(const QString &page);
// Yahoo site-explorer page: the count between "网页： 共" and "条", tags removed.
QString ParseYahooCount(const QString &page);
// Alexa data XML: the TEXT attribute right after the site address.
QString ParseAlexaRank(const QString &page);
// Registrar check: "可注册", "已被注册" or "X".
QString ParseRegistration(const QString &page);
// ICP look-up page: the filing number, "无" when the spot holds none, "X" without the markers.
QString ParseFilingNumber(const QString &page);
// Baidu search page: the suggested word after "您要找的是不是:", tags removed; empty when the
// page suggests none. The caller decides whether it is written.
QString ParseRelatedWord(const QString &page);

} // namespace yinqin
