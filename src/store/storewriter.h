#pragma once

#include "storerecords.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class QSqlError;
class QSqlQuery;

// Writes what the store is given, on its own thread and connection. Callers on any thread
// queue records (a lock and an append, nothing more); the writer takes the whole queue at
// most a fifth of a second after its first record and writes it in one transaction, so a
// process that dies loses well under a second.
class StoreWriter : public QObject
{
    Q_OBJECT

public:
    // Milliseconds between the first record of a batch and its commit.
    static constexpr int BatchDelayMs = 200;
    // A queue this long is written at once, without waiting for the delay.
    static constexpr qsizetype WriteAtOnce = 20'000;
    // The source under which a name measured without being listed is listed, on the day of
    // its first value.
    static QString importSource();

    explicit StoreWriter(QString path);
    ~StoreWriter() override;

    // Any thread.
    void enqueue(ListedName name);
    void enqueue(MeasuredValue value);
    void enqueue(QList<ListedName> names);

    // The writer's thread: open and close its connection, and write everything queued now.
    bool openConnection(QString *error);
    void closeConnection();
    void drain();

Q_SIGNALS:
    // A batch of this many records was committed.
    void written(qsizetype records);
    // A batch could not be written: when the store was only busy or full it stays queued and
    // is tried again, otherwise it is dropped (the text says which).
    void writeFailed(const QString &text);

private:
    struct Statements;

    // Under the lock: whether the writer must be woken, and how.
    enum class Wake { No, Soon, Now };
    Wake wakeNeeded();
    void wake(Wake how);
    // An invalid error when all went in.
    QSqlError write(const QList<ListedName> &names, const QList<MeasuredValue> &values);
    void drainSoon();
    // What is in the file for sure; forgotten when a transaction is rolled back.
    void forgetKnown();

    const QString m_path;
    const QString m_connection;
    std::unique_ptr<Statements> m_statements;
    QSet<QString> m_knownDomains;
    QSet<QString> m_knownMeasures;
    QSet<QString> m_knownProviders;
    QTimer m_timer;
    QString m_lastError;

    QMutex m_mutex; // guards the queue and m_wakeAsked
    QList<ListedName> m_names;
    QList<MeasuredValue> m_values;
    bool m_wakeAsked = false;
    bool m_writeAsked = false;
};
