/*
 * Drives PageLoader against a LoopbackServer and checks what a page gives back: the body's inner
 * HTML, the flat element list, form submissions, frames, failed loads and the site restriction.
 * The fixture records the frame of every documentComplete. loads() compares the count of top-frame
 * entries before and after an action, so each wait ends on one new top-frame document, and open()
 * wraps navigate in it. Server handlers run off the test thread; record() stores each raw request
 * under a mutex, and the tests read it after the load has finished.
 */
#include "loopbackserver.h"
#include "platform/pageloader.h"

#include <QStringEncoder>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// GB18030 contains GB2312, so text outside GB2312 proper, as in the decoding test, still encodes;
// the bytes go to the server as a std::string.
std::string gb2312(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return QByteArray(encoder.encode(text)).toStdString();
}

// toStdString yields the UTF-8 bytes of the text.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Each control exercises one submission rule: a hidden field, an input with no type, a ticked and
// an unticked checkbox, a radio pair with the second checked, and a select whose chosen option has
// no value attribute. The rest are a two-line textarea, a disabled input, a nameless input and two
// submit buttons.
const QString FormPage = uR"(<html><head><title>删除查询</title></head><body>
<form name=f action="search.asp?old=1" method=get>
<input type=hidden name=t value="删除">
<INPUT NAME=wd>
<input type=checkbox name=c1 value=yes checked><input type=checkbox name=c2 value=no>
<input type=radio name=r value=a><input type=radio name=r value=b checked>
<select name=s><option value=x>X</option><option selected>Y 选</option></select>
<textarea name=note>line1
line2</textarea>
<input name=off value=1 disabled><input value=nameless>
<input type=submit name=go value="查 询"><input type=submit name=other value=no>
</form></body></html>)"_s;

} // namespace

class PageLoaderTest : public ::testing::Test
{
protected:
    PageLoaderTest()
    {
        // Frames arrive in completion order, inner frames included; tests compare them with
        // topFrame().
        QObject::connect(&loader, &PageLoader::documentComplete,
                         [this](PageLoader::Frame frame) { frames.push_back(frame); });
    }

    int topCount() const
    {
        // Only top-frame documents count, so a completing iframe cannot end a wait in loads().
        return int(std::count(frames.begin(), frames.end(), loader.topFrame()));
    }
    // Runs `action` and waits for the top frame's next document.
    template<typename Action> bool loads(Action action)
    {
        // The count is taken before the action, so a document completing during action() itself
        // still counts. qWaitFor spins the event loop for up to 5000 ms and returns false on
        // timeout.
        const int before = topCount();
        action();
        return QTest::qWaitFor([&] { return topCount() > before; }, 5000);
    }
    bool open(const std::string &path)
    {
        return loads([&] { loader.navigate(QUrl(server.url(path))); });
    }
    int indexOf(const QString &name) const
    {
        // Returns the first element with that name, or -1; for the radio pair r this is the first
        // button.
        for (int i = 0; i < loader.elementCount(); ++i) {
            if (loader.element(i).name == name)
                return i;
        }
        return -1;
    }
    // The raw request targets and bodies the server saw.
    void record(const httplib::Request &request)
    {
        // The handler runs on a server thread while the test thread may read the vectors, hence
        // the lock. The three vectors grow together, so index i always describes one request.
        std::lock_guard lock(mutex);
        targets.push_back(request.target);
        bodies.push_back(request.body);
        contentTypes.push_back(request.get_header_value("Content-Type"));
    }

    LoopbackServer server;
    PageLoader loader;
    std::vector<PageLoader::Frame> frames;
    std::mutex mutex;
    std::vector<std::string> targets, bodies, contentTypes;
};

