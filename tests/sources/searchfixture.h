/*
 * Gives each test a MainForm whose services all point at a loopback server, with the form's clock
 * read from `today`. The constructor starts the server before applying the override, because the
 * port is only known once start() has bound it. The destructor stops the server and resets
 * ServiceTable. The helpers read controls by name, click command1, and poll until it is enabled
 * again. recordRequest is meant for handlers that run on server threads, so it and seen() share
 * requestsMutex.
 */
#pragma once

#include "fetch/servicetable.h"
#include "form/mainform.h"
#include "loopbackserver.h"
#include "platform/recorders.h"

#include <QStringEncoder>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

// The main form with every service pointed at an in-process loopback server, on a fixed day,
// searching the classic list sources.
class SearchFixture : public ::testing::Test
{
protected:
    SearchFixture()
    {
        server.start();
        // The override must come after start(), since port() stays 0 until start() has bound a
        // port.
        ServiceTable::applyOverride(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        form.search().setListProvider(ListGroup::Domestic, ListProvider::Classic);
        form.search().setListProvider(ListGroup::International, ListProvider::Classic);
    }
    ~SearchFixture() override
    {
        server.stop();
        ServiceTable::reset();
    }

    static std::string gb2312(const QString &text)
    {
        QStringEncoder encoder("GB18030");
        return QByteArray(encoder.encode(text)).toStdString();
    }

    FormControl *control(const QString &name) { return form.control(name); }
    QString text(const QString &name) { return form.control(name)->text(); }
    QStringList counters() { return {text(u"Label3"_qs), text(u"Label4"_qs), text(u"Label5"_qs)}; }
    QStringList domains()
    {
        QStringList names;
        // Rows are 1-based and RowCount is included, so this loop collects every row of the Main
        // view.
        for (int row = 1; row <= form.table().RowCount(ResultView::Main); ++row)
            names.append(form.table().Cell(ResultView::Main, row, ResultColumn::Domain));
        return names;
    }
    void search() { control(u"command1"_qs)->click(); }
    bool waitUntilSearchable(int msecs = 20000)
    {
        // qWaitFor keeps processing events while it polls, and gives false once msecs pass, 20
        // seconds by default.
        return QTest::qWaitFor([this] { return control(u"command1"_qs)->isEnabled(); }, msecs);
    }

    // Paths and queries the server saw, in arrival order.
    void recordRequest(const httplib::Request &request)
    {
        std::lock_guard lock(requestsMutex);
        std::string target = request.path;
        // A page number is appended after '#'. For example, "/list" with Apage=2 is recorded as
        // "/list#2".
        if (request.has_param("Apage"))
            target += "#" + request.get_param_value("Apage");
        requests.push_back(target);
    }
    std::vector<std::string> seen()
    {
        std::lock_guard lock(requestsMutex);
        // Returns a copy taken under the lock, so callers never read the vector while a handler
        // appends to it.
        return requests;
    }

    LoopbackServer server;
    std::mutex requestsMutex;
    std::vector<std::string> requests;
    RecordingMessageBoxes boxes;
    QDate today{2011, 3, 1};
    // Members are built in declaration order, so boxes and today exist before the form. The lambda
    // reads today on each call, which lets a test move the day.
    MainForm form{boxes, [this] { return today; }};
};
