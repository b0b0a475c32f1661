/*
 * Tests XTimer and the XTimerSupport bookkeeping behind it. An XTimer runs its onTick callback
 * only while it has both a nonzero interval and enabled set. Each live timer sits in a slot of
 * TimerTable, which grows five slots at a time, and carries a timer id through which TimerCallback
 * delivers its ticks. CountingTimer counts ticks and disables its timer on destruction, and the
 * fixture requires LiveCount to be zero before and after each test. The tests cover when a timer
 * starts, slot reuse and growth, throwing and event-pumping handlers, lifetime, and refusal under
 * the WindowlessTimers live limit.
 */
#include "fetch/xtimer.h"
#include "fetch/xtimersupport.h"
#include "platform/eventpump.h"
#include "platform/runtimeerror.h"
#include "platform/windowlesstimers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace XTimerSupport;

namespace {

struct CountingTimer
{
    std::shared_ptr<XTimer> timer = XTimer::create();
    int ticks = 0;

    explicit CountingTimer(qint32 interval = 10)
    {
        timer->onTick([this] { ++ticks; });
        timer->setInterval(interval);
    }
    // An enabled timer outlives its owner, so without this the timer would keep ticking into a
    // destroyed counter and break the fixture's LiveCount check.
    ~CountingTimer() { timer->setEnabled(false); }
};

class XTimerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(LiveCount(), 0); }
    void TearDown() override
    {
        WindowlessTimers::setLiveLimit(-1);
        EXPECT_EQ(LiveCount(), 0) << "a test left a live timer behind";
    }
};

} // namespace

TEST_F(XTimerTest, StartsOnlyWhenIntervalAndEnabledAreBothSet)
{
    // Interval 0 keeps the timer from starting even once enabled; it gets id 0 and no live entry.
    CountingTimer t(0);
    t.timer->setEnabled(true);
    EXPECT_EQ(LiveCount(), 0);
    EXPECT_EQ(TimerIdOf(*t.timer), 0u);

    t.timer->setInterval(10);
    EXPECT_EQ(LiveCount(), 1);
    t.timer->setEnabled(true); // same value: no second timer
    EXPECT_EQ(LiveCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.ticks >= 3; }, 2000));

    // A new interval replaces the running timer rather than adding one.
    t.timer->setInterval(20);
    EXPECT_EQ(LiveCount(), 1);
    EXPECT_NE(TimerIdOf(*t.timer), 0u);

    // Disabling frees the live entry and resets the id to 0 at once, and no tick comes afterwards.
    t.timer->setEnabled(false);
    EXPECT_EQ(LiveCount(), 0);
    EXPECT_EQ(TimerIdOf(*t.timer), 0u);
    const int ticks = t.ticks;
    QTest::qWait(60);
    EXPECT_EQ(t.ticks, ticks);
}

TEST_F(XTimerTest, ReusesTheFirstFreeSlotAndGrowsByFive)
{
    // Fill every slot there is, at least five.
    std::vector<std::unique_ptr<CountingTimer>> timers;
    // Keeps adding enabled timers until every slot is taken and at least five exist, so the slot
    // count is a known full multiple of five.
    while (timers.size() < 5 || LiveCount() < SlotCount()) {
        timers.push_back(std::make_unique<CountingTimer>(60000));
        timers.back()->timer->setEnabled(true);
    }
    const qint16 full = SlotCount();
    ASSERT_GE(full, 5);
    ASSERT_EQ(full % 5, 0);

    // Disabling the timer in slot 1 empties that slot (Id 0) while slot 0 and the later slots stay
    // occupied.
    const std::shared_ptr<XTimer> second = TimerTable()[1].Timer;
    second->setEnabled(false);
    EXPECT_EQ(TimerTable()[1].Id, 0u);
    auto newcomer = std::make_unique<CountingTimer>(60000);
    newcomer->timer->setEnabled(true);
    // The newcomer takes slot 1, the first free slot, rather than growing the table.
    EXPECT_EQ(TimerTable()[1].Timer, newcomer->timer);
    EXPECT_EQ(SlotCount(), full);

    auto overflow = std::make_unique<CountingTimer>(60000);
    overflow->timer->setEnabled(true);
    // With no free slot, the table grows by exactly five, and the new timer lands at index full,
    // the first new slot.
    EXPECT_EQ(SlotCount(), full + 5);
    EXPECT_EQ(TimerTable()[full].Timer, overflow->timer);
}

