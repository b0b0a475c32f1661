#pragma once

#include "model/measurevalue.h"
#include "model/resultviewmodel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <memory>

class FormModel;
class HTTPPage2;
class LiveMeasureRun;
class MeasureProvider;
class ResultStore;
class ResultTable;

// The query engine: one chain of requests per ticked measure down the main view, one request
// in flight per measure, each answer cut into the measure's column before the next row is
// fetched. Reads the measure boxes (measureBox), "全加www" Check2_8 and the stop flag Check3.
//
// A result goes into the row it was fetched for, wherever that row stands by then, and is
// dropped when the row is gone; the cursor moves on to the row after the fetched one, so rows
// removed during a run leave none of the others unasked.
//
// A measure may have a live provider instead: its pass then goes through LiveMeasureRun,
// several requests in flight within the provider's pacer. Every value, classic or live, is an
// answer or a failure; a failed fetch never becomes the measure's "X", "0" or "无".
class Chaxun : public QObject
{
    Q_OBJECT

public:
    static constexpr int MeasureCount = ResultColumn::MeasureCount;
    // The first measures have a classic chain; the others run only through a live provider.
    static constexpr int ClassicCount = ResultColumn::ClassicMeasureCount;

    Chaxun(FormModel &controls, ResultTable &table, QObject *parent = nullptr);
    ~Chaxun() override;

    // Run start: "全加www", every cursor back to row 1, then the ticked measures. Results
    // still pending from an earlier run are dropped.
    void command1();
    void StartCheckedQueries();
    // Runs the ticked measures again, only for the cells that failed, in row order.
    void retryFailed();

    // Answers the store holds from the last `maxAgeDays` days are taken from it instead of
    // fetched, at the start of a run (never failures; 0 days or no store: off). Not owned.
    void setCache(ResultStore *store, int maxAgeDays);
    // The provider's name as the store keeps it: the live provider's, or "classic".
    QString providerName(int measure) const;

    // The live provider of measure m, or nullptr for the classic chain (a measure without one
    // is not run). Not owned.
    void setProvider(int measure, MeasureProvider *provider);
    MeasureProvider *provider(int measure) const;

    void QueryBaiduIndex();
    void QueryBaiduLinks();
    void QueryPageRank();
    void QueryYahooLinks();
    void QueryAlexa();
    void QueryRegistration();
    void QueryFiling();
    void QueryRelatedWord();

    // The URL measure m asks for the domain as it stands in the Domain cell.
    static QString requestUrl(int measure, const QString &domain);

    // Measure m's cursor: the 1-based row of the main view being fetched.
    int queryRow(int measure) const { return QueryRow[measure]; }
    // True while any measure has a request in flight or a step still to take.
    bool isQuerying() const;

Q_SIGNALS:
    // A run (or a retry of failed cells) started with the ticked measures.
    void runStarted(bool onlyFailed);
    // Measure m's value was written into a row, classic or live, answer or failure; or taken
    // from the store's cache.
    void measured(int measure, RowId row, const MeasureValue &value, bool fromCache);

private:
    void startMeasure(int measure);
    void takeNextFromCache(quint64 ticket);
    void takeFromCache(int measure, const QList<RowId> &rows, const QStringList &domains);
    // Whether measure m's pass asks for the row: not taken from the cache, and failed when
    // only failed cells are asked again.
    bool wanted(int measure, int row) const;
    void writeIntoRow(int measure, RowId row, const MeasureValue &value);
    void startQuery(int measure);
    void startLiveRun(int measure);
    bool classicFailed(int measure, const QString &page);
    void writeValue(int measure, const MeasureValue &value);
    void continueQuery(int measure, quint64 ticket);
    // Sets the cursor to the row after the one last fetched; false (and the pass over) when
    // there is none.
    bool moveToNextRow(int measure);
    void skipUnstartableRow(int measure, RowId row);
    void dropQuery(int measure);
    void writeResult(int measure, const QString &text);
    std::shared_ptr<HTTPPage2> &fetcher(int measure);
    bool stopRequested() const;

    void pr1_HttpEvent(QString &PageText);
    void pr2_HttpEvent(QString &PageText);
    void pr3_HttpEvent(QString &PageText);
    void pr4_HttpEvent(QString &PageText);
    void pr5_HttpEvent(QString &PageText);
    void pr6_HttpEvent(QString &PageText);
    void pr7_HttpEvent(QString &PageText);
    void pr8_HttpEvent(QString &PageText);

    FormModel &m_controls;
    ResultTable &m_table;

    std::shared_ptr<HTTPPage2> pr1, pr2, pr3, pr4, pr5, pr6, pr7, pr8;
    std::array<int, MeasureCount> QueryRow{};
    // The row each measure's current request was made for.
    std::array<RowId, MeasureCount> m_fetchedRow{};
    // Rises whenever a measure's chain is restarted or dropped, so that a handler or deferred
    // step still on its way can tell it no longer owns the chain.
    std::array<quint64, MeasureCount> m_ticket{};
    std::array<bool, MeasureCount> m_active{};
    std::array<bool, MeasureCount> m_onlyFailed{};
    std::array<QSet<RowId>, MeasureCount> m_fromCache{};
    ResultStore *m_cache = nullptr;
    int m_cacheDays = 0;
    // Reading the cache before a run's passes start: the last row read, and a ticket that a
    // newer run or a retry raises so that the older reading stops.
    static constexpr int CacheChunk = 2000;
    bool m_caching = false;
    RowId m_cacheCursor = 0;
    QList<RowId> m_cacheRows; // the chunk being read, and the next measure to read it for
    QStringList m_cacheDomains;
    int m_cacheMeasure = MeasureCount;
    quint64 m_cacheTicket = 0;
    std::array<QPointer<MeasureProvider>, MeasureCount> m_providers{};
    std::array<LiveMeasureRun *, MeasureCount> m_liveRuns{};
};
