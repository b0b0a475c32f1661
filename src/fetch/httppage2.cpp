#include "fetch/httppage2.h"

#include "fetch/xtimer.h"
#include "platform/charsetconverter.h"
#include "platform/httprequest.h"
#include "platform/runtimeerror.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 PollIntervalMs = 10;

// Whole seconds of a clock that does not jump when the wall clock is set, so that the limit
// passes between TimeoutSeconds and TimeoutSeconds + 1 after the start.
qint64 clockSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<HTTPPage2> HTTPPage2::create()
{
    return std::make_shared<HTTPPage2>(Passkey());
}

HTTPPage2::HTTPPage2(Passkey) { }

HTTPPage2::~HTTPPage2()
{
    StopByHand();
}

void HTTPPage2::SubIniData(const QString &Url, const QString &Charset,
                           const QString &TimeoutSeconds)
{
    const std::shared_ptr<HTTPPage2> self = shared_from_this();
    StopByHand();
    m_lastStatus = 0;
    if (isBlank(Url)) {
        raise(QString());
        return;
    }

    m_request = std::make_unique<HttpRequest>();
    try {
        m_request->open(u"GET"_s, Url, true);
        m_request->send();
    } catch (...) {
        m_request.reset();
        throw;
    }

    m_xTimer1 = XTimer::create();
    m_xTimer1->onTick([weak = std::weak_ptr<HTTPPage2>(self)] {
        if (const std::shared_ptr<HTTPPage2> page = weak.lock())
            page->xTimer1_Tick();
    });
    m_xTimer1->setInterval(PollIntervalMs);
    m_xTimer1->setEnabled(true);

    m_startTime = clockSeconds();
    m_charset = Charset;
    // Anything but a whole number counts as 0: the limit passes at the next whole second.
    m_timeoutSeconds = TimeoutSeconds.trimmed().toInt();
}

void HTTPPage2::StopByHand()
{
    if (m_xTimer1) {
        m_xTimer1->setEnabled(false);
        m_xTimer1.reset();
    }
    m_request.reset();
}

void HTTPPage2::xTimer1_Tick()
{
    // Held until the tick ends: the owner may drop this fetcher inside HttpEvent.
    const std::shared_ptr<HTTPPage2> self = shared_from_this();
    if (!m_request)
        return;

    if (m_request->readyState() != HttpRequest::Completed) {
        if (clockSeconds() - m_startTime > m_timeoutSeconds) {
            m_request.reset();
            m_xTimer1->setEnabled(false);
            raise(u"失败"_s);
        }
        return;
    }

    m_lastStatus = m_request->status();
    QString text;
    try {
        const std::optional<QByteArray> body = m_request->responseBody();
        if (!body)
            text = u"失败2"_s;
        else if (body->size() < 3)
            text = u"失败3"_s;
        else
            text = DecodeBody(*body, m_charset);
    } catch (...) {
        text = u"失败4"_s;
    }

    // Raised before the timer stops: the slot stays busy, so no second tick arrives even if
    // the owner's handler lets events run.
    raise(text);
    if (m_xTimer1)
        m_xTimer1->setEnabled(false);
    m_request.reset();
}

void HTTPPage2::raise(const QString &text)
{
    QString pageText = text;
    Q_EMIT HttpEvent(pageText);
}

QString HTTPPage2::DecodeBody(const QByteArray &bytes, const QString &charset)
{
    return CharsetConverter::toText(bytes, charset);
}
