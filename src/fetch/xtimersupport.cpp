#include "fetch/xtimersupport.h"

#include "platform/runtimeerror.h"
#include "platform/windowlesstimers.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace XTimerSupport {

namespace {

constexpr int GrowthStep = 5;

QList<TimerSlot> &table()
{
    static QList<TimerSlot> entries;
    return entries;
}

} // namespace

quint32 StartTimer(XTimer &timer, qint32 periodMs)
{
    WindowlessTimers::setCallback(&TimerCallback);
    const quint32 id = WindowlessTimers::start(periodMs);
    if (id == 0)
        throw RuntimeError(NoTimerError, u"没有可用的计时器"_s);

    QList<TimerSlot> &entries = table();
    qsizetype index = 0;
    while (index < entries.size() && entries[index].Id != 0)
        ++index;
    if (index == entries.size()) {
        // The count is a 16-bit number in the table's design.
        if (entries.size() + GrowthStep > std::numeric_limits<qint16>::max()) {
            WindowlessTimers::kill(id);
            throw RuntimeError(RuntimeError::Overflow, u"溢出"_s);
        }
        entries.resize(entries.size() + GrowthStep);
    }
    TimerSlot &slot = entries[index];
    slot.Timer = timer.shared_from_this();
    slot.Id = id;
    slot.Busy = false;
    return id;
}

void StopTimer(XTimer &timer)
{
    const quint32 id = timer.m_timerId;
    if (id == 0)
        return;
    QList<TimerSlot> &entries = table();
    for (TimerSlot &slot : entries) {
        if (slot.Id == id) {
            WindowlessTimers::kill(id);
            slot.Id = 0;
            // Released last: this may be the final reference to `timer`.
            std::shared_ptr<XTimer> released = std::move(slot.Timer);
            return;
        }
    }
}

void TimerCallback(quint32 id)
{
    // Slots are addressed by index throughout: a handler may grow the table.
    QList<TimerSlot> &entries = table();
    qsizetype index = 0;
    while (index < entries.size() && entries[index].Id != id)
        ++index;
    if (index == entries.size()) {
        WindowlessTimers::kill(id);
        return;
    }
    if (entries[index].Busy)
        return;

    entries[index].Busy = true;
    // Held for the call: the handler may stop the timer and drop the table's reference.
    const std::shared_ptr<XTimer> timer = entries[index].Timer;
    bool failed = false;
    try {
        timer->RaiseTick();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        WindowlessTimers::kill(id);
        // Unless the handler already freed the slot and another timer took it.
        if (table()[index].Id == id) {
            table()[index].Id = 0;
            table()[index].Timer.reset();
        }
    }
    table()[index].Busy = false;
}

const QList<TimerSlot> &TimerTable()
{
    return table();
}

qint16 SlotCount()
{
    return qint16(table().size());
}

int LiveCount()
{
    int live = 0;
    for (const TimerSlot &slot : table())
        live += slot.Id != 0;
    return live;
}

quint32 TimerIdOf(const XTimer &timer)
{
    return timer.m_timerId;
}

} // namespace XTimerSupport
