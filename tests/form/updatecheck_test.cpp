/*
 * Checks UpdateCheck against a loopback server that serves a version file, re-encoded as GB18030,
 * with a chosen HTTP status. The service table points at the server, so CheckForUpdate reads this
 * file. Whether it offers an update shows up as a box recorded by RecordingMessageBoxes, and
 * accepting the offer opens a URL recorded by RecordingUrlOpener.
 */
#include "fetch/servicetable.h"
#include "form/updatecheck.h"
#include "loopbackserver.h"
#include "platform/recorders.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class UpdateCheckTest : public ::testing::Test
{
protected:
    UpdateCheckTest()
    {
        server.get("/quorvel/dediro.txt", [this](const httplib::Request &, httplib::Response &res) {
            // The handler runs on the server thread, so it shares versionFile and status with
            // serve under mutex.
            std::lock_guard lock(mutex);
            res.status = status;
            res.set_content(versionFile, "text/plain");
        });
        server.start();
        ServiceTable::applyOverride(u"update=127.0.0.1:"_s + QString::number(server.port()));
    }
    ~UpdateCheckTest() override { ServiceTable::reset(); }

    void serve(const QString &text, int answerStatus = 200)
    {
        std::lock_guard lock(mutex);
        versionFile = QByteArray(QStringEncoder("GB18030").encode(text)).toStdString();
        status = answerStatus;
    }

    LoopbackServer server;
    std::mutex mutex;
    std::string versionFile;
    int status = 200;
    RecordingMessageBoxes boxes;
    RecordingUrlOpener opener;
    UpdateCheck check{boxes, opener};
};

TEST_F(UpdateCheckTest, AsksWheneverTheFirstLineIsNotOurVersion)
{
    struct Case
    {
        QString file;
        bool asks;
        int status = 200;
    };
    const QString notFound = u"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\r\n"
                             u"<html><head><title>404 Not Found</title></head></html>\r\n"_s;
    // The cases treat 8.8 as the running version. Any other version on the first line asks,
    // including the older 8.7, and 8.8 with a trailing space counts as different.
    const Case cases[] = {
        {u"8.8\r\n更新说明\r\n"_s, false},
        {u"8.8"_s, false},
        {u"8.9\r\n"_s, true},
        {u"9.0\r\n"_s, true},
        {u"8.7\r\n"_s, true},
        {u"8.8 \r\n"_s, true},
        {u"\r\n8.9\r\n"_s, false}, // an empty first line offers nothing
        {u"10.0.1\r\n"_s, true},
        // Only a successful answer whose first line is a version counts.
        {notFound, false, 404},
        {notFound, false},
        {u"9.0\r\n"_s, false, 500},
        {u"<a href=\"http://x.invalid/\">9.0</a>\r\n"_s, false},
        {u"9.0 beta\r\n"_s, false},
    };
    for (const Case &c : cases) {
        serve(c.file, c.status);
        boxes.clear();
        check.CheckForUpdate(2);
        ASSERT_EQ(boxes.shown().size(), c.asks ? 1 : 0) << qPrintable(c.file);
        if (c.asks) {
            EXPECT_EQ(boxes.shown()[0].title, u"发现最新版本"_s);
            EXPECT_EQ(boxes.shown()[0].text,
                      u"最新版本Quorvel过期域名查询"_s + c.file.section(u"\r\n"_s, 0, 0)
                          + u"，是否更新？"_s);
        }
    }
}

TEST_F(UpdateCheckTest, OkOpensTheDownloadPageCancelNothing)
{
    serve(u"9.0\r\n"_s);
    // Only the first check is cancelled; the second gets the recorder's default answer and opens
    // the page.
    boxes.setNextAnswer(MessageBoxes::Answer::Cancel);
    check.CheckForUpdate(2);
    EXPECT_TRUE(opener.opened().isEmpty());
    check.CheckForUpdate(2);
    ASSERT_EQ(opener.opened().size(), 1);
    // The download page is on the same host and port as the version file, in the same folder.
    EXPECT_EQ(opener.opened()[0].path(), u"/quorvel/dediro.html"_s);
    EXPECT_EQ(opener.opened()[0].port(), server.port());
}

TEST_F(UpdateCheckTest, AnUnreachableServiceAsksNothing)
{
    // With the server stopped the request fails, and no box is shown.
    server.stop();
    check.CheckForUpdate(1);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace
