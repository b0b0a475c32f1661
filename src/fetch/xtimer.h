#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class XTimer;

namespace XTimerSupport {
quint32 StartTimer(XTimer &timer, qint32 periodMs);
void StopTimer(XTimer &timer);
void TimerCallback(quint32 id);
quint32 TimerIdOf(const XTimer &timer);
} // namespace XTimerSupport

// A periodic timer that needs no window. Created only through create(): the timer table keeps
// a shared reference while the timer is live, so an enabled XTimer goes on ticking after its
// client dropped it, until it is disabled or its Tick fails.
class XTimer : public std::enable_shared_from_this<XTimer>
{
    struct Passkey
    {
    };

public:
    using TickHandler = std::function<void()>;

    static std::shared_ptr<XTimer> create();
    explicit XTimer(Passkey) { }
    ~XTimer();
    XTimer(const XTimer &) = delete;
    XTimer &operator=(const XTimer &) = delete;

    qint32 Interval() const { return m_interval; }
    // Throws RuntimeError 0x80047925 when a timer had to be started and none was available.
    void setInterval(qint32 interval);

    bool Enabled() const { return m_enabled; }
    // Throws RuntimeError 0x80047925 when a timer had to be started and none was available;
    // the flag stays set and the object never ticks.
    void setEnabled(bool enabled);

    // The handler of the Tick event. An exception that leaves it stops the timer for good.
    void onTick(TickHandler handler) { m_tick = std::move(handler); }

    void RaiseTick();

private:
    friend quint32 XTimerSupport::StartTimer(XTimer &, qint32);
    friend void XTimerSupport::StopTimer(XTimer &);
    friend void XTimerSupport::TimerCallback(quint32);
    friend quint32 XTimerSupport::TimerIdOf(const XTimer &);

    qint32 m_interval = 0;
    bool m_enabled = false;
    quint32 m_timerId = 0;
    TickHandler m_tick;
};
