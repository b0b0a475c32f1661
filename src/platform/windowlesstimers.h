#pragma once

#include <QtGlobal>

// Periodic timers that need no window: the platform chooses each timer's id, and every live
// timer calls one process-wide callback with its id, on the thread of the application object.
class WindowlessTimers
{
public:
    using Callback = void (*)(quint32 id);

    // The callback all timers share; set once by the timer service.
    static void setCallback(Callback callback);

    // Returns the new timer's id, or 0 when the platform refuses one.
    static quint32 start(int periodMs);
    // Returns false when no live timer has that id.
    static bool kill(quint32 id);

    static int liveCount();

    // Caps the number of live timers so that tests can make the platform refuse one;
    // a negative cap removes the limit.
    static void setLiveLimit(int limit);
};
