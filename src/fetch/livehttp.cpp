#include "fetch/livehttp.h"

#include "fetch/pacer.h"
#include "platform/httprequest.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

QByteArray HttpAnswer::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace LiveHttp {

namespace {
int g_defaultTimeoutMs = 10000;
}

int defaultTimeoutMs()
{
    return g_defaultTimeoutMs;
}

void setDefaultTimeoutMs(int ms)
{
    g_defaultTimeoutMs = ms;
}

int retryAfterMs(const QByteArray &value, int fallbackMs)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return fallbackMs;
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (ok)
        return int(std::clamp<qint64>(seconds, 0, 24 * 3600) * 1000);
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!when.isValid())
        return fallbackMs;
    return int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(when), 0,
                                  qint64(24) * 3600 * 1000));
}

namespace {

Failure transportFailure(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // setTransferTimeout aborts this way
        return {FailureCause::Timeout, 0, reply.errorString()};
    default:
        return {FailureCause::Connection, 0, reply.errorString()};
    }
}

// How much longer than the time limit a call waits on a reply that says nothing at all.
constexpr int SilenceSlackMs = 1000;

// One request from start to its single report.
class LiveCall : public QObject, public std::enable_shared_from_this<LiveCall>
{
public:
    LiveCall(LiveRequest request, QObject *context, std::function<void(Outcome<HttpAnswer>)> done,
             Pacer &pacer)
        : m_request(std::move(request))
        , m_context(context)
        , m_done(std::move(done))
        , m_pacer(pacer)
    { }

    void start()
    {
        const QUrl url = ServiceTable::routedUrl(m_request.service, m_request.url);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        request.setTransferTimeout(m_request.timeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, u"Quorvel/8.8"_s);
        for (const auto &[name, value] : m_request.headers)
            request.setRawHeader(name, value);
        m_reply = HttpRequest::networkAccessManager()->get(request);
        m_reply->setReadBufferSize(0);
        // The transfer time-out should end a silent transfer, but after a refused redirect Qt
        // has been seen to leave a reply that never finishes. A call that hears nothing of its
        // reply for the time limit and a little more ends as timed out, reply or not.
        m_silence.setSingleShot(true);
        m_silence.setInterval(m_request.timeoutMs + SilenceSlackMs);
        connect(&m_silence, &QTimer::timeout, this, &LiveCall::giveUp);
        const auto heard = [this] { m_silence.start(); };
        connect(m_reply, &QNetworkReply::metaDataChanged, this, heard);
        connect(m_reply, &QNetworkReply::readyRead, this, heard);
        connect(m_reply, &QNetworkReply::redirected, this, heard);
        m_silence.start();
        connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
            // Within the host the request went to, and never from https down to http.
            const QUrl from = m_reply->url();
            if (target.host().compare(from.host(), Qt::CaseInsensitive) == 0
                && target.port() == from.port()
                && !(from.scheme() == u"https"_s && target.scheme() != u"https"_s))
                Q_EMIT m_reply->redirectAllowed();
            else {
                // Refused: the reply must be ended, or it waits for a decision until the
                // connection happens to close. The 3xx with its Location is the answer.
                m_stoppedAtRedirect = true;
                m_reply->abort();
            }
        });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            if (m_reply->bytesAvailable() + m_body.size() > m_request.maxBytes) {
                m_tooLarge = true;
                m_reply->abort();
                return;
            }
            m_body += m_reply->readAll();
        });
        // The reply keeps the call alive until it is deleted itself.
        connect(m_reply, &QNetworkReply::finished, this,
                [this, keep = shared_from_this()] { finish(); });
    }

private:
    void giveUp()
    {
        if (m_finished)
            return;
        const std::shared_ptr<LiveCall> keep = shared_from_this(); // the reply held the call
        m_finished = true;
        m_pacer.release();
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
            m_reply->deleteLater();
        }
        if (m_context)
            m_done(Failure{FailureCause::Timeout, 0, {}});
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_silence.stop();
        m_pacer.release();
        m_reply->deleteLater();
        const QVariant statusAttribute
            = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The host asked everyone to slow down, whether or not this request's owner is still
        // there to hear the answer.
        if (statusAttribute.toInt() == 429)
            m_pacer.pauseFor(retryAfterMs(m_reply->rawHeader("Retry-After"), 60000));
        if (!m_context)
            return;
        if (!m_tooLarge && m_reply->bytesAvailable() + m_body.size() > m_request.maxBytes)
            m_tooLarge = true;
        if (m_tooLarge) {
            m_done(Failure{FailureCause::BodyTooLarge, 0, {}});
            return;
        }
        m_body += m_reply->readAll();
        if (!statusAttribute.isValid()) {
            m_done(transportFailure(*m_reply));
            return;
        }
        HttpAnswer answer;
        answer.status = statusAttribute.toInt();
        answer.body = std::move(m_body);
        answer.url = m_reply->url();
        for (const auto &pair : m_reply->rawHeaderPairs())
            answer.headers.append({pair.first, pair.second});
        if (!m_request.answerStatuses.contains(answer.status)) {
            if (const std::optional<Failure> failure = Failure::ofStatus(answer.status)) {
                m_done(*failure);
                return;
            }
        }
        // A transport error after a good status (reset in the middle of the body).
        if (m_reply->error() != QNetworkReply::NoError && answer.status < 300
            && !m_stoppedAtRedirect) {
            m_done(transportFailure(*m_reply));
            return;
        }
        m_done(std::move(answer));
    }

    LiveRequest m_request;
    QPointer<QObject> m_context;
    std::function<void(Outcome<HttpAnswer>)> m_done;
    Pacer &m_pacer;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_stoppedAtRedirect = false;
    bool m_finished = false; // reported, by the reply's end or by giving up
    QTimer m_silence;
};

} // namespace

void get(const LiveRequest &request, QObject *context,
         std::function<void(Outcome<HttpAnswer>)> done)
{
    Pacer &pacer = Pacer::forKey(request.pacerKey.isEmpty() ? ServiceTable::key(request.service)
                                                            : request.pacerKey);
    auto call = std::make_shared<LiveCall>(request, context, std::move(done), pacer);
    // The pacer holds the call until a slot is free; a call whose context went meanwhile is
    // never started and never reported.
    pacer.acquire(context, [call] { call->start(); });
}

} // namespace LiveHttp
