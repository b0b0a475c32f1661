/*
 * Runs one WHOIS query per call as an object that owns itself. query() builds a WhoisCall and asks
 * the whois pacer for a slot, and the grant calls start(). start() wires the socket and a
 * single-shot timer, then connects. The name is sent once connected, and bytes accumulate until
 * the server closes, the size cap is passed, an error arrives or the timer fires. Every one of
 * those paths goes through end(), which releases the pacer slot and reports the outcome.
 */
#include "fetch/whoisclient.h"

#include "fetch/pacer.h"
#include "fetch/servicetable.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

class WhoisCall : public QObject, public std::enable_shared_from_this<WhoisCall>
{
public:
    WhoisCall(QString name, QObject *context, std::function<void(Outcome<QString>)> done,
              int timeoutMs)
        : m_name(std::move(name))
        , m_context(context)
        , m_done(std::move(done))
        , m_timeoutMs(timeoutMs)
    { }

    void start()
    {
        // From here the object keeps itself alive for as long as the socket's signals may arrive;
        // end() gives up this reference.
        m_self = shared_from_this();
        const ServiceTable::Endpoint endpoint = ServiceTable::endpoint(Service::Whois);
        QString host = endpoint.host;
        // A bracketed IPv6 literal such as "[::1]" loses its first and last characters, because
        // connectToHost takes the bare address.
        if (host.startsWith(u'['))
            host = host.mid(1, host.size() - 2);
        connect(&m_socket, &QTcpSocket::connected, this,
                [this] { m_socket.write(m_name.toUtf8() + "\r\n"); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            m_answer += m_socket.readAll();
            // The check comes after appending, so the kept answer can pass the cap by one read
            // before the call fails.
            if (m_answer.size() > WhoisClient::MaxAnswerBytes)
                end(Failure{FailureCause::BodyTooLarge, 0, {}});
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            m_answer += m_socket.readAll();
            // An answer of nothing but whitespace counts as empty, not as a page.
            if (m_answer.trimmed().isEmpty())
                end(Failure{FailureCause::EmptyBody, 0, {}});
            else
                end(QString::fromUtf8(m_answer));
        });
        connect(&m_socket, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) {
                    if (error == QAbstractSocket::RemoteHostClosedError)
                        return; // disconnected() reports the answer
                    end(Failure{FailureCause::Connection, 0, m_socket.errorString()});
                });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            end(Failure{FailureCause::Timeout, 0, {}});
        });
        m_timer.start(m_timeoutMs);
        // Port 43 is plain TCP: a SOCKS5 proxy carries it like the web requests. An HTTP proxy
        // could only tunnel it with CONNECT, which proxies refuse for ports other than 443, so
        // then the socket goes direct rather than fail at the proxy.
        const bool socks = QNetworkProxy::applicationProxy().type() == QNetworkProxy::Socks5Proxy;
        m_socket.setProxy(socks ? QNetworkProxy(QNetworkProxy::DefaultProxy)
                                : QNetworkProxy(QNetworkProxy::NoProxy));
        m_socket.connectToHost(host, endpoint.port);
    }

private:
    void end(Outcome<QString> outcome)
    {
        // Several paths can reach end(), and abort() below may itself emit disconnected or
        // errorOccurred; the flag keeps the pacer release and the callback to a single run.
        if (m_ended)
            return;
        m_ended = true;
        m_timer.stop();
        m_socket.abort();
        Pacer::forKey(ServiceTable::key(Service::Whois)).release();
        // When context is gone the callback is skipped, but the pacer slot above has already been
        // released.
        if (m_context)
            m_done(std::move(outcome));
        // Freed once the socket's signal that brought us here has returned.
        QTimer::singleShot(0, [keep = std::move(m_self)] {});
    }

    QString m_name;
    QPointer<QObject> m_context;
    std::function<void(Outcome<QString>)> m_done;
    int m_timeoutMs;
    QTcpSocket m_socket;
    QTimer m_timer;
    QByteArray m_answer;
    bool m_ended = false;
    std::shared_ptr<WhoisCall> m_self;
};

} // namespace

namespace WhoisClient {

void query(const QString &name, QObject *context, std::function<void(Outcome<QString>)> done,
           int timeoutMs)
{
    auto call = std::make_shared<WhoisCall>(name, context, std::move(done), timeoutMs);
    // The call waits for the pacer's grant; the shared_ptr captured in the lambda keeps it alive
    // until start() takes its own reference.
    Pacer::forKey(ServiceTable::key(Service::Whois)).acquire(context, [call] { call->start(); });
}

} // namespace WhoisClient
