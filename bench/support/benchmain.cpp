// Shared main of the benchmarks: a Qt application object (with widgets on the offscreen
// platform for the window's benchmarks), then Google Benchmark.
#include <benchmark/benchmark.h>

#ifdef QUORVEL_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
#ifdef QUORVEL_BENCH_WIDGETS
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    benchmark::Initialize(&argc, argv);
    BenchApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
