#include "filters/pingyin.h"
#include "filters/pinyintables.h"
#include "platform/recorders.h"
#include "model/resulttable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PinyinTables, HoldTheLiteralTextsWithTheirOddities)
{
    // The sizes pin the tables as loaded. BadClusters counts "kj" twice, so its entries keep
    // duplicates instead of collapsing them. StartPairs and Syllables are checked both for entries
    // they must hold and for ones they must not, so that bare vowels such as "a" and "ou" are not
    // syllables.
    const PinyinTables &t = PinyinTables::instance();
    EXPECT_EQ(t.DoubledLetters.entries().size(), 26);
    EXPECT_EQ(t.BannedChars.size(), 12);
    EXPECT_EQ(t.StartPairs.entries().size(), 96);
    EXPECT_EQ(t.BadEndings.entries().size(), 18);
    EXPECT_EQ(t.BadClusters.entries().size(), 342);
    EXPECT_EQ(t.Syllables.entries().size(), 394);

    EXPECT_EQ(t.BadClusters.entries().count(u"kj"_s), 2);
    for (const QString &pair : {u"gi"_s, u"ou"_s, u"qo"_s, u"th"_s, u"wi"_s})
        EXPECT_TRUE(t.StartPairs.entries().contains(pair)) << pair.toStdString();
    for (const QString &pair : {u"en"_s, u"le"_s, u"ra"_s})
        EXPECT_FALSE(t.StartPairs.entries().contains(pair)) << pair.toStdString();
    for (const QString &cluster : {u"com"_s, u"th"_s, u"ci"_s, u"wi"_s})
        EXPECT_TRUE(t.BadClusters.entries().contains(cluster)) << cluster.toStdString();
    for (const QString &syllable : {u"nuu"_s, u"nuue"_s, u"yai"_s, u"ci"_s, u"er"_s})
        EXPECT_TRUE(t.Syllables.entries().contains(syllable)) << syllable.toStdString();
    for (const QString &syllable : {u"a"_s, u"e"_s, u"o"_s, u"ou"_s})
        EXPECT_FALSE(t.Syllables.entries().contains(syllable)) << syllable.toStdString();
}

TEST(LetterGroups, FindsAGroupAnywhereInTheTextAndOnlyWholeGroups)
{
    // The groups come from one comma-separated text, and occursIn is a case-sensitive search for
    // any whole group inside the text. So "zhuan" misses "zhuang", "a-b" and "x.yz" miss because
    // of the character in between, and a non-Latin character before "ab" does not stop the match.
    const LetterGroups groups = LetterGroups::fromText(u"ab,xyz,zhuang");
    struct Case
    {
        QString text;
        bool occurs;
    };
    for (const Case &c :
         {Case{u"ab"_s, true}, Case{u"cab"_s, true}, Case{u"qqxyzq"_s, true}, Case{u"xy"_s, false},
          Case{u"a"_s, false}, Case{u""_s, false}, Case{u"AB"_s, false}, Case{u"a-b"_s, false},
          Case{u"x.yz"_s, false}, Case{u"zhuan"_s, false}, Case{u"-zhuang-"_s, true},
          Case{u"好ab"_s, true}})
        EXPECT_EQ(groups.occursIn(c.text), c.occurs) << c.text.toStdString();
}

