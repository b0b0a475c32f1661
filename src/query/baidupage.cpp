/*
 * Reads the result count and a suggested related word out of a Baidu result page's HTML with
 * bounded regular-expression searches, and recognizes the bot check both as a redirect and as page
 * text. count tries the stated-count phrasings first, then the nothing-found phrases, then the
 * bot-check text. relatedWord falls back to count, so a page without suggestions is an answer only
 * when it is a result page. number turns written figures with 亿 and 万 units into an integer.
 */
#include "baidupage.h"

#include "platform/charsetconverter.h"

#include <QRegularExpression>
#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

namespace BaiduPage {

namespace {

// How far after a marker its number or link may stand; keeps the work per page bounded.
constexpr qsizetype CountWindow = 600;
constexpr qsizetype LinkWindow = 3000;
// Occurrences of one marker looked at (a marker may also stand in a script or a snippet).
constexpr int MaxOccurrences = 20;

// A marker is found with a plain indexOf, and only then is the costlier expression tried on the
// text that starts there.
struct Phrasing
{
    QString marker;
    QRegularExpression shape; // matched at the marker
};

const std::array<Phrasing, 3> &phrasings()
{
    // Tags, blanks and &nbsp; may stand between the words of a phrasing.
    static const QString gap = u"(?:\\s|&nbsp;|<[^<>]{0,300}>)*"_s;
    // The captured figure starts with a digit and may carry separators and units, for example
    // "1,230万"; number() decides whether it is well formed.
    static const QString number = u"([0-9][0-9,.亿万]{0,40})"_s;
    static const std::array<Phrasing, 3> all{{
        {u"该网站共有"_s,
         QRegularExpression(u"该网站共有"_s + gap + number + gap + u"个网页被百度收录"_s)},
        {u"找到相关结果"_s,
         QRegularExpression(u"找到相关结果数?"_s + gap + u"约?"_s + gap + number + gap + u"个"_s)},
        {u"找到相关网页"_s,
         QRegularExpression(u"找到相关网页"_s + gap + u"约?"_s + gap + number + gap + u"篇"_s)},
    }};
    return all;
}

// "很抱歉，没有找到与" holds the older "抱歉，没有找到与".
const QStringList NothingFound = {u"抱歉，没有找到与"_s, u"没有找到该URL"_s, u"未找到相关结果"_s};
const QString BotCheckText = u"百度安全验证"_s;

std::optional<qint64> statedCount(const QString &page)
{
    for (const Phrasing &phrasing : phrasings()) {
        qsizetype from = 0;
        for (int seen = 0; seen < MaxOccurrences; ++seen) {
            const qsizetype at = page.indexOf(phrasing.marker, from);
            if (at < 0)
                break;
            // The pattern is anchored at the marker inside a window of CountWindow characters, so
            // a number far after the marker is not taken.
            const QString window = page.mid(at, CountWindow);
            const QRegularExpressionMatch match
                = phrasing.shape.match(window, 0, QRegularExpression::NormalMatch,
                                       QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                // An occurrence whose figure does not parse is skipped, and the search goes on at
                // the next occurrence, then with the next phrasing.
                if (const std::optional<qint64> value = number(match.captured(1)))
                    return value;
            }
            from = at + phrasing.marker.size();
        }
    }
    return std::nullopt;
}

bool saysNothingFound(const QString &page)
{
    for (const QString &phrase : NothingFound) {
        if (page.contains(phrase))
            return true;
    }
    return false;
}

QString plainText(QString html)
{
    // Tags go first, then entities; &amp; is replaced last so that "&amp;lt;" becomes "&lt;" and
    // not "<".
    static const QRegularExpression tag(u"<[^>]*>"_s);
    html.remove(tag);
    html.replace(u"&nbsp;"_s, u" "_s);
    html.replace(u"&lt;"_s, u"<"_s);
    html.replace(u"&gt;"_s, u">"_s);
    html.replace(u"&quot;"_s, u"\""_s);
    html.replace(u"&#39;"_s, u"'"_s);
    html.replace(u"&amp;"_s, u"&"_s);
    return html.trimmed();
}

// The text of the first link within reach after `marker`; nothing when there is none.
std::optional<QString> firstLinkAfter(const QString &page, const QString &marker)
{
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // The lazy body stops at the first closing tag, and the bounds keep a page without one from
    // costing more than a bounded scan.
    static const QRegularExpression link(u"<a\\b[^>]{0,2000}>(.{0,500}?)</a>"_s,
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = link.match(page.mid(at + marker.size(), LinkWindow));
    if (!match.hasMatch())
        return std::nullopt;
    return plainText(match.captured(1));
}

Failure unparsable(const QString &what)
{
    return {FailureCause::Unparsable, 0, what};
}

Failure botCheck()
{
    return {FailureCause::BotCheck, 0, u"Baidu answered with its bot check"_s};
}

} // namespace

std::optional<qint64> number(const QString &text)
{
    QString digits = text.trimmed();
    digits.remove(u',');
    digits.remove(u'，');
    // Longer input is refused before the expression runs.
    if (digits.isEmpty() || digits.size() > 40)
        return std::nullopt;
    static const QRegularExpression shape(
        u"^(?:([0-9]{1,10})(?:\\.([0-9]{1,8}))?亿)?(?:([0-9]{1,10})(?:\\.([0-9]{1,4}))?万)?([0-9]{1,15})?$"_s);
    const QRegularExpressionMatch match = shape.match(digits);
    if (!match.hasMatch())
        return std::nullopt;
    // A fraction only before a unit, and never before the 万 after a 亿 ("1亿2.5万" is no form).
    auto part = [&match](int whole, int fraction, qint64 unit) -> qint64 {
        qint64 value = match.captured(whole).toLongLong() * unit;
        const QString decimals = match.captured(fraction);
        if (!decimals.isEmpty()) {
            qint64 scale = 1;
            for (qsizetype i = 0; i < decimals.size(); ++i)
                scale *= 10;
            // The decimals scale the unit: "2.5万" gives 2*10000 + 5*(10000/10) = 25000, and
            // "1.25亿" gives 100000000 + 25*1000000 = 125000000.
            value += decimals.toLongLong() * (unit / scale);
        }
        return value;
    };
    const bool hasUnit = match.hasCaptured(1) || match.hasCaptured(3);
    // After a unit, the remainder may have at most four digits: "1万2345" gives 10000 + 2345 =
    // 12345.
    if (hasUnit && match.hasCaptured(5) && match.captured(5).size() > 4)
        return std::nullopt; // "1万23456" mixes forms
    // With 亿 present, a fraction on the 万 part is refused.
    if (match.hasCaptured(1) && match.hasCaptured(3) && match.hasCaptured(4))
        return std::nullopt;
    // Groups that did not match read as empty strings and add 0.
    return part(1, 2, 100000000) + part(3, 4, 10000) + match.captured(5).toLongLong();
}

bool isBotCheckRedirect(const HttpAnswer &answer)
{
    // Only 3xx answers count; the target is resolved against the answer's URL, so a relative
    // Location is handled too.
    if (answer.status < 300 || answer.status >= 400)
        return false;
    const QUrl target = answer.url.resolved(QUrl::fromEncoded(answer.header("Location")));
    return target.host().compare(u"wappass.baidu.com"_s, Qt::CaseInsensitive) == 0
        || target.toString().contains(u"captcha"_s, Qt::CaseInsensitive);
}

QString text(const HttpAnswer &answer)
{
    static const QRegularExpression charsetParameter(u"charset\\s*=\\s*\"?([A-Za-z0-9_-]+)"_s,
                                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match
        = charsetParameter.match(QString::fromLatin1(answer.header("Content-Type")));
    // Without a charset parameter, or with one CharsetConverter does not know, the body is read as
    // UTF-8.
    const QString charset = match.hasMatch() ? match.captured(1) : u"utf-8"_s;
    return CharsetConverter::toText(answer.body,
                                    CharsetConverter::isKnown(charset) ? charset : u"utf-8"_s);
}

Outcome<QString> count(const QString &page)
{
    if (const std::optional<qint64> value = statedCount(page))
        return QString::number(*value);
    // A page that states no results gives "X" instead of a number.
    if (saysNothingFound(page))
        return u"X"_s;
    // Looked for last: a result's snippet may quote these words.
    if (page.contains(BotCheckText))
        return botCheck();
    return unparsable(u"no count and no \"nothing found\" on Baidu's page"_s);
}

Outcome<QString> relatedWord(const QString &page)
{
    // Only the first occurrence of each marker is looked at; the second marker is used only when
    // the first is absent or has no link within LinkWindow.
    std::optional<QString> word = firstLinkAfter(page, u"您要找的是不是"_s);
    if (!word)
        word = firstLinkAfter(page, u"相关搜索"_s);
    if (!word) {
        // No suggestion is an answer only on a page that is Baidu's answer to the search.
        const Outcome<QString> stated = count(page);
        if (stated.isFailure())
            return stated.failure();
        return u"无"_s;
    }
    // A suggestion of two to five characters is taken; a shorter or longer link text gives "无", as
    // if there were none.
    if (word->size() >= 2 && word->size() < 6)
        return *word;
    return u"无"_s;
}

} // namespace BaiduPage
