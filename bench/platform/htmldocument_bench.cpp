// What one hostile page costs the parser: pages nested thousands of levels deep in the shapes
// that make an HTML tree builder walk its stack of open elements for every tag, beside a page
// of the same size and an ordinary shape.
//
//   htmldocument_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "platform/htmldocument.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

enum Shape { NestedDivs, NestedFormatting, ReopenedFormatting, ManyAttributes, FlatRows };

QString hostilePage(Shape shape, int levels)
{
    QString html = u"<html><body>"_s;
    html.reserve(levels * 24);
    switch (shape) {
    case NestedDivs:
        for (int i = 0; i < levels; ++i)
            html += u"<div>"_s;
        break;
    case NestedFormatting:
        // Formatting elements with distinct attributes are each kept as active.
        for (int i = 0; i < levels; ++i)
            html += u"<b id="_s + QString::number(i) + u'>';
        html += u"x"_s;
        break;
    case ReopenedFormatting:
        // Every closed paragraph makes the parser reopen each formatting element.
        for (int i = 0; i < 200; ++i)
            html += u"<i id="_s + QString::number(i) + u'>';
        for (int i = 0; i < levels / 2; ++i)
            html += u"<p>x</p>"_s;
        break;
    case ManyAttributes:
        // A parser checks each attribute against the tag's earlier ones; the shortest distinct
        // names put the most attributes in the bytes.
        html += u"<div"_s;
        for (int i = 0; i < levels; ++i)
            html += u' ' + QString::number(i, 36);
        html += u">"_s;
        break;
    case FlatRows:
        html += u"<table>"_s;
        for (int i = 0; i < levels / 4; ++i)
            html += u"<tr><td class=deltd1>2012-05-01</td></tr>"_s;
        html += u"</table>"_s;
        break;
    }
    return html;
}

void parse(benchmark::State &state, Shape shape)
{
    const QString html = hostilePage(shape, int(state.range(0)));
    const QUrl url(u"http://127.0.0.1/DomainDel/"_s);
    for (auto _ : state) {
        const HtmlDocument document = HtmlDocument::parse(html, url, u"UTF-8"_s);
        benchmark::DoNotOptimize(document.elementCount());
    }
    state.counters["KB"] = double(html.toUtf8().size()) / 1024;
}

} // namespace

BENCHMARK_CAPTURE(parse, nestedDivs, NestedDivs)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(parse, nestedFormatting, NestedFormatting)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(parse, reopenedFormatting, ReopenedFormatting)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(parse, manyAttributes, ManyAttributes)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(parse, flatRows, FlatRows)
    ->Arg(5000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