TEST(Pingyin, EachLabelSurvivesOrFallsAtItsStage)
{
    struct Case
    {
        QString line;
        int stage; // 0: survives all six
    };
    // The trailing notes mark the rule a borderline line tests. For example "xiaoshuo" has 8
    // characters and passes, while "xianggang" has 9 and falls at stage 1. Only the part before
    // the first dot is judged, which is why "nihao.c0m-vv" passes and ".com" falls as an empty
    // label.
    const Case cases[] = {
        {u"nihao.com"_s, 0},
        {u"woaini.cn"_s, 0},
        {u"shanghai.com.cn"_s, 0},
        {u"beijing.net"_s, 0},
        {u"xiaoshuo.org"_s, 0}, // 8 characters still pass
        {u"wuhan.cc"_s, 0},
        {u"tianshi.com"_s, 0},
        {u"ai.cn"_s, 0},
        {u"nihao"_s, 0}, // no dot: the whole line is the label
        {u"nihao.c0m-vv"_s, 0}, // the extension is never looked at
        {u"niHao.com"_s, 0}, // case matters only where a table is asked
        {u""_s, 1}, // an empty line
        {u"xianggang.com"_s, 1}, // 9 characters
        {u"zhongguo.com"_s, 1}, // "gg"
        {u"haoo.com"_s, 1},
        {u"bellu.com"_s, 1},
        {u"accu.com"_s, 1},
        {u"abc8.com"_s, 1},
        {u"tv.com"_s, 1},
        {u"a-b.com"_s, 1},
        {u"abc.com"_s, 2},
        {u"a.com"_s, 2},
        {u".com"_s, 2}, // empty label
        {u"NIHAO.com"_s, 2},
        {u"leyou.com"_s, 2},
        {u"ranhou.com"_s, 2},
        {u"think.com"_s, 3},
        {u"er.com"_s, 3},
        {u"gaoer.com"_s, 3},
        {u"cidian.com"_s, 4}, // "ci" is a bad cluster although a syllable
        {u"ou.com"_s, 5},
        {u"goueo.com"_s, 6}, // "oueo" holds no syllable
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pingyin::stageDropping(c.line), c.stage) << c.line.toStdString();

    // The chain through List1 and List2 agrees with the stage each line falls at.
    ResultTable table;
    RecordingMessageBoxes boxes;
    Pingyin pingyin(table, boxes);
    QStringList survivors;
    // Every case goes into Text1 ended by CR LF, including the empty line, which falls at stage 1
    // and so is never expected. Survivors are gathered in case order, so List2 must keep the input
    // order.
    for (const Case &c : cases) {
        pingyin.Text1 += c.line + u"\r\n";
        if (c.stage == 0)
            survivors.append(c.line);
    }
    pingyin.command1();
    EXPECT_EQ(pingyin.List2, survivors);
}

TEST(Pingyin, SurvivorsReplaceTheMainViewAsFreshRows)
{
    ResultTable table;
    table.SetUpColumns(ResultView::Main);
    // Each old row carries a measure value, so the test can show that the survivors arrive with
    // empty measure cells rather than inheriting old data.
    for (const QString &domain : {u"old1.com"_s, u"old2.com"_s, u"old3.com"_s}) {
        table.AppendRow(ResultView::Main, domain);
        table.SetCell(ResultView::Main, table.RowCount(ResultView::Main), ResultColumn::BaiduIndex,
                      u"123"_s);
    }
    RecordingMessageBoxes boxes;
    Pingyin pingyin(table, boxes);
    EXPECT_EQ(pingyin.objectName(), u"pingyin"_s);

    // Lines are split at CR LF only; empty lines are skipped.
    pingyin.Text1 = u"abc.com\r\n\r\nwuhan.cn\r\nabc.com\nnihao.com\r\nai.cc\r\n"_s;
    // "abc.com\nnihao.com" is a single line because a lone LF does not split, and its label "abc"
    // falls like "abc.com". That leaves only "wuhan.cn" and "ai.cc".
    pingyin.command1();

    ASSERT_EQ(table.RowCount(ResultView::Main), 2);
    EXPECT_EQ(table.Cell(ResultView::Main, 1, ResultColumn::Domain), u"wuhan.cn"_s);
    EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::Domain), u"ai.cc"_s);
    for (int row = 1; row <= 2; ++row) {
        // Number restarts at 0 for the new rows, so row 1 reads "0" and row 2 reads "1".
        EXPECT_EQ(table.Cell(ResultView::Main, row, ResultColumn::Number),
                  QString::number(row - 1));
        for (int column = ResultColumn::FirstMeasure; column < ResultColumn::Count; ++column)
            EXPECT_TRUE(table.Cell(ResultView::Main, row, column).isEmpty());
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(boxes.shown()[0].isQuestion);
    EXPECT_EQ(boxes.shown()[0].text, u"恭喜，过滤完成！"_s);

    // A second run starts from empty lists.
    pingyin.Text1.clear();
    pingyin.command1();
    EXPECT_TRUE(pingyin.List1.isEmpty());
    EXPECT_TRUE(pingyin.List2.isEmpty());
    EXPECT_EQ(table.RowCount(ResultView::Main), 0);
    EXPECT_EQ(boxes.shown().size(), 2);
}

} // namespace
