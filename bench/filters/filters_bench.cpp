// The three filters over a whole day of deletions (100,000 names).
#include "filters/compositionfilter.h"
#include "filters/pingyin.h"
#include "filters/resultfilter.h"
#include "platform/recorders.h"
#include "model/formmodel.h"
#include "model/resulttable.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int DayOfDrops = 100'000;

// A mix the pinyin screen has to work on: names that pass, and names that fall at each stage.
const QString Labels[] = {u"nihao"_s,   u"woaini"_s,   u"shanghai"_s, u"xianggang"_s, u"abc8"_s,
                          u"leyou"_s,   u"think"_s,    u"cidian"_s,   u"goueo"_s,     u"wuhan"_s,
                          u"tianshi"_s, u"zhongguo"_s, u"baidu"_s,    u"qiche"_s,     u"mama"_s};
// Four extensions, matching the literal 4 that nameOf uses to pick one.
const QString Extensions[] = {u".com"_s, u".cn"_s, u".com.cn"_s, u".net"_s};

// The label index changes fastest and the extension moves on every 15 names, so names repeat every
// 60. For example, i = 16 gives Labels[1] and Extensions[16 / 15 % 4 = 1], which is "woaini.cn".
QString nameOf(int i)
{
    constexpr int labelCount = int(std::size(Labels));
    return Labels[i % labelCount] + Extensions[(i / labelCount) % 4];
}

// Main is cleared first, so each call leaves a table built from exactly count names, whatever the
// previous pass left behind.
void fill(ResultTable &table, int count, bool hyphenEveryOther)
{
    table.Clear(ResultView::Main);
    for (int i = 0; i < count; ++i) {
        // Only odd i gets the "a-" prefix. An even count is therefore split evenly: for 100,000
        // names, 50,000 are hyphenated.
        const QString name = hyphenEveryOther && i % 2 ? QString(u"a-"_s + nameOf(i)) : nameOf(i);
        table.AppendRow(ResultView::Main, name);
    }
}

void BM_PinyinScreen(benchmark::State &state)
{
    ResultTable table;
    table.SetUpColumns(ResultView::Main);
    RecordingMessageBoxes boxes;
    Pingyin pingyin(table, boxes);
    QString text;
    // One name per CRLF-ended line, range(0) lines in all.
    for (int i = 0; i < state.range(0); ++i)
        text += nameOf(i) + u"\r\n";
    for (auto _ : state) {
        // Text1 is assigned again before every pass, so each pass screens the same input.
        pingyin.Text1 = text;
        pingyin.command1();
        benchmark::DoNotOptimize(table.RowCount(ResultView::Main));
    }
    // Rows left in Main after the last pass.
    state.counters["survivors"] = table.RowCount(ResultView::Main);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PinyinScreen)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

// The whole button: the hand-over text from the main view, the screen, the write-back.
void BM_PinyinButton(benchmark::State &state)
{
    FormModel controls;
    ResultTable table;
    table.SetUpColumns(ResultView::Main);
    RecordingMessageBoxes boxes;
    CompositionFilter filter(controls, table, boxes);
    for (auto _ : state) {
        // Refilling runs with timing paused, so each timed pass starts from a full table of
        // range(0) names and only the button's own work is counted.
        state.PauseTiming();
        fill(table, int(state.range(0)), false);
        state.ResumeTiming();
        filter.Command9_Click();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PinyinButton)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

void BM_QueryFilterRemovesHalf(benchmark::State &state)
{
    FormModel controls;
    // Combo3 is set to the choice that removes hyphenated names.
    controls.add(FormControl::Kind::ComboBox, u"Combo3"_s, CompositionFilter::RemoveHyphenated);
    ResultTable table;
    table.SetUpColumns(ResultView::Main);
    RecordingMessageBoxes boxes;
    CompositionFilter filter(controls, table, boxes);
    for (auto _ : state) {
        state.PauseTiming();
        fill(table, int(state.range(0)), true);
        state.ResumeTiming();
        filter.Command10_Click();
    }
    // Every other name is hyphenated, so exactly range(0) / 2 rows must be left after the last
    // pass (50,000 for a day).
    if (table.RowCount(ResultView::Main) != state.range(0) / 2)
        state.SkipWithError("the filter kept the wrong number of rows");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryFilterRemovesHalf)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

void BM_ResultFilter(benchmark::State &state)
{
    FormModel controls;
    // Text3 supplies the threshold of 500 for the comparison chosen in Combo4.
    controls.add(FormControl::Kind::ComboBox, u"Combo4"_s, u"百度收录大于"_s);
    controls.add(FormControl::Kind::TextBox, u"Text3"_s, u"500"_s);
    ResultTable table;
    table.SetUpColumns(ResultView::Main);
    fill(table, int(state.range(0)), false);
    // Measures as the parsers leave them; about half the rows pass.
    const QString counts[] = {u"1230000"_s, u"X"_s, u"12"_s, u""_s, u"45600"_s, u"0"_s};
    // Rows are numbered from 1. Each cell takes counts[(row + col) % 6]. Only "1230000" and
    // "45600" exceed 500; "X", "12", "" and "0" do not.
    for (int row = 1; row <= table.RowCount(ResultView::Main); ++row) {
        for (int col = ResultColumn::FirstMeasure; col < ResultColumn::Count; ++col)
            table.SetCell(ResultView::Main, row, col, counts[(row + col) % 6]);
    }
    ResultFilter filter(controls, table);
    for (auto _ : state) {
        filter.Command11_Click();
        benchmark::DoNotOptimize(table.RowCount(ResultView::Filtered));
    }
    // The number of rows in Filtered after the last pass.
    state.counters["copied"] = table.RowCount(ResultView::Filtered);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResultFilter)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

} // namespace
