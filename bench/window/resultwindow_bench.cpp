// The main window with a whole day of deletions in its list: appending while the view is on
// screen, and painting as the user scrolls (offscreen platform, real widgets).
#include "platform/recorders.h"
#include "window/form1.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int DayOfDrops = 100'000;

struct OpenWindow
{
    OpenWindow()
    {
        window.open(folder.path());
        QCoreApplication::processEvents();
        view = window.findChild<QTableView *>(QStringLiteral("ListView1"));
    }
    ~OpenWindow()
    {
        boxes.setNextAnswer(MessageBoxes::Answer::Ok);
        window.close();
    }
    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            form.table().AppendRow(ResultView::Main, QStringLiteral("name%1.com.cn").arg(i));
    }

    QTemporaryDir folder;
    RecordingMessageBoxes boxes;
    MainForm form{boxes};
    Form1 window{form};
    QTableView *view = nullptr;
};

void BM_AppendWhileShown(benchmark::State &state)
{
    for (auto _ : state) {
        OpenWindow open;
        open.fill(int(state.range(0)));
        QCoreApplication::processEvents(); // the view catches up
        open.view->viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendWhileShown)->Arg(DayOfDrops)->Unit(benchmark::kMillisecond);

// One page of scrolling, painted at once: a stall would show as a long step.
void BM_ScrollPageAndPaint(benchmark::State &state)
{
    OpenWindow open;
    open.fill(DayOfDrops);
    QCoreApplication::processEvents();
    QScrollBar *bar = open.view->verticalScrollBar();
    const int stride = int(state.range(0));
    for (auto _ : state) {
        const int next = bar->value() + stride;
        bar->setValue(next > bar->maximum() ? 0 : next);
        open.view->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollPageAndPaint)->Arg(20)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