TEST_F(XTimerTest, FailingTickStopsOnlyItsOwnTimer)
{
    std::shared_ptr<XTimer> failing = XTimer::create();
    int failingTicks = 0;
    // Throws on the second tick only, so the test can count how many ticks reached the handler.
    failing->onTick([&] {
        if (++failingTicks == 2)
            throw RuntimeError(5, QStringLiteral("handler failed"));
    });
    failing->setInterval(10);
    failing->setEnabled(true);
    CountingTimer healthy;
    healthy.timer->setEnabled(true);

    EXPECT_TRUE(QTest::qWaitFor([&] { return healthy.ticks >= 10; }, 3000));
    EXPECT_EQ(failingTicks, 2);
    // Only the healthy timer is still live, so the failure removed just the failing timer's entry.
    EXPECT_EQ(LiveCount(), 1);
    // The object is not told: it still believes it runs.
    EXPECT_TRUE(failing->Enabled());
    EXPECT_NE(TimerIdOf(*failing), 0u);
}

// On its first tick the handler delivers its own next tick by hand, then waits 150 ms on a QTimer
// that never starts, which runs events until the deadline.
TEST_F(XTimerTest, HandlerThatLetsEventsRunGetsNoNestedTick)
{
    std::shared_ptr<XTimer> pumping = XTimer::create();
    CountingTimer other;
    int depth = 0;
    int maxDepth = 0;
    int ticks = 0;
    int otherTicksInside = 0;
    pumping->onTick([&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        if (ticks == 1) {
            // As if the platform delivered this timer's next period right now.
            TimerCallback(TimerIdOf(*pumping));
            const int before = other.ticks;
            QTimer never;
            EventPump::waitFor(&never, &QTimer::timeout, QDeadlineTimer(150));
            otherTicksInside = other.ticks - before;
        }
        --depth;
    });
    pumping->setInterval(10);
    pumping->setEnabled(true);
    other.timer->setEnabled(true);

    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 3000));
    pumping->setEnabled(false);
    // A depth of 1 shows that the nested tick delivered through TimerCallback was not run inside
    // the first one.
    EXPECT_EQ(maxDepth, 1);
    // The other timer, at 10 ms, would tick about 15 times in 150 ms; more than 3 shows that it
    // kept running.
    EXPECT_GT(otherTicksInside, 3) << "other timers must keep running inside the handler";
}

TEST_F(XTimerTest, EnabledTimerOutlivesItsClientUntilDisabled)
{
    std::weak_ptr<XTimer> watch;
    int ticks = 0;
    {
        std::shared_ptr<XTimer> timer = XTimer::create();
        watch = timer;
        timer->onTick([&] {
            if (++ticks == 3)
                watch.lock()->setEnabled(false);
        });
        timer->setInterval(10);
        timer->setEnabled(true);
    }
    // Something other than the test keeps the enabled timer alive after its owner's reference is
    // gone.
    ASSERT_FALSE(watch.expired());
    // Once the third tick disables the timer, it is freed and the weak reference expires; ticks
    // stays at exactly 3.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.expired(); }, 2000));
    EXPECT_EQ(ticks, 3);
}

TEST_F(XTimerTest, RefusedTimerRaisesNoTimerError)
{
    struct Case
    {
        const char *name;
        void (*arm)(XTimer &);
    };
    // Both arming orders must be refused the same way, since either call can be the one that
    // starts the timer.
    const Case cases[] = {
        {"Interval then Enabled",
         [](XTimer &t) {
             t.setInterval(10);
             t.setEnabled(true);
         }},
        {"Enabled then Interval",
         [](XTimer &t) {
             t.setEnabled(true);
             t.setInterval(10);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A limit equal to the current live count leaves no room for another timer.
        WindowlessTimers::setLiveLimit(WindowlessTimers::liveCount());
        std::shared_ptr<XTimer> timer = XTimer::create();
        int ticks = 0;
        timer->onTick([&] { ++ticks; });
        try {
            c.arm(*timer);
            ADD_FAILURE() << "no error raised";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), 0x80047925u);
            EXPECT_EQ(e.description(), QStringLiteral("没有可用的计时器"));
        }
        // After the refusal the object still reports Enabled, but it has no id and no live entry.
        EXPECT_TRUE(timer->Enabled());
        EXPECT_EQ(TimerIdOf(*timer), 0u);
        EXPECT_EQ(LiveCount(), 0);
        WindowlessTimers::setLiveLimit(-1);
        // Lifting the limit must not start the refused timer later: no tick arrives within 30 ms.
        QTest::qWait(30);
        EXPECT_EQ(ticks, 0);
    }
}
