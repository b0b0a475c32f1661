#pragma once

#include "fetch/outcome.h"
#include "query/trancolist.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The popularity list kept in the user's cache folder, one file per list size with the time it
// came as its date: reused while younger than a day, downloaded otherwise (the day's list id,
// then the list), an older copy standing in when the download fails.
class TrancoCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultListSize = 1'000'000;
    static constexpr int IdTimeoutMs = 30000;
    // A list of 22 MB over a slow line; the limit is for a stalled transfer, not a long one.
    static constexpr int ListTimeoutMs = 120000;

    explicit TrancoCache(QObject *parent = nullptr);

    // Default: the user's cache folder (QStandardPaths::CacheLocation).
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    // How many names to ask for, 1 to 1,000,000.
    int listSize() const { return m_listSize; }
    void setListSize(int lines);
    QString filePath() const;

    // Makes list() a list younger than a day when it can, else the newest there is. `done` gets
    // the failure when there is no list at all. Callers that ask while a download is under way
    // share its end.
    void ensure(std::function<void(std::optional<Failure>)> done);

    const TrancoList &list() const { return m_list; }
    // When the list in use was downloaded; invalid while there is none.
    QDateTime listTime() const { return m_listTime; }
    // Which list is in use, or why there is none: for the status line and the log.
    QString statusText() const { return m_status; }

Q_SIGNALS:
    void statusChanged(const QString &text);

private:
    // A list read or downloaded on a worker thread, on its way to the object's thread.
    struct LoadedList
    {
        TrancoList list;
        bool loaded = false;
        QString error;
        bool saved = true;
    };

    bool isFresh(const QDateTime &time) const;
    // Reads the cached file (on a worker thread unless it is the list in memory); `then` gets
    // whether the list now holds it.
    void loadFromFile(std::function<void(bool loaded)> then);
    void inBackground(std::function<LoadedList()> work, std::function<void(LoadedList)> then);
    void fetchId();
    void fetchList(const QString &id);
    void downloadFailed(const Failure &failure);
    void setStatus(const QString &text);
    void finish(std::optional<Failure> failure);

    QString m_folder;
    int m_listSize = DefaultListSize;
    TrancoList m_list;
    QDateTime m_listTime;
    QString m_listPath; // the file the list in memory belongs to
    QString m_status;
    std::vector<std::function<void(std::optional<Failure>)>> m_waiting;
};
