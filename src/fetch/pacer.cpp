/*
 * Paces requests per key. acquire() queues a start callback, and startWhatMay() starts queued
 * requests in order while the in-flight count, the window of recent starts and any pause allow it.
 * release(), setLimits(), pauseFor() and the single-shot retry timer all rerun startWhatMay(), so
 * the queue drains as room appears. The pacer map, the chosen limits and the enable flag are
 * shared by the whole process.
 */
#include "fetch/pacer.h"

#include <QHash>

#include <memory>

namespace {
bool g_pacingEnabled = true;

// A function-local static, so the table is built on first use.
QHash<QString, Pacer::Limits> &chosen()
{
    static QHash<QString, Pacer::Limits> limits;
    return limits;
}
} // namespace

Pacer &Pacer::forKey(const QString &key)
{
    // Pacers are never removed, so the returned reference stays valid for the program's life. The
    // shared_ptr keeps each pacer at a fixed address even when the hash grows.
    static QHash<QString, std::shared_ptr<Pacer>> pacers;
    std::shared_ptr<Pacer> &pacer = pacers[key];
    if (!pacer)
        pacer = std::make_shared<Pacer>();
    return *pacer;
}

void Pacer::setPacingEnabled(bool enabled)
{
    g_pacingEnabled = enabled;
}

bool Pacer::pacingEnabled()
{
    return g_pacingEnabled;
}

void Pacer::setChosenLimits(const QString &provider, const Limits &limits)
{
    // The limits are stored for chosenLimits() and applied at once to the pacer of that key only.
    // Pacers keyed by a host are left as they are.
    chosen().insert(provider, limits);
    forKey(provider).setLimits(limits);
}

Pacer::Limits Pacer::chosenLimits(const QString &provider, const Limits &fallback)
{
    return chosen().value(provider, fallback);
}

Pacer::Pacer(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Pacer::startWhatMay);
}

void Pacer::setLimits(const Limits &limits)
{
    m_limits = limits;
    // Both values are kept at least 1. A maxInFlight of 0 would never let anything start, and a
    // windowMs of 0 would expire every recorded start at once.
    m_limits.maxInFlight = std::max(1, m_limits.maxInFlight);
    m_limits.windowMs = std::max(1, m_limits.windowMs);
    // Rerun so that requests already waiting can start under looser limits.
    startWhatMay();
}

void Pacer::acquire(QObject *context, std::function<void()> start)
{
    m_waiting.push_back({context, std::move(start)});
    startWhatMay();
}

void Pacer::release()
{
    // The guard keeps an extra release() from driving the count below zero.
    if (m_inFlight > 0)
        --m_inFlight;
    startWhatMay();
}

void Pacer::pauseFor(int ms)
{
    // Stores an absolute deadline on m_clock. The max keeps a longer earlier pause: pausing 60000
    // and then 5000 ms still waits 60000. A negative ms counts as 0.
    m_pausedUntil = std::max(m_pausedUntil, m_clock.elapsed() + std::max(0, ms));
    scheduleRetry(m_pausedUntil - m_clock.elapsed());
}

bool Pacer::isPaused() const
{
    // With pacing off this reports no pause, although m_pausedUntil is kept.
    return g_pacingEnabled && m_clock.elapsed() < m_pausedUntil;
}

qint64 Pacer::msUntilWindowFrees() const
{
    // Returns 0 when there is no window limit or when fewer than perWindow starts are recorded.
    // Otherwise it returns the time until the oldest start leaves the window. For example, with
    // perWindow 2, windowMs 1000, starts at 100 and 400 and now at 700, the wait is 100+1000-700 =
    // 400 ms.
    if (m_limits.perWindow <= 0 || int(m_recentStarts.size()) < m_limits.perWindow)
        return 0;
    return m_recentStarts.front() + m_limits.windowMs - m_clock.elapsed();
}

void Pacer::scheduleRetry(qint64 ms)
{
    // The wait is kept between 1 ms and 24 h, so a zero or negative wait still fires and the int
    // conversion stays in range.
    const int wait = int(std::clamp<qint64>(ms, 1, 24 * 3600 * 1000));
    // A running timer is only moved earlier, never later.
    if (!m_retry.isActive() || m_retry.remainingTime() > wait)
        m_retry.start(wait);
}

void Pacer::startWhatMay()
{
    while (!m_waiting.empty()) {
        // Entries whose context was destroyed are dropped without taking a slot.
        if (!m_waiting.front().context) {
            m_waiting.pop_front();
            continue;
        }
        // With pacing off, every waiting request starts at once and only m_inFlight is counted.
        if (g_pacingEnabled) {
            const qint64 now = m_clock.elapsed();
            // Drops the starts that have left the window before the count is compared with
            // perWindow.
            while (!m_recentStarts.empty() && m_recentStarts.front() + m_limits.windowMs <= now)
                m_recentStarts.pop_front();
            if (now < m_pausedUntil) {
                scheduleRetry(m_pausedUntil - now);
                return;
            }
            if (m_inFlight >= m_limits.maxInFlight)
                return; // release() starts the next
            if (const qint64 wait = msUntilWindowFrees(); wait > 0) {
                scheduleRetry(wait);
                return;
            }
            // Starts are recorded only under a window limit, so the deque does not grow without
            // bound.
            if (m_limits.perWindow > 0)
                m_recentStarts.push_back(now);
        }
        // The entry is moved out and popped before start() runs, since start() may re-enter this
        // pacer through acquire() or release().
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_inFlight;
        next.start();
    }
}
