// The list sources on a whole day: one backorder result page, and a registry file of 100,000
// lines collected, screened and appended to the table. A file of a million lines screened on
// its own, with the resident memory the screen adds at its peak, beside two floors on the same
// text: `grep -c` run on the file as bytes, and a line scan for ".cn" in the decoded text.
//
//   sources_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "sources/backorderrows.h"
#include "sources/deletionfile.h"
#include "sources/searchpanel.h"

#include "form/mainform.h"
#include "platform/recorders.h"

#include "processmemory.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

namespace {

using namespace Qt::StringLiterals;

QString resultPage(int names)
{
    QString page = u"<html><body><table>共有 40000 个域名"_s;
    for (int i = 0; i < names; ++i) {
        const QString name = u"name"_s + QString::number(i);
        page += u"<tr><td style=\"font-size:14px;\"><a href=\"/order.asp?dn="_s + name
            + u"&ext=com\" target=\"_blank\">"_s + name
            + u".com</a></td><td><a href=\"http://www.baidu.com/s?wd="_s + name
            + u"\" target=\"_blank\">拼音词</a><img src=\"/img/bd.gif\"></td>"
              u"<td>2011-8-19</td><td>55元</td></tr>\n"_s;
    }
    return page + u"</table></body></html>"_s;
}

void BM_ParseBackorderRows(benchmark::State &state)
{
    const QString page = resultPage(90);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseBackorderRows(page));
}
BENCHMARK(BM_ParseBackorderRows)->Unit(benchmark::kMicrosecond);

// A registry file of the usual mix: .cn and .com.cn names, brackets, other suffixes, noise.
QString deletionFile(int lines)
{
    QString file = u"中国互联网络信息中心 删除域名列表\r\n2011-8-19\r\n"_s;
    const QStringList shapes{u"[%1.cn]"_s,  u"%1.com.cn"_s, u"%1.net.cn"_s, u"%1.cn"_s,
                             u"%1.bj.cn"_s, u"8%1.cn"_s,    u"中文%1.cn"_s, u"-"_s};
    for (int i = 0; i < lines; ++i) {
        const QString &shape = shapes[i % shapes.size()];
        // A noise line has no place for a name.
        file += (shape.contains(u"%1") ? shape.arg(i, 0, 36) : shape) + u"\r\n"_s;
    }
    return file;
}

void BM_DeletionFileIntoTable(benchmark::State &state)
{
    const QString file = deletionFile(int(state.range(0)));
    RecordingMessageBoxes boxes;
    MainForm form(boxes);
    SearchPanel panel(form.controls());
    form.control(u"Option2_4"_s)->click(); // .cn, all lengths, letters and digits
    for (auto _ : state) {
        DeletionFile::screenFile(file, panel, [&form](QStringView name) {
            form.table().AppendRow(ResultView::Main, name.toString());
        });
        state.PauseTiming();
        state.counters["rows"] = double(form.table().RowCount(ResultView::Main));
        form.table().Clear(ResultView::Main);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeletionFileIntoTable)->Arg(100'000)->Unit(benchmark::kMillisecond);

constexpr int MillionLines = 1'000'000;

// The heap a previous pass freed goes back to the system, and the peak counts from here on;
// returns the resident memory the peak is measured against.
long resetPeak()
{
    malloc_trim(0);
    resetPeakCounter();
    return statusKb("VmRSS");
}

// The million-line file as text, and as bytes on disk for grep.
struct MillionLineFile
{
    QString text = deletionFile(MillionLines);
    QTemporaryDir dir;
    QString path = dir.filePath(u"1todayDel.txt"_s);

    MillionLineFile()
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("cannot write the file");
    }
};

const MillionLineFile &millionLineFile()
{
    static const MillionLineFile file;
    return file;
}

void BM_ScreenMillionLines(benchmark::State &state)
{
    const MillionLineFile &file = millionLineFile();
    RecordingMessageBoxes boxes;
    MainForm form(boxes);
    SearchPanel panel(form.controls());
    form.control(u"Option2_4"_s)->click(); // .cn, all lengths, letters and digits
    qsizetype kept = 0, candidates = 0;
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = resetPeak();
        state.ResumeTiming();
        kept = 0;
        candidates = DeletionFile::screenFile(file.text, panel, [&kept](QStringView) { ++kept; });
        state.PauseTiming();
        peakKb = std::max(peakKb, statusKb("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["candidates"] = double(candidates); // grep's lines
    state.counters["kept"] = double(kept);
    state.counters["file_MB"] = double(file.text.size() * sizeof(QChar)) / (1024.0 * 1024.0);
    state.counters["rss_peak_growth_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_ScreenMillionLines)->Unit(benchmark::kMillisecond);

// The floor: grep counting the lines that hold a .cn or .com.cn name by the collector's own
// rule (its count is the screen's candidates), on the same file as bytes, in the C locale where
// it is fastest. It reads the file from the page cache; its start, a millisecond or so, is in
// the figure. The screen of the million lines is to stay within twice this time.
void BM_GrepFloor(benchmark::State &state)
{
    const MillionLineFile &file = millionLineFile();
    qint64 lines = 0;
    for (auto _ : state) {
        QProcess grep;
        QStringList environment = QProcess::systemEnvironment();
        environment << u"LC_ALL=C"_s;
        grep.setEnvironment(environment);
        grep.start(u"grep"_s,
                   {u"-c"_s, u"-E"_s, u"\\.com\\.cn|^[^.]*\\.cn]*(\\.|\r?$)"_s, file.path});
        if (!grep.waitForFinished(60'000))
            state.SkipWithError("grep did not run");
        lines = grep.readAllStandardOutput().trimmed().toLongLong();
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_GrepFloor)->Unit(benchmark::kMillisecond);

// The least any screen of the decoded text does: find every line end and look for ".cn".
void BM_LineScanFloor(benchmark::State &state)
{
    const QStringView text = millionLineFile().text;
    qint64 lines = 0;
    for (auto _ : state) {
        lines = 0;
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = text.indexOf(u'\n', start);
            if (end < 0)
                end = text.size();
            lines += text.sliced(start, end - start).contains(u".cn");
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LineScanFloor)->Unit(benchmark::kMillisecond);

} // namespace