// Each case is served at /p<i>. A charset in the Content-Type header wins over a meta tag, as the
// GBK header over the utf-8 meta shows, and a meta charset in either form applies when the header
// names none. A page labelled GB2312 whose bytes hold a character found only in GBK still decodes.
// With no usable charset (none, or an unknown name) the bytes are read as UTF-8.
TEST_F(PageLoaderTest, DecodesByTheHeaderThenTheMetaThenUtf8)
{
    struct Case
    {
        std::string contentType;
        std::string body;
        QString text;
    };
    const QString gbkOnly = u"朱镕基"_s; // 镕 is outside GB2312 proper
    const Case cases[] = {
        {"text/html; charset=gb2312", gb2312(u"<p>查询结果如下:</p>"_s), u"查询结果如下:"_s},
        {"text/html",
         gb2312(
             u"<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\"><p>还剩：</p>"_s),
         u"还剩："_s},
        {"text/html", gb2312(u"<meta charset='GB2312'><p>"_s + gbkOnly + u"</p>"), gbkOnly},
        {"text/html; charset=GBK", gb2312(u"<meta charset=utf-8><p>删除</p>"_s), u"删除"_s},
        {"text/html", utf8(u"<p>没有查询到相应的信息</p>"_s), u"没有查询到相应的信息"_s},
        {"text/html; charset=nonsense", utf8(u"<p>国际域名</p>"_s), u"国际域名"_s},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        server.page("/p" + std::to_string(i), cases[i].body, 200, cases[i].contentType);
    server.start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].contentType + " " + std::to_string(i));
        ASSERT_TRUE(open("/p" + std::to_string(i)));
        // The meta tag belongs to the head, so the body's inner HTML is just the paragraph.
        EXPECT_EQ(loader.bodyInnerHtml(), u"<p>"_s + cases[i].text + u"</p>");
    }
}

TEST_F(PageLoaderTest, ListsElementsInDocumentOrder)
{
    server.page("/DomainDel/", utf8(FormPage), 200, "text/html; charset=utf-8");
    server.start();
    ASSERT_TRUE(open("/DomainDel/"));

    QStringList seen;
    for (int i = 0; i < loader.elementCount(); ++i) {
        const PageElement &e = loader.element(i);
        seen.append(e.tagName + u'|' + e.name + u'|' + e.type + u'|' + e.value);
    }
    // Each row reads tag|name|type|value, with tag names in upper case. An input without a type
    // reports text, and the select reports select-one with its selected option's text as its
    // value. That option, having no value attribute, reports an empty value. The disabled and
    // nameless inputs are still listed, and the hidden field's value comes back decoded.
    const QStringList expected{
        u"HTML|||"_s,
        u"HEAD|||"_s,
        u"TITLE|||"_s,
        u"BODY|||"_s,
        u"FORM|f||"_s,
        u"INPUT|t|hidden|删除"_s,
        u"INPUT|wd|text|"_s,
        u"INPUT|c1|checkbox|yes"_s,
        u"INPUT|c2|checkbox|no"_s,
        u"INPUT|r|radio|a"_s,
        u"INPUT|r|radio|b"_s,
        u"SELECT|s|select-one|Y 选"_s,
        u"OPTION|||x"_s,
        u"OPTION|||"_s,
        u"TEXTAREA|note|textarea|line1\nline2"_s,
        u"INPUT|off|text|1"_s,
        u"INPUT||text|nameless"_s,
        u"INPUT|go|submit|查 询"_s,
        u"INPUT|other|submit|no"_s,
    };
    EXPECT_EQ(seen, expected);
}

