/*
 * Feeds the result store from three signal sources. The search button opens a search session that
 * writes the main view's domain rows under the chosen source and day: once at start, then on every
 * tick of a one-second timer until the search says it has stopped. Rows inserted outside a search
 * go in under the import source and today. Each value the engine measures, unless it came from the
 * cache, is written with its provider's name. Pausing drops hand-added rows and values, but the
 * search session keeps writing.
 */
#include "storerecorder.h"

#include "model/formmodel.h"
#include "model/resultcolumns.h"
#include "model/resulttable.h"
#include "query/chaxun.h"
#include "query/measureprovider.h"
#include "sources/datelists.h"
#include "sources/searchrequest.h"
#include "store/resultstore.h"

using namespace Qt::StringLiterals;

StoreRecorder::StoreRecorder(ResultStore &store, ResultTable &table, Chaxun &chaxun,
                             SearchRequest &search, FormModel &controls, ProviderName providerName,
                             Clock today, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_table(table)
    , m_search(search)
    , m_controls(controls)
    , m_providerName(std::move(providerName))
    , m_today(std::move(today))
{
    m_searchTick.setInterval(1000);
    // Each tick writes only the rows added since the last one, and the tick stops itself once the
    // search is over.
    connect(&m_searchTick, &QTimer::timeout, this, &StoreRecorder::recordSearchRows);
    connect(controls.control(u"command1"_s), &FormControl::clicked, this,
            &StoreRecorder::searchStarted);
    // The model numbers rows from 0 and the table's Cell from 1, hence the +1.
    connect(table.model(ResultView::Main), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAdded(first + 1, last + 1); });
    connect(&chaxun, &Chaxun::measured, this, &StoreRecorder::measured);
}

StoreRecorder::~StoreRecorder()
{
    // Without this, rows listed since the last tick of an open search would not be written.
    if (m_searchOpen)
        recordSearchRows();
}

// Connected after the search's own handler: the search has begun and its day is in the panel.
void StoreRecorder::searchStarted()
{
    const int suffix = m_controls.chosenOption(u"Option2"_s);
    // With no option chosen in Option2 there is no source to file names under, so no session
    // opens.
    if (suffix < 0)
        return;
    m_searchOpen = true;
    m_source = m_search.providerFor(suffix).key();
    m_day = DateLists::dayOfChoice(m_controls.control(u"Combo1"_s)->text(), m_today());
    // Counting from 0 makes the first call write every row the main view holds at this point.
    m_searchRowsWritten = 0;
    recordSearchRows();
    m_searchTick.start();
}

void StoreRecorder::rowsAdded(int first, int last)
{
    // During a search the rows go in through recordSearchRows under the search's source, so they
    // are not written twice.
    if (m_paused || m_searchOpen)
        return;
    QStringList names;
    for (int row = first; row <= last; ++row)
        names.append(m_table.Cell(ResultView::Main, row, ResultColumn::Domain));
    m_store.recordListed(names, ResultStore::importSource(), m_today());
}

void StoreRecorder::recordSearchRows()
{
    const int rows = m_table.RowCount(ResultView::Main);
    // Example: with 40 rows and 25 written, rows 26 to 40 go in one call; the count then moves to
    // 40 even if the day is invalid.
    if (m_day.isValid() && rows > m_searchRowsWritten) {
        QStringList names;
        for (int row = m_searchRowsWritten + 1; row <= rows; ++row)
            names.append(m_table.Cell(ResultView::Main, row, ResultColumn::Domain));
        m_store.recordListed(names, m_source, m_day);
    }
    m_searchRowsWritten = rows;
    // The search is checked after writing, so rows from its last stretch go in before the session
    // closes.
    if (!m_search.isSearching()) {
        m_searchOpen = false;
        m_searchTick.stop();
    }
}

void StoreRecorder::measured(int measure, RowId row, const MeasureValue &value, bool fromCache)
{
    if (m_paused || fromCache)
        return;
    // A RowId no longer in the main view gives 0, and its value is dropped.
    const int index = m_table.rowIndexOf(ResultView::Main, row);
    if (index == 0)
        return;
    m_store.recordValue(m_table.Cell(ResultView::Main, index, ResultColumn::Domain),
                        MeasureKey::All[measure], m_providerName(measure), value);
}
