#include "sources/deletionfile.h"
#include "sources/searchpanel.h"

#include "platform/recorders.h"
#include "ui/mainform.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeletionFile, CollectsCnAndComCnLines)
{
    const QString file = u"2011年8月19日删除域名列表\n"
                         u"日期：2011-8-19\n"
                         u"\n"
                         u"[abc.cn]\n"
                         u"abc.com.cn\n"
                         u"abc.net.cn\nabc.org.cn\nabc.bj.cn\n"
                         u"no dot in this line\n"
                         u"ab.c\n"    // short: 4 characters but not .cn
                         u"a.cn\n"    // 4 characters: kept by the collector, screened later
                         u"  [中国人.cn]\n"   // blanks stay part of the name
                         u"[trailing.cn]  \n"
                         u"x.cn"_s;  // 4 characters, no line end
    EXPECT_EQ(DeletionFile::collectCandidates(file),
              QStringList({u"abc.cn"_s, u"abc.com.cn"_s, u"a.cn"_s, u"  中国人.cn"_s,
                           u"x.cn"_s}));
}

TEST(DeletionFile, CrLfLinesKeepBothSuffixesWithoutTheCarriageReturn)
{
    const QString file = u"header line\r\n8888.cn\r\nwoaini.com.cn\r\n[nihao.cn]\r\n"_s;
    EXPECT_EQ(DeletionFile::collectCandidates(file),
              QStringList({u"8888.cn"_s, u"woaini.com.cn"_s, u"nihao.cn"_s}));
}

TEST(DeletionFile, NumericMeansDigitsOnly)
{
    for (const QString &yes : {u"8888"_s, u"0"_s, u"1234567890"_s})
        EXPECT_TRUE(DeletionFile::isNumeric(yes)) << qPrintable(yes);
    for (const QString &no : {u"1e5"_s, u"2d3"_s, u""_s, u"a8888"_s, u"88-88"_s, u"８８"_s,
                              u" 88"_s})
        EXPECT_FALSE(DeletionFile::isNumeric(no)) << qPrintable(no);
}

class DeletionScreenTest : public ::testing::Test
{
protected:
    QStringList screen(const QStringList &clicks)
    {
        for (const QString &name : clicks)
            form.control(name)->click();
        return DeletionFile::screen(candidates, panel);
    }

    RecordingMessageBoxes boxes;
    MainForm form{boxes};
    SearchPanel panel{form.controls()};
    const QStringList candidates{u"abcd.cn"_s,   u"1234.cn"_s,  u"abc.cn"_s,    u"abcd.com.cn"_s,
                                 u"a.com.cn"_s,  u"ab.com.cn"_s, u"8888.cn"_s,   u"a8888.cn"_s,
                                 u"1e5.cn"_s,    u"中国人.cn"_s, u"𠀀𠀁𠀂𠀃.cn"_s};
};

TEST_F(DeletionScreenTest, CnFourCharactersBothTypes)
{
    EXPECT_EQ(screen({u"Option2_4"_s, u"Option1_0"_s}),
              QStringList({u"abcd.cn"_s, u"1234.cn"_s, u"8888.cn"_s, u"𠀀𠀁𠀂𠀃.cn"_s}));
}

TEST_F(DeletionScreenTest, ComCnAllLengthsNeedsTwoCharacters)
{
    EXPECT_EQ(screen({u"Option2_5"_s}), QStringList({u"abcd.com.cn"_s, u"ab.com.cn"_s}));
}

TEST_F(DeletionScreenTest, TypeTicks)
{
    EXPECT_EQ(screen({u"Option2_4"_s, u"Check1_0"_s}), // digits only
              QStringList({u"1234.cn"_s, u"8888.cn"_s}));
    EXPECT_EQ(screen({u"Check1_0"_s, u"Check1_1"_s}), // letters only
              QStringList({u"abcd.cn"_s, u"abc.cn"_s, u"a8888.cn"_s, u"1e5.cn"_s, u"中国人.cn"_s,
                           u"𠀀𠀁𠀂𠀃.cn"_s}));
    EXPECT_EQ(screen({u"Check1_0"_s}), QStringList()); // neither
}

TEST_F(DeletionScreenTest, AnInternationalSuffixChosenMeanwhileListsNothing)
{
    EXPECT_EQ(screen({u"Option2_1"_s}), QStringList());
}

} // namespace
