#pragma once

#include <QObject>
#include <QString>

#include <memory>

class HttpRequest;
class XTimer;

// Fetches one page without blocking and reports the outcome once through HttpEvent: the body
// decoded with the charset, or a marker.
//
//   "失败"   the time limit passed before the request completed
//   "失败2"  completed without a body (nothing came back)
//   "失败3"  completed with a body under 3 bytes
//   "失败4"  the body could not be read or decoded (unknown charset, over 32 MiB)
//   ""       blank URL; raised inside SubIniData, no request made
//
// Owners hold the fetcher through the shared pointer create() gives and use a fresh one per
// fetch. While its own tick runs the fetcher keeps itself alive, so an owner may drop or replace
// it from inside its HttpEvent handler. A fetcher dropped in flight stops at once, silently.
// HttpEvent handlers must not throw.
class HTTPPage2 : public QObject, public std::enable_shared_from_this<HTTPPage2>
{
    Q_OBJECT

    struct Passkey
    {
    };

public:
    static std::shared_ptr<HTTPPage2> create();
    explicit HTTPPage2(Passkey);
    ~HTTPPage2() override;

    // Starts the fetch and returns at once. Throws RuntimeError when the URL is refused by the
    // request object, or 0x80047925 when no timer is available; no HttpEvent follows either.
    // TimeoutSeconds is the decimal text of a whole number of seconds ("10").
    void SubIniData(const QString &Url, const QString &Charset, const QString &TimeoutSeconds);
    // Abandons the fetch in flight; no HttpEvent follows.
    void StopByHand();
    // The HTTP status of the answer HttpEvent reports, set before it is raised; 0 when none
    // came (time limit, transport error, blank URL).
    int lastStatus() const { return m_lastStatus; }

Q_SIGNALS:
    void HttpEvent(QString &PageText);

private:
    void xTimer1_Tick();
    void raise(const QString &text);
    static QString DecodeBody(const QByteArray &bytes, const QString &charset);

    std::unique_ptr<HttpRequest> m_request;
    std::shared_ptr<XTimer> m_xTimer1;
    qint64 m_startTime = 0;
    QString m_charset;
    qint32 m_timeoutSeconds = 0;
    int m_lastStatus = 0;
};
