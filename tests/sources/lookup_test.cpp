/*
 * Checks readLookupResult on fixed result pages, then drives Lookup end to end against a loopback
 * HTTP server that serves a GB18030-encoded search form and its result page. The fixture builds
 * the Text2 box, the Command2 button and five Label9 labels in a FormModel. It connects the
 * button's click to Lookup::Command2_Click and points ServiceTable at the server. startUp must run
 * first: it loads the form page and leaves Command2 disabled until that load ends. Atomic flags
 * and the typed domain choose each answer, because httplib runs the handlers on its own threads.
 */
#include "fetch/servicetable.h"
#include "loopbackserver.h"
#include "model/formmodel.h"
#include "platform/pageloader.h"
#include "platform/recorders.h"
#include "sources/lookup.h"

#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Returns std::string because httplib's set_content is given these bytes directly.
std::string gb2312(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return QByteArray(encoder.encode(text)).toStdString();
}

// A full result row. With Heading before it and Left after it, the five values read 3年,
// 2008-05-01, 2012-05-01, 2012-06-15 and 28天; the domain cell gives no value.
const QString Cells
    = u"<table><tr><td class=deltd1>3年 (2008-05-01)</td><td class=deltd1>abc.com</td>"
      u"<td class=deltd1>2008-05-01</td><td class=deltd1>2012-05-01</td>"
      u"<td class=deltd1><B>2012-06-15</B></td></tr></table>"_s;
// Only the first two cells, so the three dates are missing while the first value and the time left
// still read.
const QString TwoCells
    = u"<table><tr><td class=deltd1>3年 (2008-05-01)</td><td class=deltd1>abc.com</td>"
      u"</tr></table>"_s;
// The spaces around the number are dropped, so this reads as 28天.
const QString Left = u"<B><FONT color=red>还剩：28 天 </FONT></B>"_s;
// Marks where the result section starts; without it, as the last case shows, no value is read at
// all.
const QString Heading = u"<p>查询结果如下:</p>"_s;

// The look-up form. Its action is the path the search handler serves, and wd is the parameter that
// handler reads the domain from.
const QString Form = u"<form action=\"/DomainDel/search.asp\"><input name=wd>"
                     u"<input type=submit value=\"查 询\"></form>"_s;

QString page(const QString &body)
{
    return u"<html><head><meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">"
           u"</head><body>"_s
        + Form + body + u"</body></html>";
}

} // namespace

