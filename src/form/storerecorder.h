#pragma once

#include "model/resultviewmodel.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>

class Chaxun;
class FormModel;
class ResultStore;
class ResultTable;
class SearchRequest;
struct MeasureValue;

// Writes into the store what the window lists and measures, as it happens: the names of a
// search under its list source and day (every second while it runs, the rest when it ends),
// names brought in by hand under the store's import source and today, and every value the
// query engine writes with the provider that gave it. Values taken from the store's cache are
// not written again. Paused while a stored day is put back into the table.
class StoreRecorder : public QObject
{
    Q_OBJECT

public:
    using ProviderName = std::function<QString(int measure)>;
    using Clock = std::function<QDate()>;

    StoreRecorder(ResultStore &store, ResultTable &table, Chaxun &chaxun, SearchRequest &search,
                  FormModel &controls, ProviderName providerName, Clock today,
                  QObject *parent = nullptr);
    // What a search listed and was not written yet goes in now.
    ~StoreRecorder() override;

    void setPaused(bool paused) { m_paused = paused; }

private:
    void searchStarted();
    void rowsAdded(int first, int last);
    void recordSearchRows();
    void measured(int measure, RowId row, const MeasureValue &value, bool fromCache);

    ResultStore &m_store;
    ResultTable &m_table;
    SearchRequest &m_search;
    FormModel &m_controls;
    ProviderName m_providerName;
    Clock m_today;
    QTimer m_searchTick;
    bool m_paused = false;
    // The search under way: its list, its day and the rows of it written so far.
    bool m_searchOpen = false;
    QString m_source;
    QDate m_day;
    int m_searchRowsWritten = 0;
};
