#pragma once

#include "fetch/httppage2.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

// Owns one fetcher the way the workers do and records every HttpEvent it raises.
struct PageCatcher
{
    std::shared_ptr<HTTPPage2> page = HTTPPage2::create();
    QStringList texts;
    QElapsedTimer clock;
    qint64 msecsToEvent = -1;

    PageCatcher()
    {
        QObject::connect(page.get(), &HTTPPage2::HttpEvent, page.get(), [this](QString &text) {
            texts.append(text);
            msecsToEvent = clock.elapsed();
        });
    }

    void start(const QString &url, const QString &charset = QStringLiteral("utf-8"),
               const QString &limit = QStringLiteral("10"))
    {
        clock.start();
        page->SubIniData(url, charset, limit);
    }

    // The first event's text; fails the test when none came within `msecs`.
    QString wait(int msecs = 5000)
    {
        if (!QTest::qWaitFor([this] { return !texts.isEmpty(); }, msecs))
            return QStringLiteral("<no HttpEvent>");
        return texts.first();
    }
};
