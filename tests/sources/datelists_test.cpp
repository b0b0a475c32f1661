/*
 * Tests for the deletion-date lists. The international list is a "已经删除" heading, the five days
 * before today newest first, then a "即将删除" heading, today and the next four days, crossing month,
 * leap-day and year ends. Dates are written without leading zeros, and the domestic list is five
 * fixed day labels.
 */
#include "sources/datelists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DateLists, InternationalListCrossesMonthAndYearEnds)
{
    struct Case
    {
        QDate today;
        QStringList expected;
    };
    const Case cases[] = {
        {QDate(2010, 3, 1),
         {u"已经删除"_s, u"2010-2-28"_s, u"2010-2-27"_s, u"2010-2-26"_s, u"2010-2-25"_s,
          u"2010-2-24"_s, u"即将删除"_s, u"2010-3-1"_s, u"2010-3-2"_s, u"2010-3-3"_s, u"2010-3-4"_s,
          u"2010-3-5"_s}},
        {QDate(2012, 3, 1), // leap year
         {u"已经删除"_s, u"2012-2-29"_s, u"2012-2-28"_s, u"2012-2-27"_s, u"2012-2-26"_s,
          u"2012-2-25"_s, u"即将删除"_s, u"2012-3-1"_s, u"2012-3-2"_s, u"2012-3-3"_s, u"2012-3-4"_s,
          u"2012-3-5"_s}},
        {QDate(2010, 12, 29),
         {u"已经删除"_s, u"2010-12-28"_s, u"2010-12-27"_s, u"2010-12-26"_s, u"2010-12-25"_s,
          u"2010-12-24"_s, u"即将删除"_s, u"2010-12-29"_s, u"2010-12-30"_s, u"2010-12-31"_s,
          u"2011-1-1"_s, u"2011-1-2"_s}},
        {QDate(2011, 1, 2),
         {u"已经删除"_s, u"2011-1-1"_s, u"2010-12-31"_s, u"2010-12-30"_s, u"2010-12-29"_s,
          u"2010-12-28"_s, u"即将删除"_s, u"2011-1-2"_s, u"2011-1-3"_s, u"2011-1-4"_s,
          u"2011-1-5"_s, u"2011-1-6"_s}},
    };
    for (const Case &c : cases) {
        const QStringList list = DateLists::internationalDateList(c.today);
        EXPECT_EQ(list, c.expected) << qPrintable(c.today.toString(Qt::ISODate));
        // The default index must land on the first date after the first heading, the day before
        // today.
        EXPECT_EQ(list[DateLists::InternationalDefaultIndex], c.expected[1]);
    }
}

TEST(DateLists, FormatHasNoLeadingZeros)
{
    EXPECT_EQ(DateLists::formatDate(QDate(2011, 8, 5)), u"2011-8-5"_s);
    EXPECT_EQ(DateLists::formatDate(QDate(2011, 12, 28)), u"2011-12-28"_s);
}

TEST(DateLists, DomesticList)
{
    EXPECT_EQ(
        DateLists::domesticDateList(),
        QStringList({u"今天删除"_s, u"昨天删除"_s, u"前天删除"_s, u"明天删除"_s, u"后天删除"_s}));
}
