/*
 * Runs one live provider's pass down the main view. start() checks and prepares the provider, then
 * dispatch() hands out batches of wanted rows, walking by row identity from the last row handed
 * out. Each batch's values come back to batchDone(), which writes them by row identity and queues
 * the next dispatch. The run ends with finished when no batch is in flight and dispatch finds
 * nothing more to ask, or the stop flag holds.
 */
#include "livemeasurerun.h"

#include "measureprovider.h"

#include "model/resulttable.h"

using namespace Qt::StringLiterals;

LiveMeasureRun::LiveMeasureRun(ResultTable &table, int column, MeasureProvider &provider,
                               std::function<bool(int row)> wanted,
                               std::function<bool()> stopRequested, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_column(column)
    , m_provider(&provider)
    , m_wanted(std::move(wanted))
    , m_stopRequested(std::move(stopRequested))
{ }

void LiveMeasureRun::start()
{
    m_running = true;
    // A provider missing what it needs fails the wanted rows at once, with its own why() text, or
    // the generic not-configured text when that is empty.
    if (!m_provider->isConfigured()) {
        failEveryRow(m_provider->why().isEmpty()
                         ? Failure{FailureCause::NotConfigured, 0, {}}.text()
                         : m_provider->why());
        return;
    }
    // The guard keeps a preparation that completes after this run is destroyed from touching it.
    const QPointer<LiveMeasureRun> self(this);
    m_provider->prepare([self](std::optional<Failure> failure) {
        if (!self)
            return;
        if (failure) {
            self->failEveryRow(failure->text());
            return;
        }
        self->m_prepared = true;
        self->dispatch();
    });
}

// A provider that cannot work at all (no list, no key) fails every row it was to measure.
void LiveMeasureRun::failEveryRow(const QString &reason)
{
    const MeasureValue failed = MeasureValue::failure(reason);
    for (int row = 1; row <= m_table.RowCount(ResultView::Main); ++row) {
        if (m_wanted(row)) {
            m_table.setValue(ResultView::Main, row, m_column, failed);
            Q_EMIT measured(m_table.rowId(ResultView::Main, row), failed);
        }
    }
    m_running = false;
    Q_EMIT finished();
}

void LiveMeasureRun::dispatch()
{
    // The provider is held by QPointer, so once it is destroyed no further batch is asked and the
    // run ends.
    if (!m_provider) {
        m_running = false;
        Q_EMIT finished();
        return;
    }
    // Both limits are at least 1, so a provider reporting 0 still gets single-name batches, one at
    // a time.
    const int batchSize = std::max(1, m_provider->batchSize());
    while (m_batchesInFlight < std::max(1, m_provider->maxBatchesInFlight())
           && !m_stopRequested()) {
        QList<RowId> rows;
        QStringList domains;
        for (int row = m_table.indexAfter(ResultView::Main, m_cursor);
             row != 0 && rows.size() < batchSize;
             row = m_table.indexAfter(ResultView::Main, m_cursor)) {
            // The cursor also moves past unwanted rows, so each row is looked at once per pass,
            // and rows removed or added between batches do not shift the walk.
            m_cursor = m_table.rowId(ResultView::Main, row);
            if (!m_wanted(row))
                continue;
            rows.append(m_cursor);
            domains.append(m_table.Cell(ResultView::Main, row, ResultColumn::Domain));
        }
        // An empty batch means the view is used up; batches still in flight keep the run going
        // until they return.
        if (rows.isEmpty())
            break;
        ++m_batchesInFlight;
        m_asked += int(rows.size());
        const QPointer<LiveMeasureRun> self(this);
        m_provider->measure(domains, [self, rows](MeasureProvider::Values values) {
            if (self)
                self->batchDone(rows, values);
        });
    }
    finishIfDone();
}

void LiveMeasureRun::batchDone(const QList<RowId> &rows, const QList<MeasureValue> &values)
{
    --m_batchesInFlight;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A provider that answers short leaves no row silently blank.
        const MeasureValue value = i < values.size()
            ? values[i]
            : MeasureValue::failure(Failure{FailureCause::Unparsable, 0, {}}.text());
        // A row that is gone by now takes no value and sends no signal, yet m_answered still
        // counts it.
        if (m_table.setValueOfRow(ResultView::Main, rows[i], m_column, value))
            Q_EMIT measured(rows[i], value);
    }
    m_answered += int(rows.size());
    // From the event loop: a provider that answers at once must not nest a call per batch, and
    // the window gets to draw between batches.
    QMetaObject::invokeMethod(this, &LiveMeasureRun::dispatch, Qt::QueuedConnection);
}

void LiveMeasureRun::finishIfDone()
{
    // Stopping only keeps new batches from starting; the run ends when the last batch in flight
    // has been written.
    if (!m_running || m_batchesInFlight > 0)
        return;
    m_running = false;
    Q_EMIT finished();
}
