#pragma once

#include "fetch/xtimer.h"

#include <QList>

// The process-wide table of live timers and the one callback they all share.
namespace XTimerSupport {

constexpr quint32 NoTimerError = 0x80047925;

struct TimerSlot
{
    std::shared_ptr<XTimer> Timer;
    quint32 Id = 0;
    bool Busy = false;
};

// Starts a platform timer for `timer` and records it in the first free slot, growing the table
// by 5 when none is free. Throws RuntimeError NoTimerError "没有可用的计时器" when the
// platform refuses; nothing is recorded then.
quint32 StartTimer(XTimer &timer, qint32 periodMs);
// Kills the timer's platform timer and frees its slot; the slot's Busy flag is left alone.
void StopTimer(XTimer &timer);
// Raises Tick of the timer with that id, at most one at a time per timer.
void TimerCallback(quint32 id);

// Slots 1..count are TimerTable()[0..count-1]. The table only grows.
const QList<TimerSlot> &TimerTable();
qint16 SlotCount();
int LiveCount();
quint32 TimerIdOf(const XTimer &timer);

} // namespace XTimerSupport
