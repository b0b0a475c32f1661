#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Lets the event loop run from inside a handler: once, or until a signal or a deadline.
// Neither spins: the nested loop sleeps until an event arrives, and ends when the application
// quits.
class EventPump
{
public:
    static void processPendingEvents();

    enum class WaitEnd { Signalled, DeadlinePassed, Quitting };

    // Runs a nested event loop until `sender` emits `signal`, `deadline` passes or the
    // application quits. The caller checks its condition first: a signal emitted before the
    // call is not seen.
    //
    // Once the application quits, every event loop of the thread returns at once without
    // running: a caller that waited again until its deadline would spin a core. Quitting is
    // seen as a loop ended by neither the signal nor the deadline, and callers stop waiting.
    template<typename Sender, typename Signal>
    static WaitEnd waitUntil(const Sender *sender, Signal signal, QDeadlineTimer deadline)
    {
        if (QCoreApplication::closingDown())
            return WaitEnd::Quitting;
        QEventLoop loop;
        bool signalled = false;
        bool passed = false;
        QObject::connect(sender, signal, &loop, [&] {
            signalled = true;
            loop.quit();
        });
        QTimer timer;
        if (!deadline.isForever()) {
            timer.setSingleShot(true);
            timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
                passed = true;
                loop.quit();
            });
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                return WaitEnd::DeadlinePassed;
            timer.start(int(qMin<qint64>(remaining, std::numeric_limits<int>::max())));
        }
        loop.exec();
        if (signalled)
            return WaitEnd::Signalled;
        return passed ? WaitEnd::DeadlinePassed : WaitEnd::Quitting;
    }

    // True when the signal came.
    template<typename Sender, typename Signal>
    static bool waitFor(const Sender *sender, Signal signal, QDeadlineTimer deadline)
    {
        return waitUntil(sender, signal, deadline) == WaitEnd::Signalled;
    }
};
