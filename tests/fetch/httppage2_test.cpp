/*
 * Drives HTTPPage2 against a LoopbackServer on localhost and checks the text its HttpEvent
 * carries: the decoded body, or one of several markers. Each test starts a fetch through
 * PageCatcher, which records every event, and then runs the Qt event loop until an event arrives.
 * SetUp requires that no XTimer is live, because each running fetch holds one. TearDown clears the
 * shared connection cache and lifts the live-timer limit before checking that every fetch stopped
 * its timer. Beyond plain pages, the tests cover refused starts, timeouts, oversized bodies,
 * replacing a fetcher inside its own event, and abandoned fetches.
 */
#include "fetch/httppage2.h"
#include "fetch/xtimersupport.h"
#include "fetchsamples.h"
#include "loopbackserver.h"
#include "pagecatcher.h"
#include "platform/httprequest.h"
#include "platform/runtimeerror.h"
#include "platform/windowlesstimers.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace FetchSamples;

class HTTPPage2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A timer left live by an earlier test would break the LiveCount comparisons made here and
        // in TearDown.
        ASSERT_EQ(XTimerSupport::LiveCount(), 0);
        server.page("/gb", GbBody);
        server.page("/gbk-only", "\xe9\x46\xe9\x46");
        // A 500-byte body behind a 404 status, used to show that the body is delivered whatever
        // the status.
        server.page("/404", std::string(500, 'x'), 404);
        server.page("/empty", "");
        // Together with /empty and /three, this brackets the shortest body accepted: per the cases
        // below, zero or two bytes give the 失败3 marker, and three bytes are delivered.
        server.page("/two", "ab");
        server.page("/three", "abc");
        // Redirects to /three, so the matching case shows that the fetcher follows redirects.
        server.get("/moved", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/three");
        });
        // /never is registered with hang and is never answered; only the fetch's time limit can
        // end it.
        server.hang("/never");
        server.start();
    }
    void TearDown() override
    {
        // Aborted requests can leave idle connections the server would wait on when stopping.
        HttpRequest::networkAccessManager()->clearConnectionCache();
        // A test may lower the live limit to force a refused start; -1 is the value the tests use
        // to lift it, so that it does not reach the next test.
        WindowlessTimers::setLiveLimit(-1);
        EXPECT_EQ(XTimerSupport::LiveCount(), 0) << "a fetch left its timer running";
    }

    // Serves the pages registered in SetUp on a loopback port; url(path) gives the full URL to
    // fetch.
    LoopbackServer server;
};

} // namespace

TEST_F(HTTPPage2Test, DeliversTheDecodedBodyOrItsMarkerOnce)
{
    struct Case
    {
        std::string path;
        QString charset;
        QString expected;
    };
    // Each row gives the path, the charset handed to SubIniData, and the first event's expected
    // text. For example, /two read as utf-8 gives the 失败3 marker rather than "ab", and a charset
    // name the code does not know gives 失败4 even though the body arrived.
    const Case cases[] = {
        {"/404", u"utf-8"_s, QString(500, u'x')}, // the status is not looked at
        {"/empty", u"utf-8"_s, u"失败3"_s},
        {"/two", u"utf-8"_s, u"失败3"_s},
        {"/three", u"utf-8"_s, u"abc"_s},
        {"/moved", u"utf-8"_s, u"abc"_s},
        {"/gb", u"gb2312"_s, GbText},
        {"/gb", u"GB2312"_s, GbText},
        {"/gb", u"utf-8"_s, QString::fromUtf8(GbBody)}, // garbled, yet a page
        {"/gbk-only", u"gb2312"_s, u"镕镕"_s},
        {"/gb", u"x-no-such-charset"_s, u"失败4"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " as " + c.charset.toStdString());
        PageCatcher catcher;
        catcher.start(server.url(c.path), c.charset);
        // wait returns as soon as the first event lands; the 30 ms pause that follows lets any
        // second event arrive, so the count check catches duplicate events.
        EXPECT_EQ(catcher.wait(), c.expected);
        QTest::qWait(30);
        EXPECT_EQ(catcher.texts.size(), 1);
    }
    // Guards the garbled rows: if GbBody decoded as UTF-8 equalled GbText, those rows could not
    // show that the charset matters.
    ASSERT_NE(QString::fromUtf8(GbBody), GbText);
}