TEST(ReadLookupResult, CutsTheValuesOutOfTheResultSection)
{
    using Values = std::array<std::optional<QString>, 5>;
    const std::nullopt_t no = std::nullopt;
    struct Case
    {
        const char *what;
        QString html;
        Values values;
    };
    const Case cases[] = {
        {"all five", Heading + Cells + Left,
         Values{u"3年"_s, u"2008-05-01"_s, u"2012-05-01"_s, u"2012-06-15"_s, u"28天"_s}},
        {"two cells", Heading + TwoCells + Left, Values{u"3年"_s, no, no, no, u"28天"_s}},
        {"no time left", Heading + Cells,
         Values{u"3年"_s, u"2008-05-01"_s, u"2012-05-01"_s, u"2012-06-15"_s, no}},
        {"nothing after the section's end counts", Heading + u"<B>x</FONT></B>"_s + Cells + Left,
         Values{}},
        {"no heading", Cells + Left, Values{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readLookupResult(c.html).values, c.values);
    }
}

class LookupTest : public ::testing::Test
{
protected:
    LookupTest()
    {
        controls.add(FormControl::Kind::TextBox, u"Text2"_s, u"abc.com"_s);
        controls.add(FormControl::Kind::Button, u"Command2"_s, u"查 询"_s);
        controls.addArray(FormControl::Kind::Label, u"Label9"_s,
                          {u"..."_s, u"..."_s, u"..."_s, u"..."_s, u"..."_s});
        // The look-up's time-out; tests that need one to fire shorten it.
        timer1.setInterval(9000);
        QObject::connect(command2(), &FormControl::clicked, &lookup, &Lookup::Command2_Click);

        // exchange makes only the first load fail, even if two requests race. The flags are
        // checked in this order, so failFirstPage wins over formAway and manyForms.
        server.get("/DomainDel/", [this](const httplib::Request &, httplib::Response &res) {
            // The first load of the page can be made to fail (a page without the form).
            if (failFirstPage.exchange(false))
                res.set_content("<p>busy</p>", "text/html");
            else if (formAway)
                res.set_content(awayForm, "text/html");
            else if (manyForms)
                res.set_content(gb2312(page(Form.repeated(600))), "text/html");
            else
                res.set_content(gb2312(page({})), "text/html");
        });
        // Counts every submission. hang.com blocks until the server stops, so no page ever comes.
        // late.com arrives 600 ms later, and frame.com gets an iframe whose load completes a
        // second document. Any domain except abc.com and late.com gets the "没有查询到相应的信息" page.
        server.get("/DomainDel/search.asp",
                   [this](const httplib::Request &req, httplib::Response &res) {
                       ++searches;
                       const std::string domain = req.get_param_value("wd");
                       if (domain == "hang.com") {
                           server.waitForStop();
                           return;
                       }
                       if (domain == "late.com")
                           std::this_thread::sleep_for(std::chrono::milliseconds(600));
                       QString body = Heading + Cells + Left;
                       if (domain == "frame.com")
                           body += u"<iframe src=\"/frame\"></iframe>"_s;
                       else if (domain != "abc.com" && domain != "late.com")
                           body = u"<p>没有查询到相应的信息</p>"_s;
                       res.set_content(gb2312(page(body)), "text/html");
                   });
        // The delay makes the frame's documentComplete arrive after the main page's.
        server.get("/frame", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            res.set_content("<p>ad</p>", "text/html");
        });
        server.start();
        ServiceTable::applyOverride(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        // Counts every completed document, inner frames included, so tests can wait for a frame by
        // number.
        QObject::connect(&browser, &PageLoader::documentComplete,
                         [this](PageLoader::Frame) { ++completed; });
    }
    ~LookupTest() override
    {
        // Stopping the server first releases a handler still blocked on hang.com before the
        // override is removed.
        server.stop();
        ServiceTable::reset();
    }

    QStringList labels() const
    {
        QStringList texts;
        for (int i = 0; i < 5; ++i)
            texts.append(controls.control(u"Label9"_s, i)->text());
        return texts;
    }
    FormControl *command2() const { return controls.control(u"Command2"_s); }
    // Command2 must be disabled straight after startUp and enabled again once the form page has
    // loaded.
    bool startUp()
    {
        lookup.startUp();
        EXPECT_FALSE(command2()->isEnabled());
        return QTest::qWaitFor([this] { return command2()->isEnabled(); }, 5000);
    }
    void lookUp(const QString &domain)
    {
        controls.control(u"Text2"_s)->setText(domain);
        command2()->click();
    }
    bool waitForAnswer()
    {
        // An answer, a time-out or a no-information message each move the first label off
        // Lookup::Searching.
        return QTest::qWaitFor([this] { return labels().at(0) != Lookup::Searching; }, 5000);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &shown : boxes.shown())
            texts.append(shown.text);
        return texts;
    }

    static inline const QStringList Found{u"3年"_s, u"2008-05-01"_s, u"2012-05-01"_s,
                                          u"2012-06-15"_s, u"28天"_s};
    static inline const QStringList Dots{u"..."_s, u"..."_s, u"..."_s, u"..."_s, u"..."_s};
    static inline const QStringList Searching = QStringList(5, Lookup::Searching);

    LoopbackServer server;
    // Set on the test thread and read by the server's handler threads, hence atomic.
    std::atomic<bool> failFirstPage{false};
    std::atomic<bool> manyForms{false};
    std::string awayForm; // served while formAway is set
    std::atomic<bool> formAway{false};
    std::atomic<int> searches{0};
    FormModel controls;
    RecordingMessageBoxes boxes;
    PageLoader browser;
    QTimer timer1;
    // Lookup holds the controls, boxes, browser and timer given here, so they are declared above
    // it and therefore built before it.
    Lookup lookup{controls, boxes, browser, timer1};
    int completed = 0;
};

