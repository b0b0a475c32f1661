/*
 * Builds the search panel's two date lists and maps between a choice's text and a QDate. Dates are
 * written without leading zeros. The five registry labels stand for fixed distances from a given
 * today. choiceOfDay is the reverse of dayOfChoice within one list.
 */
#include "datelists.h"

using namespace Qt::StringLiterals;

namespace DateLists {

QString formatDate(QDate date)
{
    // Example: 2 March 2011 is written "2011-3-2".
    return date.toString(u"yyyy-M-d"_s);
}

QStringList internationalDateList(QDate today)
{
    QStringList list{u"已经删除"_s};
    // With today 2011-03-10, this adds 2011-3-9 down to 2011-3-5.
    for (int back = 1; back <= 5; ++back)
        list.append(formatDate(today.addDays(-back)));
    list.append(u"即将删除"_s);
    for (int ahead = 0; ahead <= 4; ++ahead)
        list.append(formatDate(today.addDays(ahead)));
    return list;
}

QStringList domesticDateList()
{
    return {u"今天删除"_s, u"昨天删除"_s, u"前天删除"_s, u"明天删除"_s, u"后天删除"_s};
}

namespace {
// The registry's files are named by their distance from today.
const QList<QPair<int, QString>> NamedDays = {
    {0, u"今天删除"_s}, {-1, u"昨天删除"_s}, {-2, u"前天删除"_s},
    {1, u"明天删除"_s}, {2, u"后天删除"_s},
};
} // namespace

QDate dayOfChoice(const QString &choice, QDate today)
{
    for (const auto &[distance, text] : NamedDays) {
        if (text == choice)
            return today.addDays(distance);
    }
    // Labels outside NamedDays, such as "已经删除" or "即将删除", fail this layout and give an invalid
    // date.
    return QDate::fromString(choice, u"yyyy-M-d"_s);
}

QString choiceOfDay(QDate day, QDate today, const QStringList &choices)
{
    if (!day.isValid())
        return {};
    // A written date in the list is preferred. Otherwise the day two days ahead, for example,
    // matches "后天删除" if the list holds it.
    if (const QString text = formatDate(day); choices.contains(text))
        return text;
    const qint64 distance = today.daysTo(day);
    for (const auto &[named, text] : NamedDays) {
        if (named == distance && choices.contains(text))
            return text;
    }
    return {};
}

} // namespace DateLists
