// Sorting a whole day of deletions by a numeric column in the open window (offscreen platform,
// real widgets): the new order is worked out, the view lays it out and paints it.
#include "platform/recorders.h"
#include "window/form1.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int DayOfDrops = 100'000;

// The members are built in declaration order: folder, boxes, the form using boxes, then the window
// on the form. They are destroyed in reverse.
struct SortedWindow
{
    SortedWindow()
    {
        window.open(folder.path());
        QCoreApplication::processEvents();
        view = window.findChild<QTableView *>(QStringLiteral("ListView1"));
        ResultTable &table = form.table();
        // A fixed seed gives every run the same cells.
        QRandomGenerator random(15);
        for (int i = 0; i < DayOfDrops; ++i) {
            table.AppendRow(ResultView::Main, QStringLiteral("name%1.com.cn").arg(i));
            // Counts as the services print them, with the cells that have none among them.
            const quint32 pick = random.bounded(20);
            // pick is in 0..19. 0 gives "X", 1 an empty cell, 2 a 万 count, and 3 a failure value
            // in place of the text. The other 16 of 20 give a plain number below 5,000,000. Row
            // i+1 is the row just appended.
            const QString count = pick == 0 ? QStringLiteral("X")
                : pick == 1                 ? QString()
                : pick == 2                 ? QStringLiteral("%1万").arg(random.bounded(9999))
                                            : QString::number(random.bounded(5'000'000));
            if (pick == 3)
                table.setValue(ResultView::Main, i + 1, ResultColumn::BaiduIndex,
                               MeasureValue::failure(QStringLiteral("超时")));
            else
                table.SetCell(ResultView::Main, i + 1, ResultColumn::BaiduIndex, count);
        }
        // Selects a row and lets pending events run, so the view starts laid out with a selection.
        view->selectRow(10);
        QCoreApplication::processEvents();
    }
    ~SortedWindow()
    {
        // Sets Ok as the answer for any message box that closing raises.
        boxes.setNextAnswer(MessageBoxes::Answer::Ok);
        window.close();
    }

    QTemporaryDir folder;
    RecordingMessageBoxes boxes;
    MainForm form{boxes};
    Form1 window{form};
    QTableView *view = nullptr;
};

void BM_SortByNumericColumn(benchmark::State &state)
{
    SortedWindow open;
    ResultSortModel &shown = open.form.sortedRows(ResultView::Main);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        shown.sortBy(ResultColumn::BaiduIndex, order);
        // repaint() paints at once, so the paint is inside the timed step.
        open.view->viewport()->repaint();
        // Flipping the order makes each iteration reverse the rows instead of sorting data that is
        // already sorted.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetItemsProcessed(state.iterations() * DayOfDrops);
}
BENCHMARK(BM_SortByNumericColumn)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Back to the rows' own order.
void BM_ShowOwnOrder(benchmark::State &state)
{
    SortedWindow open;
    ResultSortModel &shown = open.form.sortedRows(ResultView::Main);
    for (auto _ : state) {
        // The sort is untimed, so every timed showOwnOrder starts from a sorted view.
        state.PauseTiming();
        shown.sortBy(ResultColumn::BaiduIndex, Qt::DescendingOrder);
        state.ResumeTiming();
        shown.showOwnOrder();
        open.view->viewport()->repaint();
    }
}
BENCHMARK(BM_ShowOwnOrder)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