// The fields a browser sends, in order, encoded in the page's charset; the action replaces
// its own query and is resolved against the page's address.
TEST_F(PageLoaderTest, GetFormSendsItsSuccessfulControlsInThePageCharset)
{
    server.page("/DomainDel/", gb2312(FormPage), 200, "text/html; charset=gb2312");
    server.get("/DomainDel/search.asp",
               [this](const httplib::Request &req, httplib::Response &res) {
                   record(req);
                   res.set_content(gb2312(u"<p>查询结果如下:</p>"_s), "text/html; charset=gb2312");
               });
    server.start();
    ASSERT_TRUE(open("/DomainDel/"));
    EXPECT_FALSE(loader.click(indexOf(u"c2"_s))); // ticks it; nothing is submitted
    // The text holds a space, &, = and +, so the query must escape each: the space as + and the
    // others as %26, %3D and %2B.
    loader.setValue(indexOf(u"wd"_s), u"中文 a&b=c+d.com"_s);

    ASSERT_TRUE(loads([&] { EXPECT_TRUE(loader.click(indexOf(u"go"_s))); }));
    ASSERT_EQ(targets.size(), 1u);
    // The fields follow document order. c2 is sent because the earlier click ticked it, r sends
    // the checked b, and s sends its option's text because that option has no value. The
    // textarea's newline becomes CRLF, and only the clicked submit, go, is sent. The disabled off,
    // the nameless input and the other submit are left out. The action's own ?old=1 is dropped,
    // and its path is resolved under /DomainDel/.
    EXPECT_EQ(targets[0],
              "/DomainDel/search.asp?t=%C9%BE%B3%FD&wd=%D6%D0%CE%C4+a%26b%3Dc%2Bd.com"
              "&c1=yes&c2=no&r=b&s=Y+%D1%A1&note=line1%0D%0Aline2&go=%B2%E9+%D1%AF");
    EXPECT_EQ(loader.bodyInnerHtml(), u"<p>查询结果如下:</p>"_s);
    // The loader's address follows the submission to the result page.
    EXPECT_EQ(loader.url().path(), u"/DomainDel/search.asp"_s);
}

