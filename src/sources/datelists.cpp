#include "datelists.h"

using namespace Qt::StringLiterals;

namespace DateLists {

QString formatDate(QDate date)
{
    return date.toString(u"yyyy-M-d"_s);
}

QStringList internationalDateList(QDate today)
{
    QStringList list{u"已经删除"_s};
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

} // namespace DateLists
