/*
 * Keeps one status label current with the search progress, the query run's progress and estimated
 * time left, and the row counts of the list and filter views. Engine signals and view changes only
 * call markChanged(), which starts a single-shot timer, so bursts collapse into at most one
 * refresh() per 250 ms; refresh() re-arms the timer while a run or a search goes on. Per-measure
 * counters are zeroed in runStarted() and counted up in measured(). The run counts as finished
 * when refresh() finds the engine no longer querying.
 */
#include "statusline.h"

#include "model/formmodel.h"
#include "model/measureboxes.h"
#include "model/resultcolumns.h"
#include "model/resulttable.h"
#include "query/chaxun.h"
#include "sources/searchpanel.h"
#include "sources/searchrequest.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int RefreshMs = 250;

QString duration(qint64 ms)
{
    // Rounds to the nearest second, then picks the units: 59400 ms gives "59秒", 125 s gives
    // "2分5秒", and 3725 s gives "1小时2分", dropping the seconds.
    const qint64 seconds = (ms + 500) / 1000;
    if (seconds < 60)
        return u"%1秒"_s.arg(seconds);
    if (seconds < 3600)
        return u"%1分%2秒"_s.arg(seconds / 60).arg(seconds % 60);
    return u"%1小时%2分"_s.arg(seconds / 3600).arg(seconds / 60 % 60);
}

} // namespace

StatusLine::StatusLine(FormModel &controls, ResultTable &table, Chaxun &chaxun,
                       SearchRequest &search, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_table(table)
    , m_chaxun(chaxun)
    , m_search(search)
{
    m_refresh.setInterval(RefreshMs);
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &StatusLine::refresh);

    connect(&chaxun, &Chaxun::runStarted, this, &StatusLine::runStarted);
    connect(&chaxun, &Chaxun::measured, this,
            [this](int measure, RowId, const MeasureValue &value, bool fromCache) {
                measured(measure, value, fromCache);
            });
    for (ResultView view : {ResultView::Main, ResultView::Filtered}) {
        const ResultViewModel *rows = table.model(view);
        connect(rows, &QAbstractItemModel::rowsInserted, this, &StatusLine::markChanged);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, &StatusLine::markChanged);
        connect(rows, &QAbstractItemModel::modelReset, this, &StatusLine::markChanged);
    }
}

void StatusLine::connectControls()
{
    // Until this runs, m_label is null and refresh() leaves the label alone.
    m_label = m_controls.control(Control);
    for (const QString &counter : {u"Label3"_s, u"Label4"_s, u"Label5"_s})
        connect(m_controls.control(counter), &FormControl::textChanged, this,
                &StatusLine::markChanged);
    connect(m_controls.control(u"command1"_s), &FormControl::clicked, this,
            &StatusLine::markChanged);
    refresh();
}

void StatusLine::runStarted(bool onlyFailed)
{
    const int rows = m_table.RowCount(ResultView::Main);
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure) {
        Measure &m = m_measures[measure];
        // Each measure starts from zero; unticked measures stay out of the totals.
        m = {};
        m.inRun = measureBox(m_controls, measure)->isOn();
        if (!m.inRun)
            continue;
        // A rerun of failures counts only the rows whose cell in this measure's column failed; for
        // example, 3 failed rows out of 100 give a total of 3.
        if (!onlyFailed) {
            m.total = rows;
            continue;
        }
        const int column = ResultColumn::FirstMeasure + measure;
        for (int row = 1; row <= rows; ++row)
            m.total += m_table.isFailed(ResultView::Main, row, column) ? 1 : 0;
    }
    m_running = true;
    m_ranOnce = true;
    m_runClock.start();
    // Not at once: the engine starts its passes after this.
    markChanged();
}

void StatusLine::measured(int measure, const MeasureValue &value, bool fromCache)
{
    Measure &m = m_measures[measure];
    ++m.done;
    if (value.failed)
        ++m.failed;
    if (!fromCache) {
        const qint64 now = m_runClock.elapsed();
        // The first fetched value records its time as the start of the pace.
        if (m.fetched++ == 0)
            m.firstFetchMs = now;
        m.lastFetchMs = now;
    }
    markChanged();
}

