#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Lets the event loop run from inside a handler: once, or until a signal or a deadline.
// Neither spins: the nested loop sleeps until an event arrives.
class EventPump
{
public:
    static void processPendingEvents();

    // Runs a nested event loop until `sender` emits `signal` or `deadline` passes; true when
    // the signal came. The caller checks its condition first: a signal emitted before the
    // call is not seen.
    template<typename Sender, typename Signal>
    static bool waitFor(const Sender *sender, Signal signal, QDeadlineTimer deadline)
    {
        QEventLoop loop;
        bool signalled = false;
        QObject::connect(sender, signal, &loop, [&] {
            signalled = true;
            loop.quit();
        });
        QTimer timer;
        if (!deadline.isForever()) {
            timer.setSingleShot(true);
            timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                return false;
            timer.start(int(qMin<qint64>(remaining, std::numeric_limits<int>::max())));
        }
        loop.exec();
        return signalled;
    }
};
