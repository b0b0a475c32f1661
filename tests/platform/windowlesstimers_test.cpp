/*
 * Checks WindowlessTimers, a process-wide set of timers sharing one callback that receives the
 * firing timer's id. start returns a nonzero id, or 0 when the live limit is reached, and kill
 * reports whether the id was live. record counts calls per id in s_calls and sets s_offThread if
 * any call runs off the application's main thread.
 */
#include "platform/windowlesstimers.h"

#include <QCoreApplication>
#include <QMap>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QMap<quint32, int> s_calls;
bool s_offThread = false;

void record(quint32 id)
{
    // Once set, the flag stays true, so a single off-thread call fails the test.
    s_offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    ++s_calls[id];
}

} // namespace

TEST(WindowlessTimers, CallsTheSharedCallbackWithEachLiveId)
{
    WindowlessTimers::setCallback(&record);
    const quint32 a = WindowlessTimers::start(10);
    const quint32 b = WindowlessTimers::start(10);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(a, b);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return s_calls.size() == 2 && s_calls.first() >= 3 && s_calls.last() >= 3; }, 2000));
    EXPECT_TRUE(WindowlessTimers::kill(a));
    EXPECT_TRUE(WindowlessTimers::kill(b));
    // Killing an id that is already dead returns false.
    EXPECT_FALSE(WindowlessTimers::kill(a));
    EXPECT_EQ(s_calls.keys(), (QList<quint32>{qMin(a, b), qMax(a, b)}));
    EXPECT_FALSE(s_offThread);

    s_calls.clear();
    QTest::qWait(50);
    // With both timers killed, no call may arrive in the next 50 ms.
    EXPECT_TRUE(s_calls.isEmpty());
}

TEST(WindowlessTimers, RefusesAtTheLiveLimit)
{
    WindowlessTimers::setLiveLimit(1);
    const quint32 first = WindowlessTimers::start(1000);
    EXPECT_NE(first, 0u);
    // With a limit of 1, a second start returns 0 whatever its interval, 0 included.
    EXPECT_EQ(WindowlessTimers::start(1000), 0u);
    EXPECT_EQ(WindowlessTimers::start(0), 0u);
    WindowlessTimers::kill(first);
    // Killing the first timer frees its slot for a new start.
    const quint32 again = WindowlessTimers::start(1000);
    EXPECT_NE(again, 0u);
    WindowlessTimers::kill(again);
    // The limit is process-wide, so it is set back before later tests run.
    WindowlessTimers::setLiveLimit(-1);
}