TEST_F(HTTPPage2Test, RefusedConnectionGivesNoBodyMarker)
{
    PageCatcher catcher;
    // closedPort binds an ephemeral port and releases it on return, so the connection is expected
    // to be refused, which yields the 失败2 marker.
    catcher.start(u"http://127.0.0.1:%1/"_s.arg(closedPort()));
    EXPECT_EQ(catcher.wait(), u"失败2"_s);
}

TEST_F(HTTPPage2Test, NeverAnsweringServerFailsBetweenLimitAndLimitPlusOne)
{
    PageCatcher catcher;
    int liveAtEvent = -1;
    // This handler is connected after PageCatcher's own, and it samples LiveCount at the moment
    // the event is raised.
    QObject::connect(catcher.page.get(), &HTTPPage2::HttpEvent, catcher.page.get(),
                     [&](QString &) { liveAtEvent = XTimerSupport::LiveCount(); });
    // With limit "1", the test expects the failure marker at no less than 1000 ms and under 2100
    // ms after start.
    catcher.start(server.url("/never"), u"utf-8"_s, u"1"_s);
    EXPECT_EQ(catcher.wait(3000), u"失败"_s);
    EXPECT_GE(catcher.msecsToEvent, 1000);
    EXPECT_LT(catcher.msecsToEvent, 2000 + 100); // a few poll periods of slack
    EXPECT_EQ(liveAtEvent, 0) << "the timer must stop before the event";
}

TEST_F(HTTPPage2Test, BlankUrlRaisesEmptyTextBeforeReturning)
{
    // A null URL and a whitespace-only URL should both raise an empty-text event synchronously
    // inside start, so texts is checked without waiting, and no timer may be running.
    for (const QString &url : {QString(), u"   "_s}) {
        PageCatcher catcher;
        catcher.start(url);
        EXPECT_EQ(catcher.texts, QStringList{QString()});
        EXPECT_EQ(XTimerSupport::LiveCount(), 0);
    }
}

TEST_F(HTTPPage2Test, RefusedStartRaisesErrorAndNoEvent)
{
    struct Case
    {
        QString url;
        int liveLimit;
        quint32 number;
    };
    // The first three URLs are rejected as malformed, of a non-http scheme, or without a host. The
    // last URL is valid, but live limit 0 leaves no timer for it, and the test expects the same
    // number that the XTimer tests expect when a timer is refused.
    const Case cases[] = {
        {u"not a url"_s, -1, RuntimeError::InvalidArgument},
        {u"ftp://127.0.0.1/file"_s, -1, RuntimeError::InvalidArgument},
        {u"http://"_s, -1, RuntimeError::InvalidArgument},
        {server.url("/three"), 0, 0x80047925},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        WindowlessTimers::setLiveLimit(c.liveLimit);
        PageCatcher catcher;
        try {
            catcher.start(c.url);
            // A refused start must throw out of SubIniData rather than report failure through an
            // event.
            ADD_FAILURE() << "SubIniData returned normally";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), c.number);
        }
        // The limit is lifted inside the loop so that the next case starts without it.
        WindowlessTimers::setLiveLimit(-1);
        // The 50 ms wait lets any late queued event arrive; a refused start must raise none at
        // all.
        QTest::qWait(50);
        EXPECT_TRUE(catcher.texts.isEmpty());
    }
}

