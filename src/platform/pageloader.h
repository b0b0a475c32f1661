#pragma once

#include "platform/htmldocument.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkRequest;

// A browser without a window: loads a page, offers its elements, fills and submits its forms
// and reports each finished document with the frame it belongs to. Requests go through the
// shared QNetworkAccessManager, so redirects are followed.
//
// A loader restricted to a site stays on it: it makes no request to another host, whether a
// form's action, an inner frame or a redirect points there.
//
// Every load completes, asynchronously: a page that cannot be fetched (no connection, time
// limit, a body over MaxBodyBytes) becomes an empty document, as a browser shows an error page
// in its place, so whoever waits for the page is never left waiting. An HTTP error status is
// no failure: its body is the document.
class PageLoader : public QObject
{
    Q_OBJECT

public:
    // Which frame a document belongs to. Inner frames get ids never used before, so a late
    // report of an old inner frame is never taken for the top frame.
    struct Frame
    {
        quint64 id = 0;
        friend bool operator==(Frame, Frame) = default;
    };

    static constexpr qint64 MaxBodyBytes = qint64(8) * 1024 * 1024;
    static constexpr int DefaultTimeoutMsecs = 30000;

    explicit PageLoader(QObject *parent = nullptr);
    ~PageLoader() override;

    // Drops the load in progress (and its inner frames) and starts loading `url` into the top
    // frame; the current document stays until the new one has arrived.
    void navigate(const QUrl &url);
    bool isLoading() const { return m_topReply != nullptr || m_pendingEmpty; }

    Frame topFrame() const { return Frame{0}; }

    // Only `site`'s host and port are loaded from from now on (an empty URL: any host). A
    // navigation elsewhere completes as a failed load, a submission elsewhere is not made, a
    // frame elsewhere is not loaded and a redirect elsewhere ends its load as a failed one.
    void restrictTo(const QUrl &site) { m_site = site; }
    bool allows(const QUrl &url) const;

    // The top frame's document. The address is the final one, after redirects.
    QUrl url() const { return m_document.url(); }
    QString charset() const { return m_document.charset(); }
    int elementCount() const { return int(m_document.elementCount()); }
    const PageElement &element(int index) const { return m_document.element(index); }
    void setValue(int index, const QString &text) { m_document.setValue(index, text); }
    // Clicking a submit control submits its form and starts loading the answer, and returns
    // true; other controls change their state only.
    bool click(int index);
    QString bodyInnerHtml() const { return m_document.bodyInnerHtml(); }

    // Time without any transfer after which a load is given up.
    void setTimeout(int msecs) { m_timeoutMsecs = msecs; }

Q_SIGNALS:
    void documentComplete(PageLoader::Frame frame);

private:
    struct InnerLoad
    {
        QPointer<QNetworkReply> reply;
        Frame frame;
    };

    void load(const QByteArray &method, const QUrl &url, const QByteArray &body,
              const QUrl &referer);
    QNetworkReply *startRequest(QNetworkRequest request, const QByteArray &method,
                                const QByteArray &body, const std::function<void()> &refused);
    void completeTop(const HtmlDocument &document);
    void dropAll();
    static void drop(QNetworkReply *reply);

    HtmlDocument m_document;
    QPointer<QNetworkReply> m_topReply;
    QUrl m_requestedUrl;
    QUrl m_site;
    bool m_pendingEmpty = false;
    quint64 m_loadSerial = 0;
    QList<InnerLoad> m_innerLoads;
    quint64 m_nextFrameId = 1;
    int m_timeoutMsecs = DefaultTimeoutMsecs;
};
