/*
 * Checks the state rules of HttpRequest. open accepts only an asynchronous GET of an absolute http
 * or https address; anything else raises RuntimeError::InvalidArgument and leaves the request
 * Unsent. After send, a second send throws and the body stays absent until the completed signal.
 * EventPump::waitFor blocks on that signal, and a 410 page from the loopback server shows that a
 * non-success status still yields its body.
 */
#include "loopbackserver.h"
#include "platform/eventpump.h"
#include "platform/httprequest.h"
#include "platform/runtimeerror.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(HttpRequest, OpenAcceptsOnlyAsynchronousGetOfHttpAddresses)
{
    struct Case
    {
        QString method;
        QString url;
        bool async;
        bool ok;
    };
    const Case cases[] = {
        {u"GET"_s, u"http://127.0.0.1:1/s?wd=site%3Aabc.cn"_s, true, true},
        {u"get"_s, u"http://www.example.com/"_s, true, true},
        {u"GET"_s, u"https://www.example.com"_s, true, true},
        {u"POST"_s, u"http://www.example.com/"_s, true, false},
        {u"GET"_s, u"http://www.example.com/"_s, false, false},
        {u"GET"_s, u""_s, true, false},
        {u"GET"_s, u"www.example.com/page"_s, true, false},
        {u"GET"_s, u"ftp://www.example.com/"_s, true, false},
        {u"GET"_s, u"http://"_s, true, false},
        {u"GET"_s, u"http://exa mple.com/"_s, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        HttpRequest request;
        // Starts true, so a case counts as refused only when open throws; the catch also checks
        // that the error number is InvalidArgument.
        bool opened = true;
        try {
            request.open(c.method, c.url, c.async);
        } catch (const RuntimeError &e) {
            opened = false;
            EXPECT_EQ(e.number(), RuntimeError::InvalidArgument);
        }
        EXPECT_EQ(opened, c.ok);
        // A refused open must not move the state, so the request stays Unsent.
        EXPECT_EQ(request.readyState(), c.ok ? HttpRequest::Opened : HttpRequest::Unsent);
    }
}

TEST(HttpRequest, CompletesWithTheBodyAndReadsNoStatus)
{
    LoopbackServer server;
    server.page("/gone", "<p>gone</p>", 410);
    server.start();

    HttpRequest request;
    request.open(u"GET"_s, server.url("/gone"), true);
    EXPECT_THROW(request.open(u"GET"_s, u"nonsense"_s, true), RuntimeError);
    request.send();
    // A second send on the same request throws while the first is still under way.
    EXPECT_THROW(request.send(), RuntimeError);
    // Right after send nothing has arrived, so the state is short of Completed and responseBody is
    // an empty optional rather than an empty array.
    EXPECT_NE(request.readyState(), HttpRequest::Completed);
    EXPECT_FALSE(request.responseBody().has_value());

    // Runs events until completed fires or 5000 ms pass.
    EXPECT_TRUE(EventPump::waitFor(&request, &HttpRequest::completed, QDeadlineTimer(5000)));
    EXPECT_EQ(request.readyState(), HttpRequest::Completed);
    EXPECT_EQ(request.responseBody(), QByteArray("<p>gone</p>"));
}