std::optional<qint64> StatusLine::timeLeftMs() const
{
    // Answers from the cache come all at once and say nothing of the pace; it is measured from
    // the first fetched value, so a paced measure's wait before its first answer is not spread
    // over the rest.
    std::optional<qint64> longest;
    const qint64 now = m_runClock.elapsed();
    for (const Measure &m : m_measures) {
        // Finished or unticked measures are skipped. Any unfinished measure with fewer than two
        // fetched values makes the whole estimate unknown.
        if (!m.inRun || m.done >= m.total)
            continue;
        if (m.fetched < 2)
            return std::nullopt; // not known yet
        // Example: 5 values fetched between 1000 and 9000 ms give 2000 ms per value. With 10
        // values left, the measure ends at 29000 ms, which at now = 10000 leaves 19000 ms. The
        // longest wait over all measures is the answer, never below 0.
        const double perValue = double(m.lastFetchMs - m.firstFetchMs) / (m.fetched - 1);
        const qint64 end = m.lastFetchMs + qint64(perValue * (m.total - m.done));
        longest = std::max(longest.value_or(0), std::max<qint64>(0, end - now));
    }
    return longest;
}

void StatusLine::markChanged()
{
    // A refresh already pending is left alone, so it comes at most every 250 ms and is not pushed
    // back.
    if (!m_refresh.isActive())
        m_refresh.start();
}

void StatusLine::refresh()
{
    // The end of a run is found by polling the engine on each refresh, and its duration is fixed
    // at that moment.
    if (m_running && !m_chaxun.isQuerying()) {
        m_running = false;
        m_runMs = m_runClock.elapsed();
    }
    if (m_label) {
        m_label->setText(text());
        m_label->setToolTip(perMeasureText());
    }
    // While a run goes on the time left changes even when no value arrives.
    if (m_running || m_search.isSearching())
        markChanged();
}

QString StatusLine::text() const
{
    QStringList parts;
    // Empty parts are left out, so no stray separators appear.
    for (const QString &part : {searchText(), runText(), rowsText()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u"    "_s);
}

QString StatusLine::searchText() const
{
    if (!m_search.isSearching())
        return {};
    return u"搜索中：%1/%2 段，%3 个"_s.arg(m_controls.control(u"Label4"_s)->text(),
                                            m_controls.control(u"Label3"_s)->text(),
                                            m_controls.control(u"Label5"_s)->text());
}

QString StatusLine::runText() const
{
    if (!m_ranOnce)
        return {};
    qint64 total = 0, done = 0, failed = 0;
    for (const Measure &m : m_measures) {
        if (!m.inRun)
            continue;
        total += m.total;
        // done is capped per measure, so a count above a measure's total cannot inflate the sum.
        done += std::min(m.done, m.total);
        failed += m.failed;
    }
    const QString failures = failed > 0 ? u"，失败 %1"_s.arg(failed) : QString();
    if (!m_running)
        return u"完成：%1/%2%3，用时 %4"_s.arg(done).arg(total).arg(failures, duration(m_runMs));
    QString left;
    // The time left is shown only while it is known and something remains.
    if (const std::optional<qint64> ms = timeLeftMs(); ms && done < total)
        left = u"，约剩 "_s + duration(*ms);
    return u"查询中：%1/%2%3%4"_s.arg(done).arg(total).arg(failures, left);
}

QString StatusLine::perMeasureText() const
{
    QStringList lines;
    const ResultViewModel *rows = m_table.model(ResultView::Main);
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure) {
        const Measure &m = m_measures[measure];
        if (!m.inRun)
            continue;
        // One tooltip line per ticked measure, named by its column's header.
        QString line = u"%1：%2/%3"_s.arg(rows->headerText(ResultColumn::FirstMeasure + measure))
                           .arg(std::min(m.done, m.total))
                           .arg(m.total);
        if (m.failed > 0)
            line += u"，失败 %1"_s.arg(m.failed);
        lines.append(line);
    }
    return lines.join(u'\n');
}

QString StatusLine::rowsText() const
{
    const int listed = m_table.RowCount(ResultView::Main);
    const QString main = u"列表 %1 行"_s.arg(listed);
    // The filtered count is added only while the filtered view is active.
    if (!m_table.FilteredViewActive())
        return main;
    return main + u"，筛选 %1 行"_s.arg(m_table.RowCount(ResultView::Filtered));
}
