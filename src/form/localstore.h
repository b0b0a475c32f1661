#pragma once

#include "store/resultstore.h"
#include "storerecorder.h"

#include <QString>

#include <functional>
#include <memory>

class MainForm;
class ProviderChoice;

// The store as the programs use it: opened at the path given (or the user's default, the
// simulator's runs in a file of their own so their figures never mix with real ones), fed by
// a recorder of the form's lists and values, and serving the query engine's cache for the
// number of days the settings say (0 turns it off).
class LocalStore
{
public:
    static QString defaultPath(bool onSimulator);

    // False when no store could be opened (problem() says why; the programs go on without
    // one). A bad file set aside is reported in problem() with true.
    bool open(const QString &path);
    QString problem() const { return m_store.problem(); }
    ResultStore &store() { return m_store; }

    // Where a write the store could not make is told (the user must know when results are not
    // being kept): each distinct failure once.
    void reportWriteFailures(std::function<void(const QString &text)> report);

    // Records what `form` lists and measures, and lets its engine take answers younger than
    // `cacheDays` days from the store; so may the archive client of `providers` (its per-year
    // captures, for the history panel).
    void attach(MainForm &form, int cacheDays, ProviderChoice *providers = nullptr);
    // The lists the store holds, newest first, and one of them put back into `form`'s main view
    // with the latest value of every measure (nothing of it is written to the store again).
    // Returns the rows loaded.
    QList<StoredDay> days();
    int loadDay(MainForm &form, const StoredDay &day);
    // "2026-12-12  pool  462 个", as the history list shows a stored list.
    static QString describe(const StoredDay &day);

    // A new cache age for `form`'s engine (the settings changed).
    void setCacheDays(MainForm &form, int cacheDays);

private:
    ResultStore m_store;
    std::unique_ptr<StoreRecorder> m_recorder;
    ProviderChoice *m_providers = nullptr;
};
