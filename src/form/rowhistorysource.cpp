/*
 * Builds the history panel's data for the selected row from its cells and, through a fetch
 * function set from outside, the archive's captures per year. ask() records the row by identity,
 * reports what the cells hold at once, and, when it fetches, reports again when the answer comes.
 * m_asked numbers each question, so a late answer for an earlier row is dropped. While a row stays
 * selected, dataChanged from its view rebuilds the history from the cells, keeps the last captures
 * and reports only on a difference, or asks again once the archive column has answered.
 */
#include "rowhistorysource.h"

#include "model/resultcolumns.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

int yearOf(const ResultViewModel &rows, int row, int column)
{
    if (rows.isFailed(row, column))
        return 0;
    bool ok = false;
    const int year = rows.cellView(row, column).trimmed().toInt(&ok);
    return ok && year > 1900 && year < 3000 ? year : 0;
}

// The captures of `from` into `history`; the years they span stand for the cells' first and last.
void takeCaptures(RowHistory &history, const RowHistory &from)
{
    history.captures = from.captures;
    history.perYear = from.perYear;
    history.problem = from.problem;
    // With no captures, the years read from the cells stay as they were.
    if (!history.perYear.isEmpty()) {
        history.firstYear = history.perYear.firstKey();
        history.lastYear = history.perYear.lastKey();
    }
}

QDate dateOf(const ResultViewModel &rows, int row, int column)
{
    if (rows.isFailed(row, column))
        return {};
    // Only the yyyy-MM-dd form parses; anything else gives an invalid QDate.
    return QDate::fromString(rows.cellView(row, column).trimmed().toString(), Qt::ISODate);
}

} // namespace

RowHistorySource::RowHistorySource(ResultTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    for (ResultView view : {ResultView::Main, ResultView::Filtered}) {
        connect(table.model(view), &QAbstractItemModel::dataChanged, this,
                [this, view](const QModelIndex &top, const QModelIndex &bottom) {
                    cellsChanged(view, top, bottom);
                });
    }
}

void RowHistorySource::tell(const RowHistory &history)
{
    m_last = history;
    Q_EMIT ready(history);
}

void RowHistorySource::cellsChanged(ResultView view, const QModelIndex &top,
                                    const QModelIndex &bottom)
{
    // Only the view and row asked about last matter; an m_row of 0 means nothing has been asked
    // yet.
    if (view != m_view || m_row == 0)
        return;
    // The row is found by identity, so sorting or inserts elsewhere do not lose it.
    const int row = m_table.rowIndexOf(view, m_row);
    if (row == 0 || row - 1 < top.row() || row - 1 > bottom.row())
        return;
    const ResultViewModel &rows = *m_table.model(view);
    // The archive column just answered: its captures are at hand now (kept by the archive
    // client, or stored), where an earlier question may have failed or not been asked.
    const bool archiveAnswered = top.column() <= ResultColumn::ArchiveCount
        && bottom.column() >= ResultColumn::ArchiveCount
        && !rows.isFailed(row, ResultColumn::ArchiveCount)
        && m_last.captures != RowHistory::Captures::Known
        && m_last.captures != RowHistory::Captures::Asking;
    // Without a fetch function there is no asking again, so this falls through to the plain
    // rebuild.
    if (archiveAnswered && m_fetch) {
        ask(view, row);
        return;
    }
    // The cells give the dates and m_last gives the captures. The comparison stops a change in an
    // unrelated column from emitting ready().
    RowHistory history = fromCells(rows, row);
    takeCaptures(history, m_last);
    if (history != m_last)
        tell(history);
}

RowHistory RowHistorySource::fromCells(const ResultViewModel &rows, int row)
{
    RowHistory history;
    if (row < 1 || row > rows.rowCountOfView())
        return history;
    history.domain = rows.cell(row, ResultColumn::Domain);
    history.firstYear = yearOf(rows, row, ResultColumn::ArchiveFirst);
    history.lastYear = yearOf(rows, row, ResultColumn::ArchiveLast);
    history.registered = dateOf(rows, row, ResultColumn::RegisteredOn);
    history.expires = dateOf(rows, row, ResultColumn::Expires);
    if (!rows.isFailed(row, ResultColumn::Registration))
        history.stage = rows.cell(row, ResultColumn::Registration).trimmed();
    return history;
}

void RowHistorySource::ask(ResultView view, int row)
{
    // Each question gets a new number, and the callback compares against it, so only the latest
    // question is answered.
    const quint64 asked = ++m_asked;
    m_view = view;
    m_row = m_table.rowId(view, row);
    RowHistory history = fromCells(*m_table.model(view), row);
    // Without a domain or a fetch function, only the cells are reported, and the captures keep
    // RowHistory's default.
    if (history.domain.isEmpty() || !m_fetch) {
        tell(history);
        return;
    }
    history.captures = RowHistory::Captures::Asking;
    tell(history);
    m_fetch(history.domain,
            [self = QPointer(this), asked, history](const RowHistory &fetched) mutable {
                if (!self || asked != self->m_asked)
                    return;
                // The row's cells as they stand now: values may have come meanwhile.
                if (const int now = self->m_table.rowIndexOf(self->m_view, self->m_row); now != 0)
                    history = fromCells(*self->m_table.model(self->m_view), now);
                takeCaptures(history, fetched);
                self->tell(history);
            });
}
