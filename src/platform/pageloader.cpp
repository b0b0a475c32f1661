#include "platform/pageloader.h"

#include "platform/charsetconverter.h"
#include "platform/httprequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Enough to bound what sits in Qt's buffer between two readyRead signals.
constexpr qint64 ReadBufferBytes = 1024 * 1024;
// A page with more frames than this is not a page the program needs to follow.
constexpr int MaxInnerFrames = 16;
constexpr int MaxRedirects = 10;

bool isHttp(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

struct Body
{
    QByteArray bytes;
    bool tooLarge = false;
    bool redirectedAway = false;
};

} // namespace

PageLoader::PageLoader(QObject *parent)
    : QObject(parent)
{ }

PageLoader::~PageLoader()
{
    dropAll();
}

void PageLoader::navigate(const QUrl &url)
{
    load("GET", url, {}, {});
}

bool PageLoader::allows(const QUrl &url) const
{
    if (m_site.isEmpty())
        return true;
    return url.host().compare(m_site.host(), Qt::CaseInsensitive) == 0
        && url.port() == m_site.port();
}

bool PageLoader::click(int index)
{
    const std::optional<FormSubmission> submission = m_document.click(index);
    // A form may send what was typed into it anywhere; only the site's own forms are sent.
    if (!submission || !allows(submission->url))
        return false;
    // Sites that check where a search came from expect the page that held the form.
    load(submission->method, submission->url, submission->body, m_document.url());
    return true;
}

void PageLoader::load(const QByteArray &method, const QUrl &url, const QByteArray &body,
                      const QUrl &referer)
{
    dropAll();
    const quint64 serial = ++m_loadSerial;
    m_requestedUrl = url;
    if (!isHttp(url) || !allows(url)) {
        // Completes like a failed load, but never inside the caller's own call.
        m_pendingEmpty = true;
        QTimer::singleShot(0, this, [this, serial] {
            if (serial != m_loadSerial || !m_pendingEmpty)
                return;
            m_pendingEmpty = false;
            completeTop(HtmlDocument::parse(QString(), m_requestedUrl, u"UTF-8"_s));
        });
        return;
    }
    QNetworkRequest request(url);
    if (isHttp(referer))
        request.setRawHeader("Referer", referer.toEncoded());
    auto received = std::make_shared<Body>();
    QNetworkReply *reply
        = startRequest(request, method, body, [received] { received->redirectedAway = true; });
    m_topReply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, received] {
        bool known = false;
        const qint64 length
            = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > MaxBodyBytes && !received->tooLarge) {
            received->tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, received] {
        if (received->tooLarge)
            return;
        if (received->bytes.size() + reply->bytesAvailable() > MaxBodyBytes) {
            received->tooLarge = true;
            received->bytes.clear();
            reply->abort();
            return;
        }
        received->bytes += reply->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, received] {
        if (reply != m_topReply)
            return;
        m_topReply = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
        // An aborted reply is closed and has nothing more to read.
        if (!received->tooLarge && reply->isOpen()) {
            if (received->bytes.size() + reply->bytesAvailable() > MaxBodyBytes)
                received->tooLarge = true;
            else
                received->bytes += reply->readAll();
        }
        const bool responded = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (received->tooLarge || received->redirectedAway || !responded) {
            completeTop(HtmlDocument::parse(QString(), m_requestedUrl, u"UTF-8"_s));
            return;
        }
        QString charset = HtmlDocument::charsetFromContentType(
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        if (!CharsetConverter::isKnown(charset))
            charset = HtmlDocument::sniffCharset(received->bytes);
        if (!CharsetConverter::isKnown(charset))
            charset = u"UTF-8"_s;
        const QString text = CharsetConverter::toText(received->bytes, charset);
        received->bytes = QByteArray();
        completeTop(HtmlDocument::parse(text, reply->url(), charset));
    });
}

QNetworkReply *PageLoader::startRequest(QNetworkRequest request, const QByteArray &method,
                                        const QByteArray &body,
                                        const std::function<void()> &refused)
{
    request.setTransferTimeout(m_timeoutMsecs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    QNetworkAccessManager *manager = HttpRequest::networkAccessManager();
    QNetworkReply *reply = nullptr;
    if (method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = manager->post(request, body);
    } else {
        reply = manager->get(request);
    }
    reply->setReadBufferSize(ReadBufferBytes);
    connect(reply, &QNetworkReply::redirected, this, [this, reply, refused](const QUrl &target) {
        const QUrl to = reply->url().resolved(target);
        if (allows(to) && !(reply->url().scheme() == u"https" && to.scheme() != u"https")) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        refused();
        reply->abort();
    });
    return reply;
}

// Inner frames are loaded only to be reported; their documents are not kept. The frames start
// before the top frame is reported, so that a caller who navigates away on that report drops
// them with the rest.
void PageLoader::completeTop(const HtmlDocument &document)
{
    m_document = document;
    QList<QUrl> frames = m_document.frameUrls();
    frames.removeIf([this](const QUrl &url) { return !allows(url); });
    for (const QUrl &url : frames.mid(0, MaxInnerFrames)) {
        QNetworkRequest request(url);
        request.setRawHeader("Referer", m_document.url().toEncoded());
        QNetworkReply *reply = startRequest(request, "GET", {}, [] {});
        const Frame frame{m_nextFrameId++};
        m_innerLoads.append({reply, frame});
        auto received = std::make_shared<qint64>(0);
        connect(reply, &QNetworkReply::readyRead, this, [reply, received] {
            // Only the completion matters: the bytes are dropped as they come, and a stream
            // that never ends is cut off.
            *received += reply->readAll().size();
            if (*received > MaxBodyBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, frame] {
            reply->disconnect(this);
            reply->deleteLater();
            m_innerLoads.removeIf([reply](const InnerLoad &load) { return load.reply == reply; });
            Q_EMIT documentComplete(frame);
        });
    }
    Q_EMIT documentComplete(topFrame());
}

void PageLoader::dropAll()
{
    m_pendingEmpty = false;
    drop(m_topReply);
    m_topReply = nullptr;
    const QList<InnerLoad> inner = std::exchange(m_innerLoads, {});
    for (const InnerLoad &load : inner)
        drop(load.reply);
}

void PageLoader::drop(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}
