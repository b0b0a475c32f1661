/*
 * Tests CellNumber's three ways of reading numbers and the result filter that copies rows from the
 * main view into the filtered view. threshold accepts only a whole text in C notation.
 * leadingNumber takes the number a cell starts with, else zero. cellCount reads a whole cell
 * written as a count, with thousands commas and 万/亿 units. ResultFilterTest drives ResultFilter
 * through the form model: fill loads one column of a fresh main view, press sets Combo4 and Text3
 * and runs Command11_Click, and filtered reads that column back from the filtered view.
 */
#include "filters/cellnumber.h"
#include "filters/resultfilter.h"
#include "model/formmodel.h"
#include "model/resulttable.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// threshold gives nullopt unless the whole text, after surrounding whitespace, parses as one
// finite decimal number. The cases refuse commas, inner spaces, trailing letters, a bare "1e",
// double signs, hex, infinity, NaN, a full-width digit and an overflowing 1e999.
TEST(CellNumber, ThresholdIsTheWholeTextInCNotation)
{
    struct Case
    {
        QString text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {u"0"_s, 0.0},
        {u"100"_s, 100.0},
        {u"1e3"_s, 1000.0},
        {u"1E+3"_s, 1000.0},
        {u"2.5e-1"_s, 0.25},
        {u" 5 "_s, 5.0},
        {u"\t5"_s, 5.0},
        {u"-1"_s, -1.0},
        {u"+2.5"_s, 2.5},
        {u".5"_s, 0.5},
        {u"5."_s, 5.0},
        {u""_s, std::nullopt},
        {u"  "_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u"1,000"_s, std::nullopt},
        {u"1,5"_s, std::nullopt},
        {u"5abc"_s, std::nullopt},
        {u"1 000"_s, std::nullopt},
        {u"1e"_s, std::nullopt},
        {u"+-5"_s, std::nullopt},
        {u"."_s, std::nullopt},
        {u"inf"_s, std::nullopt},
        {u"nan"_s, std::nullopt},
        {u"0x10"_s, std::nullopt},
        {u"1e999"_s, std::nullopt},
        {u"５"_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellNumber::threshold(c.text), c.value) << c.text.toStdString();
}

// leadingNumber skips spaces even inside the number: " 1 2 3 " gives 123 and "- 5" gives -5. It
// stops where the number can go no further, so "1.5.3" gives 1.5, "1e" gives 1 and "123,456" gives
// 123. It gives 0 when no number leads and nullopt for the overflowing 1e999.
TEST(CellNumber, CellValueIsTheLeadingNumberElseZero)
{
    struct Case
    {
        QString text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {u""_s, 0.0},       {u"X"_s, 0.0},         {u"无"_s, 0.0},
        {u"失败"_s, 0.0},   {u"-"_s, 0.0},         {u"1230000"_s, 1230000.0},
        {u"12abc"_s, 12.0}, {u" 1 2 3 "_s, 123.0}, {u"- 5"_s, -5.0},
        {u"1.5.3"_s, 1.5},  {u"1e3"_s, 1000.0},    {u"1e"_s, 1.0},
        {u"+.5x"_s, 0.5},   {u"123,456"_s, 123.0}, {u"1e999"_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellNumber::leadingNumber(c.text), c.value) << c.text.toStdString();
}

// cellCount needs the whole cell. Commas must group exactly three digits, so "1,23" and "1,2345"
// fail. 万 multiplies by 10000 and 亿 by 100000000, a 亿 part must come before a 万 part, and a unit
// may not repeat. Signs, exponents, a trailing dot and any other text are refused. For example
// "1亿2345万" is 1×100000000 + 2345×10000 = 123450000, and in "1亿5" the bare 5 is added as units.
TEST(CellNumber, CellCountReadsTheWholeCellAsServicesPrintCounts)
{
    struct Case
    {
        QString text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {u"0"_s, 0.0},
        {u"1234"_s, 1234.0},
        {u" 1,234 "_s, 1234.0},
        {u"58,100,000"_s, 58100000.0},
        {u"2.5"_s, 2.5},
        {u"2345万"_s, 23450000.0},
        {u"1.2万"_s, 12000.0},
        {u"1亿2345万"_s, 123450000.0},
        {u"1亿5"_s, 100000005.0},
        {u"3万12"_s, 30012.0},
        {u""_s, std::nullopt},
        {u"X"_s, std::nullopt},
        {u"无"_s, std::nullopt},
        {u"失败"_s, std::nullopt},
        {u"8888.cn"_s, std::nullopt},
        {u"12abc"_s, std::nullopt},
        {u"1,23"_s, std::nullopt},
        {u"1,2345"_s, std::nullopt},
        {u",5"_s, std::nullopt},
        {u"5."_s, std::nullopt},
        {u"万"_s, std::nullopt},
        {u"1万2亿"_s, std::nullopt},
        {u"1万2万"_s, std::nullopt},
        {u"-5"_s, std::nullopt},
        {u"1e3"_s, std::nullopt},
        {u"京ICP备12345678号-1"_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellNumber::cellCount(c.text), c.value) << c.text.toStdString();
}

class ResultFilterTest : public ::testing::Test
{
protected:
    // press writes the condition into Combo4 and the threshold into Text3, so both must exist with
    // starting values. The main view needs its columns before any row is appended.
    ResultFilterTest()
    {
        controls.add(FormControl::Kind::ComboBox, u"Combo4"_s, u"百度收录大于"_s);
        controls.add(FormControl::Kind::TextBox, u"Text3"_s, u"0"_s);
        table.SetUpColumns(ResultView::Main);
    }

    // One row per cell text, the text in the given column.
    void fill(int col, const QStringList &cells)
    {
        // Each fill starts from an empty main view so one case never sees another's rows. Rows are
        // numbered from 1 and the new row is the last, so RowCount gives its index.
        table.Clear(ResultView::Main);
        for (const QString &cell : cells) {
            table.AppendRow(ResultView::Main, u"d.cn"_s);
            table.SetCell(ResultView::Main, table.RowCount(ResultView::Main), col, cell);
        }
    }

    void press(const QString &condition, const QString &threshold)
    {
        controls.control(u"Combo4"_s)->setText(condition);
        controls.control(u"Text3"_s)->setText(threshold);
        filter.Command11_Click();
    }

    QStringList filtered(int col) const
    {
        QStringList cells;
        // Only the column a case varies is read back, which is enough to tell which rows were
        // copied.
        for (int row = 1; row <= table.RowCount(ResultView::Filtered); ++row)
            cells.append(table.Cell(ResultView::Filtered, row, col));
        return cells;
    }

    FormModel controls;
    ResultTable table;
    // The filter is given the controls and the table, so both are declared above it and built
    // first.
    ResultFilter filter{controls, table};
};

TEST_F(ResultFilterTest, EachConditionCopiesTheRowsThatMeetItStrictly)
{
    struct Case
    {
        QString condition;
        QString threshold;
        int column;
        QStringList cells;
        QStringList copied;
    };
    const QStringList counts{u"100"_s, u"101"_s, u""_s, u"0"_s, u"X"_s, u"失败"_s, u"101abc"_s};
    const QStringList above100{u"101"_s, u"101abc"_s};
    // Against 600, only 500, 99, 5, " 42 " and "0" are copied. Empty cells, words, "12abc", "-5"
    // and "5.5" are never copied, so a rank counts only as a plain whole number, with spaces
    // around it allowed.
    const QStringList alexa{u"500"_s, u"600"_s, u"700"_s, u"99"_s,    u"5"_s,  u" 42 "_s, u"0"_s,
                            u"X"_s,   u"无"_s,  u""_s,    u"12abc"_s, u"-5"_s, u"5.5"_s};
    // Every comparison is strict: against 100 the cell "100" stays behind. In a count column an
    // empty cell, "X" or "失败" reads as 0, "101abc" reads as 101, and "2345万" and "12,345" read in
    // full, so against 5000 they pass while "1,234" does not. The registration and ICP columns
    // look at the trimmed text. An empty or unreadable threshold copies nothing, and a condition
    // the filter does not know copies every row unchanged.
    const Case cases[] = {
        {u"百度收录大于"_s,
         u"0"_s,
         ResultColumn::BaiduIndex,
         {u"5"_s, u""_s, u"0"_s, u"X"_s, u"失败"_s, u"-3"_s},
         {u"5"_s}},
        {u"百度收录大于"_s, u"100"_s, ResultColumn::BaiduIndex, counts, above100},
        {u"百度反链大于"_s, u"100"_s, ResultColumn::BaiduLinks, counts, above100},
        {u"PR值大于"_s, u"100"_s, ResultColumn::PageRank, counts, above100},
        {u"雅虎反链大于"_s, u"100"_s, ResultColumn::YahooLinks, counts, above100},
        {u"雅虎反链大于"_s,
         u"1e3"_s,
         ResultColumn::YahooLinks,
         {u"1000"_s, u"1001"_s},
         {u"1001"_s}},
        {u"百度收录大于"_s, u" 5 "_s, ResultColumn::BaiduIndex, {u"5"_s, u"6"_s}, {u"6"_s}},
        {u"百度收录大于"_s,
         u"5000"_s,
         ResultColumn::BaiduIndex,
         {u"2345万"_s, u"1,234"_s, u"1.2万"_s, u"12,345"_s},
         {u"2345万"_s, u"1.2万"_s, u"12,345"_s}},
        // Below zero even the cells that read as 0 are copied.
        {u"百度收录大于"_s,
         u"-1"_s,
         ResultColumn::BaiduIndex,
         {u""_s, u"X"_s, u"-2"_s},
         {u""_s, u"X"_s}},
        {u"百度收录大于"_s, u""_s, ResultColumn::BaiduIndex, {u"5"_s}, {}},
        {u"PR值大于"_s, u"abc"_s, ResultColumn::PageRank, {u"5"_s}, {}},
        {u"Alexa排名小于"_s,
         u"600"_s,
         ResultColumn::AlexaRank,
         alexa,
         {u"500"_s, u"99"_s, u"5"_s, u" 42 "_s, u"0"_s}},
        {u"Alexa排名小于"_s, u"0"_s, ResultColumn::AlexaRank, alexa, {}},
        {u"Alexa排名小于"_s, u"x"_s, ResultColumn::AlexaRank, alexa, {}},
        {u"可以注册域名"_s,
         u"abc"_s,
         ResultColumn::Registration,
         {u"可注册"_s, u" 可注册  "_s, u"已被注册"_s, u""_s, u"X"_s, u"可注册了"_s},
         {u"可注册"_s, u" 可注册  "_s}},
        {u"有备案的域名"_s,
         u""_s,
         ResultColumn::IcpFiling,
         {u"京ICP备08001234号-1"_s, u"无"_s, u""_s, u"X"_s},
         {u"京ICP备08001234号-1"_s}},
        {u"有中文词域名"_s,
         u"0"_s,
         ResultColumn::RelatedWords,
         {u"你好"_s, u"无"_s, u" 无 "_s, u"好"_s, u""_s, u"ab"_s},
         {u"你好"_s, u"ab"_s}},
        {u"存档数大于"_s,
         u"10"_s,
         ResultColumn::ArchiveCount,
         {u"10"_s, u"11"_s, u"0"_s, u""_s, u"1,024"_s},
         {u"11"_s, u"1,024"_s}},
        {u"首存早于"_s,
         u"2005"_s,
         ResultColumn::ArchiveFirst,
         {u"1999"_s, u"2005"_s, u"2010"_s, u"无"_s, u""_s, u" 2004 "_s},
         {u"1999"_s, u" 2004 "_s}},
        {u"首存早于"_s, u"二〇〇五"_s, ResultColumn::ArchiveFirst, {u"1999"_s}, {}},
        {u"年龄大于"_s,
         u"5"_s,
         ResultColumn::Age,
         {u"5"_s, u"6"_s, u"23"_s, u"0"_s, u"无"_s, u"未公开"_s, u""_s},
         {u"6"_s, u"23"_s}},
        {u"随便写的"_s,
         u"abc"_s,
         ResultColumn::BaiduIndex,
         {u"5"_s, u""_s, u"X"_s},
         {u"5"_s, u""_s, u"X"_s}},
    };
    // Each press must rebuild the filtered view with the full column set and leave it shown. The
    // main view keeps all of its rows.
    for (const Case &c : cases) {
        fill(c.column, c.cells);
        press(c.condition, c.threshold);
        EXPECT_EQ(filtered(c.column), c.copied)
            << c.condition.toStdString() << " " << c.threshold.toStdString();
        EXPECT_EQ(table.FilteredViewActive(), 1);
        EXPECT_EQ(table.model(ResultView::Filtered)->columnCount(), ResultColumn::Count);
        EXPECT_EQ(table.RowCount(ResultView::Main), c.cells.size());
    }
}

// A failed fetch meets no condition, whatever the condition reads from its "失败".
TEST_F(ResultFilterTest, AFailedCellIsNeverCopied)
{
    const std::pair<QString, int> conditions[] = {
        {u"百度收录大于"_s, ResultColumn::BaiduIndex},
        {u"Alexa排名小于"_s, ResultColumn::AlexaRank},
        {u"可以注册域名"_s, ResultColumn::Registration},
        {u"有中文词域名"_s, ResultColumn::RelatedWords},
    };
    // Each threshold is one the answer passes, so row 1 is always copied and row 2 can be missing
    // only because of its failure.
    const QString thresholds[] = {u"1"_s, u"100"_s, u"0"_s, u"0"_s};
    const QString answers[] = {u"5"_s, u"5"_s, u"可注册"_s, u"词语"_s};
    for (int i = 0; i < 4; ++i) {
        const auto &[condition, column] = conditions[i];
        fill(column, {answers[i], answers[i]});
        // setValue stores a failure rather than text, so row 2 differs from row 1 in that alone.
        // Whatever text the failure displays, the row must not meet the condition.
        table.setValue(ResultView::Main, 2, column, MeasureValue::failure(u"超时"_s));
        press(condition, thresholds[i]);
        EXPECT_EQ(filtered(column), QStringList{answers[i]}) << condition.toStdString();
    }
}

TEST_F(ResultFilterTest, SnapshotKeepsNumbersAndASecondPressReplacesTheFirst)
{
    // Eight rows are numbered 0 to 7, and removing position 6 drops d5, which leaves 7 rows.
    // Positions 1, 4 and 6 then hold d0, d3 and d6 with numbers 0, 3 and 6, and the filtered copy
    // must keep those numbers rather than count afresh.
    for (int row = 0; row < 8; ++row)
        table.AppendRow(ResultView::Main, u"d%1.cn"_s.arg(row));
    table.RemoveRow(ResultView::Main, 6); // numbers need not be positions
    for (int row : {1, 4, 6}) {
        table.SetCell(ResultView::Main, row, ResultColumn::BaiduIndex, u"50"_s);
        table.SetCell(ResultView::Main, row, ResultColumn::RelatedWords, u"你好"_s);
    }
    table.SetCell(ResultView::Main, 2, ResultColumn::Registration, u"可注册"_s);

    press(u"百度收录大于"_s, u"0"_s);
    EXPECT_EQ(filtered(ResultColumn::Number), QStringList({u"0"_s, u"3"_s, u"6"_s}));
    EXPECT_EQ(filtered(ResultColumn::Domain), QStringList({u"d0.cn"_s, u"d3.cn"_s, u"d6.cn"_s}));
    // Every measure column of a copied row must equal its source row, not only the column the
    // condition tested.
    for (int col = ResultColumn::FirstMeasure; col < ResultColumn::Count; ++col) {
        for (int row = 1; row <= 3; ++row) {
            const int source = QList<int>{1, 4, 6}[row - 1];
            EXPECT_EQ(table.Cell(ResultView::Filtered, row, col),
                      table.Cell(ResultView::Main, source, col));
        }
    }
    EXPECT_EQ(table.RowCount(ResultView::Main), 7);

    // Later changes of the main view do not reach the snapshot.
    table.SetCell(ResultView::Main, 1, ResultColumn::BaiduIndex, u"0"_s);
    EXPECT_EQ(table.Cell(ResultView::Filtered, 1, ResultColumn::BaiduIndex), u"50"_s);

    // The second condition filters the main view again, not the first result.
    press(u"可以注册域名"_s, u"0"_s);
    EXPECT_EQ(filtered(ResultColumn::Number), QStringList({u"1"_s}));
}

} // namespace
