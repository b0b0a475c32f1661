// The list sources on a whole day: one backorder result page, and a registry file of 100,000
// lines collected, screened and appended to the table.
#include "sources/backorderrows.h"
#include "sources/deletionfile.h"
#include "sources/searchpanel.h"

#include "platform/recorders.h"
#include "form/mainform.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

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
                             u"%1.bj.cn"_s, u"8%1.cn"_s,    u"中文%1.cn"_s, u""_s};
    for (int i = 0; i < lines; ++i)
        file += shapes[i % shapes.size()].arg(i, 0, 36) + u"\r\n"_s;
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
        const QStringList kept = DeletionFile::screen(DeletionFile::collectCandidates(file), panel);
        for (const QString &name : kept)
            form.table().AppendRow(ResultView::Main, name);
        state.PauseTiming();
        state.counters["rows"] = double(form.table().RowCount(ResultView::Main));
        form.table().Clear(ResultView::Main);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeletionFileIntoTable)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
