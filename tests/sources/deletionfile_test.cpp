#include "sources/deletionfile.h"
#include "sources/searchpanel.h"

#include "form/mainform.h"
#include "platform/recorders.h"

#include <QFile>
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
                         u"ab.c\n" // short: 4 characters but not .cn
                         u"a.cn\n" // 4 characters: kept by the collector, screened later
                         u"  [中国人.cn]\n" // blanks stay part of the name
                         u"[trailing.cn]  \n"
                         u"x.cn"_s; // 4 characters, no line end
    EXPECT_EQ(DeletionFile::collectCandidates(file),
              QStringList({u"abc.cn"_s, u"abc.com.cn"_s, u"a.cn"_s, u"  中国人.cn"_s, u"x.cn"_s}));
}

TEST(DeletionFile, CrLfLinesKeepBothSuffixesWithoutTheCarriageReturn)
{
    const QString file = u"header line\r\n8888.cn\r\nwoaini.com.cn\r\n[nihao.cn]\r\n"_s;
    EXPECT_EQ(DeletionFile::collectCandidates(file),
              QStringList({u"8888.cn"_s, u"woaini.com.cn"_s, u"nihao.cn"_s}));
}

// Peak resident memory in KB since the last reset, from /proc; -1 where it cannot be read.
qint64 peakResidentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A file of line ends only (the fetch accepts up to 32 MiB of them) once held a list entry per
// line, some 16 times the file's own size.
TEST(DeletionFile, CollectingHoldsNoListOfEveryLine)
{
    const QString file(16 * 1024 * 1024, u'\n');
    QFile clearRefs(u"/proc/self/clear_refs"_s);
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    clearRefs.close();
    const qint64 before = peakResidentKb();
    EXPECT_TRUE(DeletionFile::collectCandidates(file).isEmpty());
    EXPECT_LT(peakResidentKb() - before, 64 * 1024);
}

TEST(DeletionFile, NumericMeansDigitsOnly)
{
    for (const QString &yes : {u"8888"_s, u"0"_s, u"1234567890"_s})
        EXPECT_TRUE(DeletionFile::isNumeric(yes)) << qPrintable(yes);
    for (const QString &no :
         {u"1e5"_s, u"2d3"_s, u""_s, u"a8888"_s, u"88-88"_s, u"８８"_s, u" 88"_s})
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
    const QStringList candidates{u"abcd.cn"_s,  u"1234.cn"_s,   u"abc.cn"_s,     u"abcd.com.cn"_s,
                                 u"a.com.cn"_s, u"ab.com.cn"_s, u"8888.cn"_s,    u"a8888.cn"_s,
                                 u"1e5.cn"_s,   u"中国人.cn"_s, u"𠀀𠀁𠀂𠀃.cn"_s};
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

// Screening as the file is read lists what collecting every candidate and then screening them
// lists, on a file with every kind of line the registry writes and a few it might.
TEST(DeletionFile, ScreeningTheFileListsWhatScreeningItsCandidatesLists)
{
    const QString file = u"2011年8月19日删除域名列表\r\n"
                         u"日期：2011-8-19\r\n"
                         u"\r\n"
                         u"[abcd.cn]\r\n"
                         u"abcd.com.cn\r\n[ab.com.cn]\r\na.com.cn\r\n"
                         u"abc.net.cn\r\nabc.bj.cn\r\n"
                         u"8888.cn\r\n"
                         u"[1234.cn]\n" // a line feed alone
                         u"a8888.cn\r\n中国人.cn\r\n[中国人民.cn]\r\n𠀀𠀁𠀂𠀃.cn\r\n"
                         u"  [blank.cn]\r\n" // blanks stay part of the name
                         u"ab[c]d.cn\r\n" // brackets inside the name go too
                         u"[ab].cn\r\n"
                         u"a.cn\r\n"
                         u"www.abcd.cn\r\n" // second part "abcd": not a candidate
                         u"abcde.cn.x\r\n"
                         u"x.y.com.cn\r\n" // a candidate for ".com.cn" but of neither suffix
                         u"1e5.cn\r\n"
                         u"abcd.cn"_s; // no line end
    const qsizetype candidates = 18;
    const QString blank = u"  blank.cn"_s;
    struct Case
    {
        QStringList clicks;
        QStringList listed;
    };
    const Case cases[] = {
        {{u"Option2_4"_s}, // .cn, all lengths, letters and digits
         {u"abcd.cn"_s, u"8888.cn"_s, u"1234.cn"_s, u"a8888.cn"_s, u"中国人.cn"_s, u"中国人民.cn"_s,
          u"𠀀𠀁𠀂𠀃.cn"_s, blank, u"abcd.cn"_s, u"ab.cn"_s, u"abcde.cn.x"_s, u"1e5.cn"_s,
          u"abcd.cn"_s}},
        {{u"Option2_4"_s, u"Option1_0"_s}, // .cn, four characters
         {u"abcd.cn"_s, u"8888.cn"_s, u"1234.cn"_s, u"中国人民.cn"_s, u"𠀀𠀁𠀂𠀃.cn"_s,
          u"abcd.cn"_s, u"abcd.cn"_s}},
        {{u"Option2_5"_s}, {u"abcd.com.cn"_s, u"ab.com.cn"_s}},
        {{u"Option2_4"_s, u"Check1_0"_s}, {u"8888.cn"_s, u"1234.cn"_s}}, // digits only
        {{u"Option2_4"_s, u"Check1_1"_s}, // letters only
         {u"abcd.cn"_s, u"a8888.cn"_s, u"中国人.cn"_s, u"中国人民.cn"_s, u"𠀀𠀁𠀂𠀃.cn"_s, blank,
          u"abcd.cn"_s, u"ab.cn"_s, u"abcde.cn.x"_s, u"1e5.cn"_s, u"abcd.cn"_s}},
        {{u"Option2_0"_s}, {}}, // an international suffix
    };
    for (const Case &c : cases) {
        RecordingMessageBoxes boxes;
        MainForm form(boxes);
        SearchPanel panel(form.controls());
        for (const QString &name : c.clicks)
            form.control(name)->click();
        QStringList listed;
        EXPECT_EQ(DeletionFile::screenFile(file, panel,
                                           [&](QStringView name) { listed << name.toString(); }),
                  candidates);
        EXPECT_EQ(listed, c.listed) << qPrintable(c.clicks.join(u' '));
        EXPECT_EQ(DeletionFile::screen(DeletionFile::collectCandidates(file), panel), c.listed)
            << qPrintable(c.clicks.join(u' '));
    }
}

} // namespace
