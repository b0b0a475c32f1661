#include "fetch/xtimer.h"

#include "fetch/xtimersupport.h"
#include "platform/windowlesstimers.h"

std::shared_ptr<XTimer> XTimer::create()
{
    return std::make_shared<XTimer>(Passkey());
}

XTimer::~XTimer()
{
    // Reached with a live id only after a failed Tick, whose timer the table already killed.
    if (m_timerId != 0)
        WindowlessTimers::kill(m_timerId);
}

void XTimer::setInterval(qint32 interval)
{
    if (interval == m_interval)
        return;
    const quint32 oldId = m_timerId;
    m_interval = interval;
    if (oldId != 0) {
        XTimerSupport::StopTimer(*this);
        m_timerId = 0;
    }
    if (interval != 0 && m_enabled)
        m_timerId = XTimerSupport::StartTimer(*this, interval);
}

void XTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_interval == 0)
        return;
    if (enabled) {
        m_timerId = XTimerSupport::StartTimer(*this, m_interval);
    } else if (m_timerId != 0) {
        XTimerSupport::StopTimer(*this);
        m_timerId = 0;
    }
}

void XTimer::RaiseTick()
{
    // A copy, so that a handler that replaces itself does not destroy the running function.
    const TickHandler handler = m_tick;
    if (handler)
        handler();
}