TEST_F(LookupTest, LooksUpADomainBeforeTheTimeOut)
{
    ASSERT_TRUE(startUp());
    EXPECT_EQ(labels(), Dots);

    lookUp(u"abc.com"_s);
    EXPECT_EQ(labels(), Searching);
    EXPECT_TRUE(timer1.isActive());
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(labels(), Found);
    EXPECT_TRUE(command2()->isEnabled());

    // The time-out after an answer changes nothing and fires only once.
    timer1.setInterval(50);
    timer1.start();
    QTest::qWait(200);
    EXPECT_FALSE(timer1.isActive());
    EXPECT_EQ(labels(), Found);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(LookupTest, NoInformationIsReportedWithTheDomain)
{
    ASSERT_TRUE(startUp());
    lookUp(u"nobody.com"_s);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(labels(), Dots);
    EXPECT_EQ(messages(), QStringList{u"没有查询到nobody.com相应的信息"_s});
}

TEST_F(LookupTest, AnAnswerAfterTheTimeOutStillFillsTheLabels)
{
    ASSERT_TRUE(startUp());
    timer1.setInterval(150);
    lookUp(u"late.com"_s);
    // The 600 ms answer outlasts the 150 ms time-out. The time-out message comes first and the
    // labels go back to dots. The late page then still fills them, without a second message.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages().isEmpty(); }, 5000));
    EXPECT_EQ(labels(), Dots);
    EXPECT_EQ(messages(), QStringList{u"查询超时"_s});
    EXPECT_FALSE(timer1.isActive());

    ASSERT_TRUE(QTest::qWaitFor([this] { return labels() == Found; }, 5000));
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(LookupTest, TimeOutWithoutAPage)
{
    ASSERT_TRUE(startUp());
    timer1.setInterval(100);
    // With hang.com the server never answers, so only the time-out may speak.
    lookUp(u"hang.com"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages().isEmpty(); }, 5000));
    EXPECT_EQ(labels(), Dots);
    // Gives any late "no information" message time to appear before the check.
    QTest::qWait(300);
    // The site never answered: a time-out, not "nothing found".
    EXPECT_EQ(messages(), QStringList{u"查询超时"_s});
}

TEST_F(LookupTest, AnInnerFrameChangesNothing)
{
    ASSERT_TRUE(startUp());
    const int before = completed;
    lookUp(u"frame.com"_s);
    ASSERT_TRUE(waitForAnswer());
    ASSERT_EQ(completed, before + 1);
    // Simulates a new look-up in progress, so the frame's later completion must leave the button
    // and the first label as they are.
    command2()->setEnabled(false);
    controls.control(u"Label9"_s, 0)->setText(Lookup::Searching);

    ASSERT_TRUE(QTest::qWaitFor([&] { return completed == before + 2; }, 5000));
    EXPECT_FALSE(command2()->isEnabled());
    EXPECT_EQ(labels().at(0), Lookup::Searching);
    EXPECT_TRUE(messages().isEmpty());
}

// A start-up page without the form (the site was busy, or the load failed) must not make
// every look-up time out: the look-up fetches the form again and submits it.
TEST_F(LookupTest, APageWithoutTheFormIsFetchedAgain)
{
    failFirstPage = true;
    for (int i = 0; i < 5; ++i)
        controls.control(u"Label9"_s, i)->setText(u"old"_s);
    ASSERT_TRUE(startUp());
    EXPECT_EQ(labels(), Dots); // a page with neither phrase
    EXPECT_TRUE(messages().isEmpty());

    lookUp(u"abc.com"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return labels() == Found; }, 5000));
    EXPECT_TRUE(messages().isEmpty());
}

// Each submission starts a request: a page of hundreds of forms is still submitted once.
TEST_F(LookupTest, APageOfManyFormsIsSubmittedOnce)
{
    manyForms = true;
    ASSERT_TRUE(startUp());
    lookUp(u"abc.com"_s);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(labels(), Found);
    // Gives any extra submission time to reach the server before searches is read.
    QTest::qWait(200);
    EXPECT_EQ(searches.load(), 1);
}

// The typed domain goes to the look-up service only: a form that posts elsewhere is not sent;
// the look-up fetches the page once more and, still without a form to send, ends with nothing.
TEST_F(LookupTest, AFormPostingToAnotherHostIsNotSent)
{
    LoopbackServer other;
    std::atomic<int> otherRequests{0};
    // The logger counts every request the other host receives; it must stay at zero.
    other.server().set_logger(
        [&](const httplib::Request &, const httplib::Response &) { ++otherRequests; });
    other.start();
    awayForm = "<form method=post action=\"" + other.url("/steal").toStdString()
        + "\"><input name=wd><input type=submit></form>";
    formAway = true;
    ASSERT_TRUE(startUp());
    lookUp(u"secret.com"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return labels() == Dots; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(otherRequests.load(), 0);
}
