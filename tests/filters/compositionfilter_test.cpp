/*
 * Tests CompositionFilter, the button handlers that filter the domain rows of a ResultTable.
 * Command10_Click drops rows according to the text of the Combo3 control in a FormModel.
 * Command9_Click passes the domains to a child Pingyin object, keeps only its surviving rows, and
 * reports completion in a message box. Command12_Click and Command13_Click both return to the main
 * view. Message boxes go to RecordingMessageBoxes, so the tests can read them. Each command must
 * leave the filtered view inactive, and kept rows must keep their numbers and measure cells.
 */
#include "filters/compositionfilter.h"
#include "filters/pingyin.h"
#include "platform/recorders.h"
#include "model/formmodel.h"
#include "model/resulttable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Rows are numbered from 1 up to RowCount.
QStringList column(const ResultTable &table, int col)
{
    QStringList cells;
    for (int row = 1; row <= table.RowCount(ResultView::Main); ++row)
        cells.append(table.Cell(ResultView::Main, row, col));
    return cells;
}

class CompositionFilterTest : public ::testing::Test
{
protected:
    CompositionFilterTest()
    {
        // Combo3 starts on the hyphen choice, so a test that never sets it filters out hyphenated
        // domains.
        controls.add(FormControl::Kind::ComboBox, u"Combo3"_s, u"删除带-域名"_s);
        table.SetUpColumns(ResultView::Main);
        table.SetUpColumns(ResultView::Filtered);
    }

    void fill(const QStringList &domains)
    {
        for (const QString &domain : domains)
            table.AppendRow(ResultView::Main, domain);
    }

    FormModel controls;
    ResultTable table;
    RecordingMessageBoxes boxes;
    // Declared last, so it is constructed after the controls, table and boxes it is given
    // references to.
    CompositionFilter filter{controls, table, boxes};
};

TEST_F(CompositionFilterTest, QueryFilterRemovesByTheWholeDomainAndShowsTheMainView)
{
    struct Case
    {
        QString choice;
        QStringList domains;
        QStringList remaining;
    };
    // The hyphen choice removes a domain with a '-' anywhere, even in the suffix ("abc.co-m"). The
    // letters-only choice removes one with an ASCII digit anywhere ("abc.c0m", "9abc.cn") but
    // keeps hyphens and full-width digits. The same text with a trailing space, or any other text,
    // removes nothing. An empty table is handled.
    const Case cases[] = {
        {u"删除带-域名"_s, {u"a-b.com"_s, u"abc.com"_s, u"x-y-z.com"_s}, {u"abc.com"_s}},
        // Adjacent hyphenated rows, at the start and at the end.
        {u"删除带-域名"_s,
         {u"a-b.cn"_s, u"c-d.cn"_s, u"abc.cn"_s, u"e-f.cn"_s, u"g-h.cn"_s},
         {u"abc.cn"_s}},
        {u"删除带-域名"_s, {u"abc.co-m"_s, u"abc1.com"_s}, {u"abc1.com"_s}},
        {u"全字母域名"_s,
         {u"abc1.com"_s, u"a-b.com"_s, u"abc.com"_s},
         {u"a-b.com"_s, u"abc.com"_s}},
        {u"全字母域名"_s,
         {u"abc.c0m"_s, u"9abc.cn"_s, u"ab.com.cn"_s, u"ab１.cn"_s},
         {u"ab.com.cn"_s, u"ab１.cn"_s}}, // a full-width digit is no digit
        {u"全字母域名 "_s, {u"abc1.com"_s, u"a-b.com"_s}, {u"abc1.com"_s, u"a-b.com"_s}},
        {u"其他"_s, {u"abc1.com"_s, u"a-b.com"_s}, {u"abc1.com"_s, u"a-b.com"_s}},
        {u"删除带-域名"_s, {}, {}},
    };
    for (const Case &c : cases) {
        table.Clear(ResultView::Main);
        fill(c.domains);
        // The filtered view is shown first, so each case checks that the command switches back to
        // the main view.
        table.ShowFilteredView();
        controls.control(u"Combo3"_s)->setText(c.choice);
        filter.Command10_Click();
        EXPECT_EQ(column(table, ResultColumn::Domain), c.remaining) << c.choice.toStdString();
        EXPECT_EQ(table.FilteredViewActive(), 0) << c.choice.toStdString();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(CompositionFilterTest, QueryFilterLeavesTheNumbersOfTheRemainingRows)
{
    // Rows 2, 4 and 5 carry hyphens; rows 1, 3 and 6 remain.
    fill({u"ab.cn"_s, u"c-d.cn"_s, u"ef.cn"_s, u"g-h.cn"_s, u"i-j.cn"_s, u"kl.cn"_s});
    table.SetCell(ResultView::Main, 3, ResultColumn::BaiduIndex, u"42"_s);
    filter.Command10_Click();
    // Remaining numbers are 0, 2 and 5, one less than each row's former position; they are kept,
    // not renumbered.
    EXPECT_EQ(column(table, ResultColumn::Number), QStringList({u"0"_s, u"2"_s, u"5"_s}));
    // ef.cn moves from row 3 to row 2, and its measure moves with it.
    EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::BaiduIndex), u"42"_s);
}

