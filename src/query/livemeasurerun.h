#pragma once

#include "model/measurevalue.h"
#include "model/resultviewmodel.h"

#include <QObject>
#include <QPointer>

#include <functional>

class MeasureProvider;
class ResultTable;

// One pass of a live provider down the main view: batches of names go to the provider, several
// at a time, and each value is written into the row it was asked for, wherever that row stands
// by then. The cursor is a row identity, so rows removed or added meanwhile never make it skip
// a row. Only rows `wanted` says yes to are asked (a retry's failed cells, rows not answered
// from the cache).
class LiveMeasureRun : public QObject
{
    Q_OBJECT

public:
    LiveMeasureRun(ResultTable &table, int column, MeasureProvider &provider,
                   std::function<bool(int row)> wanted, std::function<bool()> stopRequested,
                   QObject *parent = nullptr);

    void start();
    bool isRunning() const { return m_running; }
    // Rows asked for so far and rows whose value has come back.
    int asked() const { return m_asked; }
    int answered() const { return m_answered; }

Q_SIGNALS:
    void finished();
    // A value was written into a row (which may be gone by then: nothing was written).
    void measured(RowId row, const MeasureValue &value);

private:
    void dispatch();
    void failEveryRow(const QString &reason);
    void batchDone(const QList<RowId> &rows, const QList<MeasureValue> &values);
    void finishIfDone();

    ResultTable &m_table;
    int m_column;
    QPointer<MeasureProvider> m_provider;
    std::function<bool(int row)> m_wanted;
    std::function<bool()> m_stopRequested;
    RowId m_cursor = 0; // the last row handed out
    int m_batchesInFlight = 0;
    int m_asked = 0;
    int m_answered = 0;
    bool m_prepared = false;
    bool m_running = false;
};
