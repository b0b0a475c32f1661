#pragma once

#include "model/resulttable.h"
#include "model/rowhistory.h"

#include <QObject>

#include <functional>

// Gathers what the history panel draws for the selected row: the dates and the drop stage from
// the row's cells, the captures per year from the archive. ready() comes at once with what is
// at hand, once more when captures that had to be fetched arrive, and again whenever a value
// of the row arrives (a run going on while the row is selected).
class RowHistorySource : public QObject
{
    Q_OBJECT

public:
    using CapturesDone = std::function<void(const RowHistory &)>;
    // Fills history.perYear (captures Known or Failed) for the domain, now or later; called with
    // captures Asking when it has to fetch.
    using CaptureFetch = std::function<void(const QString &domain, CapturesDone done)>;

    explicit RowHistorySource(ResultTable &table, QObject *parent = nullptr);

    void setCaptureFetch(CaptureFetch fetch) { m_fetch = std::move(fetch); }
    // The row of a view (1-based); a row that is not there gives an empty history.
    void ask(ResultView view, int row);

    // The history the cells of a row hold, captures not included.
    static RowHistory fromCells(const ResultViewModel &rows, int row);

Q_SIGNALS:
    void ready(const RowHistory &history);

private:
    void cellsChanged(ResultView view, const QModelIndex &top, const QModelIndex &bottom);
    void tell(const RowHistory &history);

    ResultTable &m_table;
    CaptureFetch m_fetch;
    quint64 m_asked = 0; // an answer for an older question is dropped
    ResultView m_view = ResultView::Main;
    RowId m_row = 0; // the row asked about last
    RowHistory m_last; // what ready() told last
};