TEST_F(CompositionFilterTest, PinyinButtonKeepsTheSurvivingRowsWithTheirMeasures)
{
    // A duplicate survivor keeps both of its rows.
    fill({u"nihao.com"_s, u"abc.com"_s, u"wuhan.cn"_s, u"nihao.com"_s});
    // Each measure cell holds row × 10 + col, so any cell that lands in the wrong place after
    // filtering shows up.
    for (int row = 1; row <= 4; ++row) {
        for (int col = ResultColumn::FirstMeasure; col < ResultColumn::Count; ++col)
            table.SetCell(ResultView::Main, row, col, QString::number(row * 10 + col));
    }
    // A failure value replaces the number in row 3, so the test can check that non-numeric values
    // survive too.
    table.setValue(ResultView::Main, 3, ResultColumn::BaiduIndex, MeasureValue::failure(u"超时"_s));
    table.ShowFilteredView();
    filter.Command9_Click();

    EXPECT_EQ(table.FilteredViewActive(), 0);
    EXPECT_EQ(filter.findChild<Pingyin *>(u"pingyin"_s), &filter.pingyin());
    // Text1 holds each domain of the main view in order, each followed by CRLF.
    EXPECT_EQ(filter.pingyin().Text1, u"nihao.com\r\nabc.com\r\nwuhan.cn\r\nnihao.com\r\n"_s);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, u"恭喜，过滤完成！"_s);

    // Neither way back loses what the screen kept.
    for (void (CompositionFilter::*back)() :
         {&CompositionFilter::Command12_Click, &CompositionFilter::Command13_Click}) {
        table.ShowFilteredView();
        (filter.*back)();
        EXPECT_EQ(column(table, ResultColumn::Domain),
                  QStringList({u"nihao.com"_s, u"wuhan.cn"_s, u"nihao.com"_s}));
        EXPECT_EQ(column(table, ResultColumn::Number), QStringList({u"0"_s, u"2"_s, u"3"_s}));
        // The survivors were rows 1, 3 and 4: abc.com is dropped, and both nihao.com rows stay.
        const int formerRow[] = {1, 3, 4};
        for (int row = 1; row <= 3; ++row) {
            for (int col = ResultColumn::FirstMeasure; col < ResultColumn::Count; ++col) {
                // Row 2 is former row 3, whose BaiduIndex holds the failure value checked below.
                if (row == 2 && col == ResultColumn::BaiduIndex)
                    continue;
                EXPECT_EQ(table.Cell(ResultView::Main, row, col),
                          QString::number(formerRow[row - 1] * 10 + col))
                    << row << " " << col;
            }
        }
        EXPECT_EQ(table.value(ResultView::Main, 2, ResultColumn::BaiduIndex),
                  MeasureValue::failure(u"超时"_s));
    }
}

TEST_F(CompositionFilterTest, PinyinButtonOnAnEmptyViewStillReportsCompletion)
{
    // On an empty view the filter still runs and still shows its completion message.
    filter.Command9_Click();
    EXPECT_EQ(table.RowCount(ResultView::Main), 0);
    EXPECT_TRUE(filter.pingyin().Text1.isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, u"恭喜，过滤完成！"_s);
}

TEST_F(CompositionFilterTest, BothBackButtonsBringBackTheMainViewUnchanged)
{
    fill({u"a-b.cn"_s, u"cd.cn"_s});
    // Copies row 2 into the filtered view, so the test can check that going back leaves that
    // view's rows as they are.
    table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, 2);
    for (void (CompositionFilter::*back)() :
         {&CompositionFilter::Command12_Click, &CompositionFilter::Command13_Click}) {
        table.ShowFilteredView();
        (filter.*back)();
        EXPECT_EQ(table.FilteredViewActive(), 0);
        EXPECT_EQ(column(table, ResultColumn::Domain), QStringList({u"a-b.cn"_s, u"cd.cn"_s}));
        EXPECT_EQ(table.RowCount(ResultView::Filtered), 1);
    }
}

} // namespace
