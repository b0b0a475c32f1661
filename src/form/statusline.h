#pragma once

#include "model/resultviewmodel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <optional>

class Chaxun;
class FormControl;
class FormModel;
class ResultTable;
class SearchRequest;
struct MeasureValue;

// The status line under the table: how far a query run has come (cells done of the total and
// failures so far, the time left; per measure in its tooltip), "完成" when it ends, the search's
// progress, and how many rows the list and the filtered view hold. Written into a label
// control at most four times a second, however fast values arrive.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    static inline const QString Control = QStringLiteral("StatusLine");

    StatusLine(FormModel &controls, ResultTable &table, Chaxun &chaxun, SearchRequest &search,
               QObject *parent = nullptr);

    // Follows the search counters and writes the label; once the controls exist.
    void connectControls();
    // The text as it stands now (also what the label shows after the next refresh).
    QString text() const;
    // Writes the label at once.
    void refresh();
    // The time left of the run going on (what "约剩" shows): until its slowest measure is done,
    // each going on at the pace of its fetched values so far. Nothing until each has a pace.
    std::optional<qint64> timeLeftMs() const;

private:
    struct Measure
    {
        bool inRun = false;
        int total = 0;
        int done = 0;
        int failed = 0;
        int fetched = 0; // values not from the cache
        qint64 firstFetchMs = 0; // on the run's clock
        qint64 lastFetchMs = 0;
    };

    void runStarted(bool onlyFailed);
    void measured(int measure, const MeasureValue &value, bool fromCache);
    void markChanged();
    QString runText() const;
    // Each measure's rows done of its total and its failures, a line each (the tooltip).
    QString perMeasureText() const;
    QString searchText() const;
    QString rowsText() const;

    FormModel &m_controls;
    ResultTable &m_table;
    Chaxun &m_chaxun;
    SearchRequest &m_search;
    FormControl *m_label = nullptr;
    QTimer m_refresh;
    std::array<Measure, ResultColumn::MeasureCount> m_measures{};
    QElapsedTimer m_runClock;
    qint64 m_runMs = 0; // the run's length once it ended
    bool m_running = false;
    bool m_ranOnce = false;
};
