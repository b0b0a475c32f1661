/*
 * Measures names read from a file or from standard input and prints one line for each name. The
 * names are trimmed and deduplicated. A Plan then splits the measures into those printed and those
 * that can run, based on whether the providers are usable. The names fill the main result table,
 * and the query engine runs with its measure boxes set to the runnable measures. Cells are counted
 * through the measured signal until the query ends. The table is then printed, and a printed
 * measure that cannot run gets a not-configured failure in every row.
 */
#include "measurecommand.h"

#include "clisession.h"
#include "fetch/outcome.h"
#include "measureoutput.h"
#include "model/measureboxes.h"
#include "query/measureprovider.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The measures to print, by index (those asked for; by default every measure with somewhere
// to ask), and the ones among them that can run.
struct Plan
{
    QList<int> printed;
    QList<int> runnable;
};

// With no --measure, only the usable classic measures are planned, and unusable ones drop out
// silently. Measures that are asked for are always printed. For example, if a and b are asked for
// and b has no service, printed is [a, b], runnable is [a], and a warning names b.
Plan planOf(CliSession &session, const CliOptions &options)
{
    Plan plan;
    // As the window starts: the classic columns; archive and dates only when asked for, since
    // the archive's published pace makes them slow.
    const QStringList keys = options.measures.isEmpty()
        ? MeasureKey::All.first(ResultColumn::ClassicMeasureCount)
        : options.measures;
    QStringList unusable;
    for (const QString &key : keys) {
        const int measure = int(MeasureKey::All.indexOf(key));
        if (session.providers().isUsable(measure))
            plan.runnable.append(measure);
        else
            unusable.append(key);
        if (!options.measures.isEmpty() || session.providers().isUsable(measure))
            plan.printed.append(measure);
    }
    if (!options.measures.isEmpty() && !unusable.isEmpty()) {
        CliSession::tell(
            u"quorvel-cli: no service for %1 (point it at a host with "
            "--service-host, or choose another --provider)"_s.arg(unusable.join(u", "_s)));
    }
    return plan;
}

void runQuery(MainForm &form, const QList<int> &measures)
{
    // Every measure box is set, not only the chosen ones, so no box left on from before adds a
    // measure.
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
        measureBox(form.controls(), measure)->setValue(measures.contains(measure));
    form.control(u"Check2"_s, 8)->setValue(0); // names stay as given, without "www."
    form.control(u"Command5"_s)->click();

    // Counted as the engine writes them (answers from the cache too), not by reading the table.
    const int rows = form.table().RowCount(ResultView::Main);
    // For example, 10 names with 3 measures give 30 expected cells.
    const int cells = rows * int(measures.size());
    int done = 0;
    int failed = 0;
    // The lambda captures locals by reference, so it must be disconnected before they go out of
    // scope.
    const QMetaObject::Connection counting = QObject::connect(
        &form.chaxun(), &Chaxun::measured, [&](int, RowId, const MeasureValue &value, bool) {
            ++done;
            failed += value.failed ? 1 : 0;
        });
    CliSession::waitUntil(
        [&] { return !form.chaxun().isQuerying(); },
        [&] { return u"measured %1/%2 cells, %3 failed"_s.arg(done).arg(cells).arg(failed); });
    QObject::disconnect(counting);
    CliSession::tell(
        u"measured %1 names: %2/%3 cells, %4 failed"_s.arg(rows).arg(done).arg(cells).arg(failed));
}

void print(const ResultTable &table, const CliOptions &options, const Plan &plan, std::FILE *out)
{
    const QList<int> &measures = plan.printed;
    // One shared value fills each cell of a measure that cannot run.
    const MeasureValue unusable
        = MeasureValue::failure(Failure{FailureCause::NotConfigured, 0, {}}.text());
    QStringList keys;
    for (int measure : measures)
        keys.append(MeasureKey::All[measure]);
    const bool csv = options.format == CliOptions::Format::Csv;
    if (csv)
        std::fputs(MeasureOutput::csvHeader(keys).toUtf8().constData(), out);
    const int rows = table.RowCount(ResultView::Main);
    for (int row = 1; row <= rows; ++row) {
        const QString domain = table.Cell(ResultView::Main, row, ResultColumn::Domain);
        QList<MeasureValue> values;
        for (int measure : measures) {
            // Measure columns start at FirstMeasure, so measure i sits in column FirstMeasure + i.
            values.append(plan.runnable.contains(measure) ? table.value(
                              ResultView::Main, row, ResultColumn::FirstMeasure + measure)
                                                          : unusable);
        }
        const QString line = csv ? MeasureOutput::csvLine(domain, values)
                                 : MeasureOutput::jsonLine(domain, keys, values);
        std::fputs(line.toUtf8().constData(), out);
    }
    std::fflush(out);
}

} // namespace

// The lines "a", "", " a ", "b c" give [a] with 2 skipped. The blank line is not counted, " a " is
// trimmed into a repeat, and "b c" holds a space.
QStringList namesOfLines(QIODevice &input, int *skipped)
{
    // The expression is built once and shared by every call.
    static const QRegularExpression space(u"\\s"_s);
    QStringList names;
    QSet<QString> seen;
    *skipped = 0;
    while (!input.atEnd()) {
        const QString line = QString::fromUtf8(input.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        if (line.contains(space) || seen.contains(line)) {
            ++*skipped;
            continue;
        }
        seen.insert(line);
        names.append(line);
    }
    return names;
}

int runMeasureCommand(CliSession &session, const CliOptions &options, std::FILE *out)
{
    QFile input;
    // With no --file, standard input is read. Otherwise the comma expression sets the file name
    // and then opens the file.
    const bool opened = options.file.isEmpty()
        ? input.open(stdin, QIODevice::ReadOnly)
        : (input.setFileName(options.file), input.open(QIODevice::ReadOnly));
    if (!opened) {
        CliSession::tell(
            u"quorvel-cli: cannot read %1: %2"_s.arg(options.file, input.errorString()));
        return 1;
    }
    int skipped = 0;
    const QStringList names = namesOfLines(input, &skipped);
    if (skipped > 0)
        CliSession::tell(u"skipped %1 lines that are no name or repeat one"_s.arg(skipped));
    if (names.isEmpty()) {
        CliSession::tell(u"quorvel-cli: no name to measure"_s);
        return 1;
    }

    // The plan is made only after names were found, so a run with no names prints no service
    // warning.
    const Plan plan = planOf(session, options);
    if (plan.runnable.isEmpty()) {
        CliSession::tell(u"quorvel-cli: no measure can run"_s);
        return 1;
    }

    MainForm &form = session.form();
    ResultTable &table = form.table();
    // Columns are set up and the main view shown before any row goes in. Each name becomes one
    // row, in input order.
    table.SetUpColumns(ResultView::Main);
    table.ShowMainView();
    for (const QString &name : names)
        table.AppendRow(ResultView::Main, name);
    runQuery(form, plan.runnable);
    // The status is 0 even when cells failed, because failures appear in the printed data.
    print(table, options, plan, out);
    return 0;
}
