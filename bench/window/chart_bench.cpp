// The history panel drawing a name with 25 years of captures: the data set, then the whole
// panel rendered into an image (offscreen platform, real widgets and Qt Charts).
#include "window/historypanel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

RowHistory history(const QString &domain, int seed)
{
    RowHistory h;
    h.domain = domain;
    h.captures = RowHistory::Captures::Known;
    for (int year = 2000; year < 2025; ++year)
        h.perYear.insert(year, (year * seed) % 900 + 1);
    h.firstYear = 2000;
    h.lastYear = 2024;
    h.registered = QDate(1999, 4, 2);
    h.expires = QDate(2025, 4, 2);
    h.stage = QStringLiteral("赎回期");
    return h;
}

void BM_DrawTwentyFiveYears(benchmark::State &state)
{
    HistoryPanel panel;
    panel.resize(664, 220); // about its size under the table
    panel.show();
    QCoreApplication::processEvents();
    // Two names in turn, so every round draws new data.
    const RowHistory names[]
        = {history(QStringLiteral("lived.cn"), 7), history(QStringLiteral("other.cn"), 13)};
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    int turn = 0;
    for (auto _ : state) {
        panel.showHistory(names[turn++ % 2]);
        image.fill(Qt::white);
        QPainter painter(&image);
        panel.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawTwentyFiveYears)->Unit(benchmark::kMillisecond);

} // namespace
