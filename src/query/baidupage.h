#pragma once

#include "fetch/livehttp.h"
#include "fetch/outcome.h"

#include <QString>

#include <optional>

// Reads Baidu's result pages as they are served today (UTF-8), and the older phrasings too.
// Unlike the classic readers these tell an answer from a failure: a page that states nothing
// Baidu is known to state is a failure, never "X".
namespace BaiduPage {

// A count as Baidu prints it: "2,848", "58,100,000", "2345万", "1亿2345万", "1.2万".
std::optional<qint64> number(const QString &text);

// True when the answer is a redirect to Baidu's bot check (wappass.baidu.com or a captcha
// page); LiveHttp hands such a redirect back unfollowed. A bot-check page that came back
// itself is told by its text, in count() and relatedWord().
bool isBotCheckRedirect(const HttpAnswer &answer);

// The page's text, decoded in the charset its Content-Type names (UTF-8 when none).
QString text(const HttpAnswer &answer);

// The number of results the page states, as plain digits; "X" when it says nothing was found.
// Phrasings, the first found wins: "该网站共有 N 个网页被百度收录" (the site's own count),
// "找到相关结果数约N个" / "百度为您找到相关结果约N个" / "找到相关结果约N个", "找到相关网页约N篇".
// A bot check gives BotCheck; a page with none of these gives Unparsable.
Outcome<QString> count(const QString &page);

// The word Baidu suggests for a searched word: the first link after "您要找的是不是", or
// else the first link of the "相关搜索" block. As with the classic column, a word of 2 to 5
// characters is the answer and anything else "无"; a page that is no result page at all (no
// count, no "nothing found") is Unparsable, a bot check BotCheck.
Outcome<QString> relatedWord(const QString &page);

} // namespace BaiduPage
