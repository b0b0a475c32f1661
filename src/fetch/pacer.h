#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

// Keeps one host's requests within its published limits: at most `maxInFlight` at once and
// `perWindow` starts in any `windowMs`; after a 429 (or a bot check) nothing starts until the
// pause has passed. Requests start in the order they were asked for.
class Pacer : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int maxInFlight = 4;
        int perWindow = 0; // 0: no window limit
        int windowMs = 1000;
        bool operator==(const Limits &) const = default;
    };

    // One pacer per key (a host, or a provider's name), living as long as the program.
    static Pacer &forKey(const QString &key);
    // Off: every pacer lets every request start at once (benchmarks measure the floor).
    static void setPacingEnabled(bool enabled);
    static bool pacingEnabled();
    // Limits the user chose for a provider's pacers ("rdap", "whois", "baidu", "tranco",
    // "openpagerank"): they win over the provider's own defaults. Setting them also sets the
    // pacer of that key.
    static void setChosenLimits(const QString &provider, const Limits &limits);
    static Limits chosenLimits(const QString &provider, const Limits &fallback);

    explicit Pacer(QObject *parent = nullptr);

    void setLimits(const Limits &limits);
    Limits limits() const { return m_limits; }

    // Runs `start` when a slot is free (at once when one is). The request it starts must call
    // release() exactly once when it ends. Dropped silently when `context` is gone by then.
    void acquire(QObject *context, std::function<void()> start);
    void release();
    // Nothing new starts for `ms` (Retry-After, a bot check). A longer pause wins.
    void pauseFor(int ms);
    bool isPaused() const;
    int waiting() const { return int(m_waiting.size()); }
    int inFlight() const { return m_inFlight; }

private:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> start;
    };
    void startWhatMay();
    void scheduleRetry(qint64 ms);
    qint64 msUntilWindowFrees() const;

    Limits m_limits;
    std::deque<Waiting> m_waiting;
    std::deque<qint64> m_recentStarts; // ms on m_clock, within the last window
    int m_inFlight = 0;
    QElapsedTimer m_clock;
    qint64 m_pausedUntil = 0;
    QTimer m_retry;
};
