#pragma once

#include "storerecords.h"

#include "model/resulttable.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>

class StoreWriter;

// The local store of every listed name and measured value, for the history and the cache.
//
// Writes (recordListed, recordValue) only queue: a worker thread with its own connection
// writes them in batches, each in one transaction, at most a fifth of a second after they
// came, so the caller's event loop is never held and a killed process loses under a second.
// Reads run on the caller's thread on a connection of their own and first wait for what is
// queued (flush), so they see every write made before them. Use one store from one thread.
//
// A file that is not a database, is damaged or unreadable, or was written by a newer program
// is never emptied: it is renamed to "<path>.corrupt-<time>", problem() says so, and a new
// store begins at the path.
class ResultStore : public QObject
{
    Q_OBJECT

public:
    explicit ResultStore(QObject *parent = nullptr);
    // Writes what is queued and closes.
    ~ResultStore() override;

    // The user's data folder + "/quorvel.sqlite".
    static QString defaultPath();
    // Names the user brought in by hand are listed under this source on the day they came;
    // so is a name measured without any list.
    static QString importSource();

    // Opens (creating the file and its folder when needed) and brings an older file up to
    // date. False when no store could be opened; problem() then says why. True with a
    // problem() when a bad file was set aside and a new store began.
    bool open(const QString &path = defaultPath());
    void close();
    bool isOpen() const { return m_writer != nullptr; }
    QString path() const { return m_path; }
    // What the last open() had to report to the user, in the user's words; empty when all
    // went well.
    QString problem() const { return m_problem; }

    // Queued writes; no-ops while closed. `at` defaults to now.
    void recordListed(const QString &domain, const QString &source, const QString &suffix,
                      QDate day);
    // Many names of one list at once, each suffix taken from its name.
    void recordListed(const QStringList &domains, const QString &source, QDate day);
    void recordValue(const QString &domain, const QString &measure, const QString &provider,
                     const MeasureValue &value, const QDateTime &at = {});
    // Blocks until everything queued so far is committed.
    void flush();

    // The lists the store holds, newest day first.
    QList<StoredDay> days();
    // The names of a list in the list's order, each with the latest value of every measure
    // (answer or failure, whoever gave it).
    QList<StoredRow> rowsOf(QDate day, const QString &source);
    // Puts a stored list back into a view of the table: columns set up anew, one row per name,
    // each measure whose key stands in `measureKeys` in column FirstMeasure + its index there.
    // Returns the number of rows.
    int loadDay(ResultTable &table, ResultView view, QDate day, const QString &source,
                const QStringList &measureKeys);

    // The freshest answer — never a failure — of the measure by the provider, if it came
    // within the last `maxAgeDays` days (0 turns the cache off).
    std::optional<CachedAnswer> cachedAnswer(const QString &domain, const QString &measure,
                                             const QString &provider, int maxAgeDays);
    // The same for many names in one question: only names that have such an answer are keys.
    QHash<QString, CachedAnswer> cachedAnswers(const QStringList &domains, const QString &measure,
                                               const QString &provider, int maxAgeDays);

Q_SIGNALS:
    // A batch of this many records (names and values) was committed.
    void written(qsizetype records);
    // A write failed (busy, disk full …); the values stay queued and are tried again.
    void writeFailed(const QString &text);

private:
    bool openFile(QString *error, bool *badFile);
    // The measure keys or providers by number.
    QHash<qint64, QString> namesOf(const QString &table);
    qint64 cutoffMs(int maxAgeDays) const;

    QString m_path;
    QString m_problem;
    QString m_reader; // the caller's connection
    QThread m_thread;
    std::unique_ptr<StoreWriter> m_writer;
};
