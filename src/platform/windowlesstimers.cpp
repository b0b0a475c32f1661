/*
 * Runs periodic timers on one hidden QObject that lives on the application's thread. start asks Qt
 * for a timer and records its id in the host's live set, each timer event is handed to the shared
 * callback, and kill and liveCount consult that set. Ids that Qt never gave out, or that were
 * already killed, are therefore refused by kill.
 */
#include "platform/windowlesstimers.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimerEvent>

namespace {

class TimerHost : public QObject
{
public:
    // Ids started here and not yet killed; kill and the live limit both rely on this set matching
    // the timers Qt is running.
    QSet<int> live;

protected:
    void timerEvent(QTimerEvent *event) override;
};

WindowlessTimers::Callback s_callback = nullptr;
int s_liveLimit = -1;

// Without `create`, null when no timer was ever started or the application is gone.
TimerHost *host(bool create = true)
{
    // A QPointer, so it reads null once the application object has deleted the host along with its
    // timers.
    static QPointer<TimerHost> instance;
    if (!instance && create) {
        Q_ASSERT(QCoreApplication::instance());
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        // Parented to the application so that its timers die with the event loop.
        instance = new TimerHost;
        instance->setParent(QCoreApplication::instance());
    }
    return instance;
}

void TimerHost::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // With no callback set, a firing timer is killed so that it does not keep firing unheard.
    if (s_callback)
        s_callback(quint32(id));
    else
        WindowlessTimers::kill(quint32(id));
}

} // namespace

void WindowlessTimers::setCallback(Callback callback)
{
    s_callback = callback;
}

quint32 WindowlessTimers::start(int periodMs)
{
    if (periodMs <= 0)
        return 0;
    TimerHost *h = host();
    // With a limit of 2 and two live timers, a third start returns 0 without asking Qt.
    if (s_liveLimit >= 0 && h->live.size() >= s_liveLimit)
        return 0;
    const int id = h->startTimer(periodMs, Qt::PreciseTimer);
    // Qt gives a non-positive id when it cannot start a timer; 0 is the refusal value callers see.
    if (id <= 0)
        return 0;
    h->live.insert(id);
    return quint32(id);
}

bool WindowlessTimers::kill(quint32 id)
{
    TimerHost *h = host(false);
    if (!h || !h->live.remove(int(id)))
        return false;
    h->killTimer(int(id));
    return true;
}

int WindowlessTimers::liveCount()
{
    const TimerHost *h = host(false);
    return h ? int(h->live.size()) : 0;
}

void WindowlessTimers::setLiveLimit(int limit)
{
    s_liveLimit = limit;
}
