#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The asynchronous HTTP request object: open, send, then poll readyState until it reports 4.
// No headers are set beyond those Qt must send and redirects are followed; an error page is a
// body like any other, and its status is there for callers who ask. All requests share one
// QNetworkAccessManager.
class HttpRequest : public QObject
{
    Q_OBJECT

public:
    enum ReadyState { Unsent = 0, Opened = 1, HeadersReceived = 2, Loading = 3, Completed = 4 };

    // A larger body is not kept: reading stops and the body becomes unreadable.
    static constexpr qint64 MaxBodyBytes = qint64(32) * 1024 * 1024;

    explicit HttpRequest(QObject *parent = nullptr);
    ~HttpRequest() override;

    // Throws RuntimeError for a method other than GET, a synchronous request, or a URL that
    // is not a well-formed http(s) address.
    void open(const QString &method, const QString &url, bool async);
    // Throws RuntimeError unless opened and not yet sent.
    void send();
    void abort();

    int readyState() const { return m_readyState; }
    // Empty optional when nothing came back (a transport error before any response). Throws
    // RuntimeError when the body could not be kept.
    std::optional<QByteArray> responseBody() const;
    // The HTTP status of the last response (after redirects); 0 before one came or without one.
    int status() const { return m_status; }

    static QNetworkAccessManager *networkAccessManager();

Q_SIGNALS:
    void completed();

private:
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void giveUpBody();
    void dropReply();

    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    int m_readyState = Unsent;
    int m_status = 0;
    bool m_responded = false;
    bool m_bodyUnreadable = false;
};
