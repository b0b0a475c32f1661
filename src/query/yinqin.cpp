/*
 * Each parser looks for a fixed marker, takes the text after it up to a terminator, and strips
 * spaces, separators and tags to leave the value. When the marker is absent the result is the
 * shared "X"; only ParseRelatedWord returns an empty string instead. Nothing is stored between
 * calls.
 */
#include "yinqin.h"

#include "textpieces.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace yinqin {

using TextPieces::piece;

namespace {

// The one missing value the count, rank, registration and filing parsers share.
const QString Missing = u"X"_s;

QString withoutTags(QString text)
{
    // Removes any text from "<" to the next ">", so "<b>12</b>" becomes "12". Built once and
    // reused across calls.
    static const QRegularExpression tag(u"</?[^>]*>"_s);
    return text.remove(tag);
}

} // namespace

QString ParseBaiduCount(const QString &page)
{
    // Which of the two markers was found decides the terminator: "个" goes with "找到相关结果" and "篇"
    // goes with "找到相关网页".
    const bool results = page.contains(u"找到相关结果"_s);
    const QString marker = results ? u"找到相关结果"_s : u"找到相关网页"_s;
    const QString terminator = results ? u"个"_s : u"篇"_s;
    const std::optional<QString> after = piece(page, marker, 1);
    if (!after)
        return Missing;
    QString count = *piece(*after, terminator, 0);
    // Example: "约 1,230" becomes "1230".
    for (const QString &noise : {u" "_s, u"约"_s, u","_s, u"数"_s})
        count.remove(noise);
    return count;
}

QString ParseYahooCount(const QString &page)
{
    const std::optional<QString> after = piece(page, u"网页： 共"_s, 1);
    if (!after)
        return Missing;
    QString count = *piece(*after, u"条"_s, 0);
    for (const QString &noise : {u" "_s, u"约"_s, u","_s})
        count.remove(noise);
    return withoutTags(count);
}

QString ParseAlexaRank(const QString &page)
{
    const std::optional<QString> after = piece(page, u"/\" TEXT=\""_s, 1);
    if (!after)
        return Missing;
    QString rank = *piece(*after, u"\""_s, 0);
    rank.remove(u' ');
    rank.remove(u',');
    return rank;
}

QString ParseRegistration(const QString &page)
{
    QString status = Missing;
    // Both checks run, so a page holding both codes gives "已被注册".
    if (page.contains(u">210 : Domain"_s))
        status = u"可注册"_s;
    if (page.contains(u">211 : Domain"_s))
        status = u"已被注册"_s;
    return status;
}

QString ParseFilingNumber(const QString &page)
{
    const std::optional<QString> after = piece(page, u"<b>详细信息</b>"_s, 1);
    if (!after)
        return Missing;
    // Only the last 20 characters before "</a>" are searched, and the number is what follows a ">"
    // in them. A result without "-" becomes "无".
    const QString tail = piece(*after, u"</a>"_s, 0)->right(20);
    const std::optional<QString> number = piece(tail, u">"_s, 1);
    if (!number)
        return Missing;
    return number->contains(u'-') ? *number : u"无"_s;
}

QString ParseRelatedWord(const QString &page)
{
    const std::optional<QString> after = piece(page, u"您要找的是不是:"_s, 1);
    if (!after)
        return QString();
    return withoutTags(*piece(*after, u"&nbsp"_s, 0));
}

} // namespace yinqin