TEST_F(HTTPPage2Test, BodyThatCannotBeReadInFullGivesFail4)
{
    // Each provider streams Total = 40 × 1024 × 1024 = 41,943,040 bytes, as 640 blocks of 64 KiB,
    // against a fetch limit of "5".
    constexpr size_t Chunk = 64 * 1024;
    constexpr size_t Total = 40 * 1024 * 1024;
    struct Case
    {
        std::string path;
        size_t declared; // 0: chunked, no length announced
        const char *type; // text is compressed on the way, octet streams are not
        bool capped; // stopped by the size limit, so never sent in full
    };
    const Case cases[] = {
        {"/declared", size_t(5) << 30, "application/octet-stream", true}, // refused at the headers
        {"/chunked", 0, "application/octet-stream", true}, // given up while reading
        {"/compressed", 0, "text/plain", false}, // fails to decompress: too big for its size
    };
    // Counts capped cases whose provider reached the end of the body; it must stay 0.
    std::atomic<int> finished = 0;
    for (const Case &c : cases) {
        // c is captured by copy because the handler runs on a server thread after this loop has
        // moved on.
        server.get(c.path, [&, c](const httplib::Request &, httplib::Response &res) {
            auto provide = [&](size_t offset, httplib::DataSink &sink) {
                if (offset >= Total) {
                    // capped is a bool, so only capped cases add 1; the compressed case may finish
                    // sending without counting.
                    finished += c.capped;
                    sink.done();
                    return true;
                }
                const std::string block(Chunk, 'a');
                return sink.write(block.data(), block.size());
            };
            // A nonzero declared size announces a Content-Length through set_content_provider;
            // zero sends chunked with no length.
            if (c.declared)
                res.set_content_provider(c.declared, c.type,
                                         [=](size_t offset, size_t, httplib::DataSink &sink) {
                                             return provide(offset, sink);
                                         });
            else
                res.set_chunked_content_provider(c.type, provide);
        });
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        PageCatcher catcher;
        catcher.start(server.url(c.path), u"utf-8"_s, u"5"_s);
        // 8000 ms leaves room for the 40 MiB stream in the uncapped case.
        EXPECT_EQ(catcher.wait(8000), u"失败4"_s);
    }
    EXPECT_EQ(finished, 0) << "a body over the limit was sent in full";
}

TEST_F(HTTPPage2Test, OwnerMayReplaceItsFetcherInsideHttpEvent)
{
    // Imitates a worker: its event handler starts a new fetch, which replaces pr1 and drops the
    // only strong reference to the fetcher whose event is being delivered.
    struct Owner
    {
        std::shared_ptr<HTTPPage2> pr1;
        QStringList texts;
        std::weak_ptr<HTTPPage2> first;
        QString nextUrl;

        void start(const QString &url)
        {
            pr1 = HTTPPage2::create();
            QObject::connect(pr1.get(), &HTTPPage2::HttpEvent, pr1.get(),
                             [this](QString &text) { pr1_HttpEvent(text); });
            pr1->SubIniData(url, u"gb2312"_s, u"10"_s);
        }
        void pr1_HttpEvent(QString &text)
        {
            texts.append(text);
            if (texts.size() == 1) {
                // Running pending events inside the handler lets other work interleave while the
                // event is still being delivered.
                QCoreApplication::processEvents();
                start(nextUrl); // drops the fetcher whose event this is
            }
        }
    } owner;
    owner.nextUrl = server.url("/gb");
    owner.start(server.url("/three"));
    // Taken after start as a weak reference, so the check at the end shows whether the replaced
    // fetcher was freed.
    owner.first = owner.pr1;

    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.texts.size() >= 2; }, 5000));
    QTest::qWait(50);
    // The first text comes from /three; the second comes from /gb, fetched by the replacement with
    // gb2312.
    EXPECT_EQ(owner.texts, (QStringList{u"abc"_s, GbText}));
    // The fetcher dropped inside its own event must be destroyed, not kept alive by the delivery.
    EXPECT_TRUE(owner.first.expired());
}

TEST_F(HTTPPage2Test, AbandonedFetchStopsAtOnceAndStaysSilent)
{
    // Covers both ways of abandoning a fetch: calling StopByHand, and destroying the owner
    // together with its shared_ptr.
    for (bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "StopByHand" : "dropped");
        auto catcher = std::make_unique<PageCatcher>();
        bool raised = false;
        QObject::connect(catcher->page.get(), &HTTPPage2::HttpEvent,
                         [&](QString &) { raised = true; });
        catcher->start(server.url("/three"));
        // Each running fetch holds exactly one live timer.
        ASSERT_EQ(XTimerSupport::LiveCount(), 1);
        if (byHand)
            catcher->page->StopByHand();
        else
            catcher.reset();
        // Stopping must release the timer synchronously, before control returns to the event loop.
        EXPECT_EQ(XTimerSupport::LiveCount(), 0);
        // The server answers /three almost at once, so its reply arrives during this wait; the
        // abandoned fetch must not report it.
        QTest::qWait(100); // the reply arrives meanwhile
        EXPECT_FALSE(raised);
    }
}
