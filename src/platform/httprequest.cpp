/*
 * Runs one asynchronous HTTP GET whose body is collected up to MaxBodyBytes. open validates the
 * address and resets all state, send starts the reply and connects it to the three slots, and
 * those slots move the ready state forward and accumulate the body. The request ends in either
 * onFinished or giveUpBody, and each clears m_reply before emitting completed, so the slots ignore
 * anything the reply still delivers afterwards. responseBody then returns the body, returns
 * nothing before completion, or throws when the body was dropped.
 */
#include "platform/httprequest.h"

#include "platform/runtimeerror.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

// Enough to bound what sits in memory between two readyRead signals.
constexpr qint64 ReadBufferBytes = 1024 * 1024;

} // namespace

HttpRequest::HttpRequest(QObject *parent)
    : QObject(parent)
{ }

HttpRequest::~HttpRequest()
{
    dropReply();
}

QNetworkAccessManager *HttpRequest::networkAccessManager()
{
    // A single manager is shared by every request and parented to the application. The QPointer
    // lets it be recreated if it has been destroyed.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects are followed, except a redirect from https to http.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

void HttpRequest::open(const QString &method, const QString &url, bool async)
{
    if (method.compare(u"GET"_s, Qt::CaseInsensitive) != 0)
        throw RuntimeError(RuntimeError::InvalidArgument, u"只支持 GET 请求"_s);
    if (!async)
        throw RuntimeError(RuntimeError::InvalidArgument, u"只支持异步请求"_s);
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty())
        throw RuntimeError(RuntimeError::InvalidArgument, u"无效的网址: "_s + url);
    // The previous reply is released before the reset, so its late signals cannot reach the new
    // request's state.
    dropReply();
    m_url = parsed;
    m_body.clear();
    m_status = 0;
    m_responded = false;
    m_bodyUnreadable = false;
    m_readyState = Opened;
}

void HttpRequest::send()
{
    // send may be called once per open.
    if (m_readyState != Opened || m_reply)
        throw RuntimeError(RuntimeError::InvalidArgument, u"请求未打开"_s);
    QNetworkRequest request(m_url);
    m_reply = networkAccessManager()->get(request);
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpRequest::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequest::onFinished);
}

void HttpRequest::abort()
{
    dropReply();
    // A completed request stays Completed. Any other state returns to Unsent, and no completed
    // signal is emitted.
    if (m_readyState != Completed && m_readyState != Unsent)
        m_readyState = Unsent;
}

std::optional<QByteArray> HttpRequest::responseBody() const
{
    if (m_bodyUnreadable)
        throw RuntimeError(RuntimeError::BodyUnreadable, u"响应内容无法读取"_s);
    if (m_readyState != Completed || !m_responded)
        return std::nullopt;
    return m_body;
}

void HttpRequest::onMetaDataChanged()
{
    if (!m_reply || m_readyState == Completed)
        return;
    if (const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        status.isValid()) {
        m_status = status.toInt();
        m_responded = true;
        // qMax keeps a later metadata change from moving the state back from Loading.
        m_readyState = qMax(m_readyState, int(HeadersReceived));
    }
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // A declared length over the limit gives up before any of the body is read.
    if (known && length > MaxBodyBytes)
        giveUpBody();
}

void HttpRequest::onReadyRead()
{
    if (!m_reply || m_bodyUnreadable)
        return;
    m_responded = true;
    m_readyState = Loading;
    // The check runs before reading, so m_body never exceeds MaxBodyBytes.
    if (m_body.size() + m_reply->bytesAvailable() > MaxBodyBytes) {
        giveUpBody();
        return;
    }
    m_body += m_reply->readAll();
}

void HttpRequest::onFinished()
{
    if (!m_reply)
        return;
    if (!m_bodyUnreadable) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            m_status = status.toInt();
            m_responded = true;
        }
        if (m_body.size() + m_reply->bytesAvailable() > MaxBodyBytes) {
            giveUpBody();
            return;
        }
        m_body += m_reply->readAll();
        if (!m_body.isEmpty())
            m_responded = true;
        // Qt reports an error status as an error too; any other error after a response began
        // (connection lost, body that fails to decompress) leaves the body incomplete.
        if (m_responded && m_reply->error() != QNetworkReply::NoError && status.toInt() < 400) {
            m_bodyUnreadable = true;
            m_body = QByteArray();
        }
    }
    // After this, nothing the deleted reply emits can reach the slots.
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    m_readyState = Completed;
    Q_EMIT completed();
}

// Over the limit: stop the transfer now instead of reading on, and complete without a body.
void HttpRequest::giveUpBody()
{
    m_bodyUnreadable = true;
    m_body = QByteArray();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->disconnect(this);
    m_reply = nullptr;
    // The reply is disconnected and m_reply cleared before the abort, so the finished signal the
    // abort emits does not re-enter onFinished.
    reply->abort();
    reply->deleteLater();
    m_readyState = Completed;
    Q_EMIT completed();
}

// Aborts and releases the current reply without changing the ready state and without emitting
// completed.
void HttpRequest::dropReply()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