// A form on a page reached through a redirect posts relative to the page's final address.
TEST_F(PageLoaderTest, PostFormAfterARedirectSendsAnEncodedBody)
{
    // The redirect makes the page's final address differ from the one navigated to; ../find/q.asp
    // must resolve against the final one.
    server.get("/old", [](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("/DomainDel/index.asp");
    });
    // The form opens inside the table and is never closed, and the page names its charset only in
    // a meta tag.
    server.page("/DomainDel/index.asp",
                gb2312(uR"(<meta charset=gb2312><table><form method=POST action="../find/q.asp">
                <tr><td><input name=wd><td><input type=submit value="查 询"></table>)"_s));
    // Registers a POST handler directly on the underlying httplib server.
    server.server().Post("/find/q.asp",
                         [this](const httplib::Request &req, httplib::Response &res) {
                             record(req);
                             res.set_content(utf8(u"<b>已提交</b>"_s), "text/html; charset=utf-8");
                         });
    server.start();
    ASSERT_TRUE(open("/old"));
    // url() reports the address reached after the redirect.
    EXPECT_EQ(loader.url(), QUrl(server.url("/DomainDel/index.asp")));
    int submit = -1;
    // Keeps the last submit element; the page has just one, and it has no name.
    for (int i = 0; i < loader.elementCount(); ++i) {
        if (loader.element(i).type == u"submit")
            submit = i;
    }
    loader.setValue(indexOf(u"wd"_s), u"删除.cn"_s);
    ASSERT_TRUE(loads([&] { EXPECT_TRUE(loader.click(submit)); }));

    ASSERT_EQ(targets.size(), 1u);
    // A POST carries no query, so the target is the bare resolved path.
    EXPECT_EQ(targets[0], "/find/q.asp");
    // The form opened inside the table still owns the controls that follow it; the nameless
    // submit sends nothing.
    EXPECT_EQ(bodies[0], "wd=%C9%BE%B3%FD.cn");
    // The body is sent with the urlencoded content type of a plain form post.
    EXPECT_EQ(contentTypes[0], "application/x-www-form-urlencoded");
    EXPECT_EQ(loader.bodyInnerHtml(), u"<b>已提交</b>"_s);
}

TEST_F(PageLoaderTest, InnerHtmlKeepsTagsAsWritten)
{
    // Mixed-case tags, quoted and unquoted attributes, a comment, entities and void elements must
    // all come back from bodyInnerHtml as written.
    const QString body
        = uR"(<B><FONT color=#ff0000>查询结果如下:<TABLE><tr><td class=deltd1>3年 </td><TD CLASS="deltd1"><B>2012-06-15</B></TD></tr></TABLE> 还剩：28 天 </FONT></B><!-- 注 --><p>a &amp; b &lt;c&gt;&nbsp;<br><IMG SRC=x.gif></p>)"_s;
    server.page("/r", utf8(u"<html><body>"_s + body + u"</body></html>"), 200,
                "text/html; charset=utf-8");
    server.start();
    ASSERT_TRUE(open("/r"));
    const QString html = loader.bodyInnerHtml();
    // The parser adds the implied tbody inside the table, but keeps tag case, attribute quoting,
    // the comment and the entity references as they stood.
    for (
        const QString &part :
        {u"<B><FONT color=#ff0000>查询结果如下:<TABLE><tbody><tr><td class=deltd1>3年 </td>"_s,
         u"<TD CLASS=\"deltd1\"><B>2012-06-15</B></TD></tr></tbody></TABLE> 还剩：28 天 </FONT></B>"_s,
         u"<!-- 注 -->"_s, u"<p>a &amp; b &lt;c&gt;&nbsp;<br><IMG SRC=x.gif></p>"_s}) {
        EXPECT_TRUE(html.contains(part)) << part.toStdString() << "\nin\n" << html.toStdString();
    }
    // The void elements br and IMG must not gain closing tags.
    EXPECT_FALSE(html.contains(u"</br>"_s) || html.contains(u"</IMG>"_s)) << html.toStdString();
}

TEST_F(PageLoaderTest, InnerFramesAreReportedAsTheirOwnFrames)
{
    server.page("/top", "<body><p>top</p><iframe src=\"/inner\"></iframe></body>");
    server.get("/inner", [](const httplib::Request &, httplib::Response &res) {
        // Delays the inner page by 100 ms, so the top document completes first and frames[0] is
        // the top frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.set_content("<p>inner</p>", "text/html");
    });
    server.start();
    ASSERT_TRUE(open("/top"));
    // open returned on the top document; this waits for the iframe's own documentComplete as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() == 2; }, 5000));
    EXPECT_EQ(frames[0], loader.topFrame());
    EXPECT_FALSE(frames[1] == loader.topFrame());
    // bodyInnerHtml reads the top frame, and the inner frame's content does not replace it.
    EXPECT_TRUE(loader.bodyInnerHtml().startsWith(u"<p>top</p>"_s));
}

// Whoever waits for a page is never left waiting: a load that fails still completes, with an
// empty document in place of the old one. A body sent with an error status is a page.
TEST_F(PageLoaderTest, EveryLoadCompletes)
{
    // Starts and stops a second server so that its address has no listener, giving a refused
    // connection.
    LoopbackServer closed;
    closed.start();
    const QString refused = closed.url("/gone");
    closed.stop();

    server.page("/form", utf8(FormPage), 200, "text/html; charset=utf-8");
    // One byte over MaxBodyBytes.
    server.page("/huge", std::string(PageLoader::MaxBodyBytes + 1, 'x'));
    server.hang("/hang");
    server.page("/missing", "<p>404 page</p>", 404);
    server.start();
    // A 300 ms timeout lets the /hang case end well inside the 5000 ms wait of loads().
    loader.setTimeout(300);

    struct Case
    {
        QString url;
        QString body;
    };
    // Refused, oversized, timed-out and about:blank loads all expect an empty body, while the 404
    // page expects its own body.
    const Case cases[] = {
        {refused, {}},
        {server.url("/huge"), {}},
        {server.url("/hang"), {}},
        {u"about:blank"_s, {}},
        {server.url("/missing"), u"<p>404 page</p>"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Each case starts from the form page, so finding no wd afterwards proves the old document
        // was replaced.
        ASSERT_TRUE(open("/form"));
        ASSERT_TRUE(loads([&] { loader.navigate(QUrl(c.url)); }));
        EXPECT_EQ(loader.bodyInnerHtml(), c.body);
        EXPECT_EQ(indexOf(u"wd"_s), -1);
        EXPECT_FALSE(loader.isLoading());
    }
}

// A hostile page costs the parser work by the square of its depth or of one tag's attributes
// (minutes for 80,000 levels); only the page's head is parsed, so the form at its top still
// works and the load completes at once.
TEST_F(PageLoaderTest, OnlyTheHeadOfADeepOrBloatedPageIsParsed)
{
    // Both pages open with the same result paragraph and form. One page then nests 80,000 div
    // elements, and the other gives one div 80,000 attributes named by i in base 36, so that every
    // name differs.
    const std::string head = "<html><body><p>查询结果如下:</p><form action=/s>"
                             "<input name=wd><input type=submit></form>";
    std::string deep = head, attributes = head + "<div";
    for (int i = 0; i < 80000; ++i) {
        deep += "<div>";
        attributes += ' ' + QString::number(i, 36).toStdString();
    }
    const std::pair<std::string, std::string> cases[]
        = {{"/deep", deep}, {"/attributes", attributes + '>'}};
    for (const auto &[path, body] : cases)
        server.page(path, body, 200, "text/html; charset=utf-8");
    server.start();
    for (const auto &[path, body] : cases) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(open(path));
        EXPECT_GE(indexOf(u"wd"_s), 0);
        EXPECT_TRUE(loader.bodyInnerHtml().startsWith(u"<p>查询结果如下:</p>"_s));
        // elementCount stays under 2100 even though the page holds 80,000 divs.
        EXPECT_LT(loader.elementCount(), 2100);
    }
}

// Restricted to its site, the loader sends nothing to another host: not the form's fields, not
// a frame's request with its Referer, not a redirected request.
TEST_F(PageLoaderTest, ARestrictedLoaderStaysOnItsSite)
{
    LoopbackServer other;
    std::atomic<int> otherRequests{0};
    // Each request the other server handles bumps the counter, whichever route it hits.
    other.server().set_logger(
        [&](const httplib::Request &, const httplib::Response &) { ++otherRequests; });
    other.page("/steal", "<p>stolen</p>");
    other.server().Post("/steal", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<p>stolen</p>", "text/html");
    });
    other.start();
    const std::string away = other.url("/steal").toStdString();
    // The /post, /get, /frame and /redirect pages each point off the site, at /steal on the other
    // server.
    server.page("/post",
                "<form method=post action=\"" + away
                    + "\"><input name=wd><input type=submit name=go></form>");
    server.page("/get",
                "<form action=\"" + away + "\"><input name=wd><input type=submit name=go></form>");
    server.page("/frame", "<p>top</p><iframe src=\"" + away + "\"></iframe>");
    server.get("/redirect",
               [&](const httplib::Request &, httplib::Response &res) { res.set_redirect(away); });
    server.start();
    // The restriction is given the first server's root address.
    loader.restrictTo(QUrl(server.url("/")));

    for (const std::string path : {"/post", "/get"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(open(path));
        loader.setValue(indexOf(u"wd"_s), u"secret.com"_s);
        // click returns false and no load starts when the form's action lies off the site.
        EXPECT_FALSE(loader.click(indexOf(u"go"_s)));
        EXPECT_FALSE(loader.isLoading());
    }
    ASSERT_TRUE(open("/frame"));
    // The iframe stays in the markup, but its source is not fetched.
    EXPECT_EQ(loader.bodyInnerHtml(),
              u"<p>top</p><iframe src=\""_s + other.url("/steal") + u"\"></iframe>");
    ASSERT_TRUE(open("/redirect"));
    // A redirect that leads off the site ends in an empty document.
    EXPECT_EQ(loader.bodyInnerHtml(), QString());
    ASSERT_TRUE(loads([&] { loader.navigate(other.url("/steal")); }));
    EXPECT_EQ(loader.bodyInnerHtml(), QString());

    // Waits 200 ms so that any request that did get out would be logged before the count is read.
    QTest::qWait(200);
    EXPECT_EQ(otherRequests.load(), 0);
    // Every recorded frame is the top frame, so no inner frame document was ever loaded.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), loader.topFrame()), long(frames.size()));
}
