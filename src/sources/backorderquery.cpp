/*
 * Builds the backorder site's search query from the panel and reads the result count back from a
 * page. The query always starts with the same fixed text. Pieces are then added for the suffix,
 * the tone and type ticks, the date, the keyword and the length. Any non-ASCII text is sent in the
 * site's GB2312 form encoding. The page total comes from the "共有 N 个" count, rounded and capped by
 * MaxPages.
 */
#include "backorderquery.h"

#include "platform/charsetconverter.h"
#include "searchpanel.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace BackorderQuery {
namespace {

// True only for ASCII digits and "-", so "2011-3-2" is sent as it stands while a label such as
// "已经删除" is encoded. An empty text also counts as date-like.
bool isDateLike(const QString &text)
{
    for (QChar c : text) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'-')
            return false;
    }
    return true;
}

QString maxLengthPiece(const SearchPanel &panel)
{
    const int length = panel.lengthChoice();
    // "4位" .. "8位" give 5 .. 9; "所有" gives 9 as "8位" does.
    int maxlen = length >= 0 && length < SearchPanel::AllLengths ? length + 5 : 9;
    // A keyword with every length chosen, or any pinyin tick, sends maxlen 0; the pinyin tick wins
    // over any length choice.
    if (!panel.keyword().isEmpty() && length == SearchPanel::AllLengths)
        maxlen = 0;
    if (panel.anyPinyinTick())
        maxlen = 0;
    return u"&maxlen="_s + QString::number(maxlen);
}

// How the site's own GB2312 form sends a text.
QString gb2312(const QString &text)
{
    return QString::fromLatin1(CharsetConverter::formEncode(text, u"gb2312"_s));
}

} // namespace

QString queryFromPanel(const SearchPanel &panel)
{
    QString query = u"so=%CB%D1+%CB%F7&keysite=1&nokeyword=&delclass=allclass&orderby=1"_s;
    // Only suffix choices from Com through Cc add an "&ext=" piece, taken from this table at the
    // choice's own value. Any other choice adds none.
    static const char16_t *const extensions[] = {u"&ext=com", u"&ext=net", u"&ext=org", u"&ext=cc"};
    const int suffix = panel.suffixChoice();
    if (suffix >= SearchPanel::Com && suffix <= SearchPanel::Cc)
        query += QString::fromUtf16(extensions[suffix]);
    // Pinyin ticks 2, 3 and 4 send tone1, tone2 and tone3.
    if (panel.pinyinTick(2))
        query += u"&tone1=1"_s;
    if (panel.pinyinTick(3))
        query += u"&tone2=1"_s;
    if (panel.pinyinTick(4))
        query += u"&tone3=1"_s;
    if (panel.digits())
        query += u"&figure=1"_s;
    if (panel.letters())
        query += u"&letter=1"_s;
    const QString date = panel.dateText();
    query += u"&deldate="_s + (isDateLike(date) ? date : gb2312(date));
    if (!panel.keyword().isEmpty())
        query += u"&keyword="_s + gb2312(panel.keyword());
    query += maxLengthPiece(panel);
    return query;
}

std::optional<qint64> nameCount(const QString &page)
{
    const qsizetype start = page.indexOf(u"共有"_s);
    if (start < 0)
        return std::nullopt;
    // Skips the two characters of "共有".
    const qsizetype from = start + 2;
    const qsizetype end = page.indexOf(u'个', from);
    if (end < 0)
        return std::nullopt;
    bool ok = false;
    // The trim lets "共有 123 个" read as 123. Text that is not a number, or a negative number, gives
    // no count.
    const qint64 names = QStringView(page).mid(from, end - from).trimmed().toLongLong(&ok);
    if (!ok || names < 0)
        return std::nullopt;
    return names;
}

qint64 pageTotal(const QString &summaryPage)
{
    const std::optional<qint64> names = nameCount(summaryPage);
    if (!names)
        return 1;
    // Counts at or above the cap return early, so a huge count never goes through the double
    // division.
    if (*names >= MaxPages * NamesPerPage)
        return MaxPages;
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return qMin(qint64(std::nearbyint(double(*names) / NamesPerPage)) + 1, MaxPages);
}

} // namespace BackorderQuery
