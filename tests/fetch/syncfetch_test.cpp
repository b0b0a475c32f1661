/*
 * Tests the blocking fetch helpers GetPageGb2312, GetPageUtf8 and FetchPageUtf8, and the charset
 * decoder BytesToText, against a LoopbackServer. The GetPage helpers return the decoded body, or
 * empty text on any failure the cases cover: an unreachable port, a malformed URL, an empty or
 * oversized body, or a timeout. FetchPageUtf8 reports failure through an Outcome instead. The
 * helpers wait while Qt events keep running, so an asynchronous HTTPPage2 fetch still delivers
 * during the wait, and the wait ends early once the application quits.
 */
#include "fetch/syncfetch.h"
#include "fetchsamples.h"
#include "loopbackserver.h"
#include "pagecatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace FetchSamples;

class SyncFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.page("/gb", GbBody);
        server.page("/utf8", "PageRank 结果");
        server.page("/404", "<html>not here</html>", 404);
        server.page("/empty", "");
        server.get("/moved", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/utf8");
        });
        server.get("/huge", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink &sink) {
                                                 // The body runs to 40 << 20 = 41,943,040 bytes,
                                                 // which the fetch with limit 10 must turn down as
                                                 // empty text.
                                                 if (offset >= (size_t(40) << 20)) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::string block(64 * 1024, 'a');
                                                 return sink.write(block.data(), block.size());
                                             });
        });
        server.get("/slow", [this](const httplib::Request &, httplib::Response &res) {
            // Holds the reply about 300 ms unless the server is stopping, which gives a concurrent
            // fetch time to complete while a synchronous fetch waits on this one.
            server.waitForStop(std::chrono::milliseconds(300));
            res.set_content("slow", "text/plain");
        });
        server.hang("/never");
        server.start();
    }

    LoopbackServer server;
};

} // namespace

TEST_F(SyncFetchTest, ReturnsTheDecodedBodyOrEmptyText)
{
    struct Case
    {
        // Takes the URL and the limit; both helpers share this signature, so the table can mix
        // them.
        QString (*fetch)(const QString &, int);
        QString url;
        QString expected;
    };
    // A 404 body is returned as the page, a redirect is followed, and an empty body gives a null
    // QString, the same as a failure.
    const Case cases[] = {
        {GetPageGb2312, server.url("/gb"), GbText},
        {GetPageUtf8, server.url("/gb"), QString::fromUtf8(GbBody)}, // garbled, not an error
        {GetPageUtf8, server.url("/utf8"), u"PageRank 结果"_s},
        {GetPageUtf8, server.url("/404"), u"<html>not here</html>"_s},
        {GetPageUtf8, server.url("/moved"), u"PageRank 结果"_s},
        {GetPageUtf8, server.url("/empty"), QString()},
        {GetPageUtf8, server.url("/huge"), QString()},
        {GetPageGb2312, u"http://127.0.0.1:%1/"_s.arg(closedPort()), QString()},
        {GetPageUtf8, u"not a url"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(c.fetch(c.url, 10), c.expected);
    }
}

TEST_F(SyncFetchTest, GivesUpAtItsLimit)
{
    QElapsedTimer clock;
    clock.start();
    // With limit 1, giving up must take at least 1000 ms and less than 2000 ms.
    EXPECT_EQ(GetPageUtf8(server.url("/never"), 1), QString());
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 2000);
}

// After the application quits, its event loops return at once: a wait that went on until its
// limit spun a core for all of it (closing the window while a service hangs).
TEST_F(SyncFetchTest, AWaitEndsAtOnceWhenTheApplicationQuits)
{
    // Queues an application exit 100 ms into the fetch, whose limit of 5 would otherwise hold it
    // for far longer.
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    QElapsedTimer clock;
    clock.start();
    const Outcome<QString> page = FetchPageUtf8(server.url("/never"), 5);
    const qint64 elapsed = clock.elapsed();
    // The thread's loops run again only after the application's own loop has run.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    // A wait cut short by the exit counts as a failure rather than an empty page.
    EXPECT_TRUE(page.isFailure());
    EXPECT_LT(elapsed, 1000);
}

TEST_F(SyncFetchTest, AsynchronousFetchDeliversWhileSynchronousFetchWaits)
{
    PageCatcher catcher;
    bool waiting = false;
    bool deliveredDuringWait = false;
    QObject::connect(catcher.page.get(), &HTTPPage2::HttpEvent, catcher.page.get(),
                     [&](QString &) { deliveredDuringWait = waiting; });
    catcher.start(server.url("/utf8"));
    waiting = true;
    // /slow holds its reply about 300 ms, long enough for /utf8 to arrive and be delivered inside
    // this wait.
    EXPECT_EQ(GetPageUtf8(server.url("/slow")), u"slow"_s);
    waiting = false;
    EXPECT_EQ(catcher.texts, QStringList{u"PageRank 结果"_s});
    EXPECT_TRUE(deliveredDuringWait);
}

TEST(BytesToText, MatchesCharsetNamesWithoutCaseAndGivesEmptyTextWhenUnknown)
{
    const QByteArray gb = QByteArray::fromStdString(GbBody);
    EXPECT_EQ(BytesToText(gb, u"gb2312"_s), GbText);
    EXPECT_EQ(BytesToText(gb, u"Gb2312"_s), GbText);
    EXPECT_EQ(BytesToText("\xe9\x46", u"GBK"_s), u"镕"_s);
    EXPECT_EQ(BytesToText("\xc3\xa9t\xc3\xa9", u"UTF-8"_s), u"été"_s);
    // An unknown charset gives empty text, not a best-effort decode.
    EXPECT_EQ(BytesToText(gb, u"no-such-charset"_s), QString());
}
