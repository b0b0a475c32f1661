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

QDate dateOf(const ResultViewModel &rows, int row, int column)
{
    if (rows.isFailed(row, column))
        return {};
    return QDate::fromString(rows.cellView(row, column).trimmed().toString(), Qt::ISODate);
}

} // namespace

RowHistorySource::RowHistorySource(ResultTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{ }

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
    const quint64 asked = ++m_asked;
    RowHistory history = fromCells(*m_table.model(view), row);
    if (history.domain.isEmpty() || !m_fetch) {
        Q_EMIT ready(history);
        return;
    }
    history.captures = RowHistory::Captures::Asking;
    Q_EMIT ready(history);
    m_fetch(history.domain,
            [self = QPointer(this), asked, history](const RowHistory &fetched) mutable {
                if (!self || asked != self->m_asked)
                    return;
                history.captures = fetched.captures;
                history.perYear = fetched.perYear;
                history.problem = fetched.problem;
                if (!history.perYear.isEmpty()) {
                    history.firstYear = history.perYear.firstKey();
                    history.lastYear = history.perYear.lastKey();
                }
                Q_EMIT self->ready(history);
            });
}
