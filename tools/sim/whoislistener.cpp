/*
 * Runs a plain TCP WHOIS server beside the HTTP one. start() binds and starts an accept thread,
 * which gives each connection its own thread. That thread reads one query line, asks the shared
 * FaultPlan, and writes either a fault or a generated record. stop() sets m_stopping under
 * m_stopMutex and notifies, so pauses wake at once and polls notice within 100 ms. It then joins
 * the accept thread, which joins every connection thread first.
 */
#include "whoislistener.h"

#include "simdata.h"
#include "simrandom.h"
#include "simregistration.h"
#include "simtext.h"

#include <QString>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Reading stops once the query holds at least this many bytes, with or without a newline.
constexpr std::size_t MaxQueryBytes = 1024;

bool sendAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        // With MSG_NOSIGNAL, writing to a closed peer fails instead of raising SIGPIPE, and
        // sendAll returns false. EINTR retries, and a short send carries on from where it stopped.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

void closeWithReset(int fd)
{
    // Linger on with zero time makes close send RST instead of FIN.
    const linger abortive{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd);
}

bool peerGone(int fd)
{
    char byte;
    // Peeks one byte without taking it or blocking. 0 means the peer closed and a real error means
    // it is gone; no data yet means it is still there.
    const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0)
        return true;
    return got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

std::string timeText(const QDateTime &when)
{
    // Times are shown at UTC+8 whatever the host's zone.
    return when.toOffsetFromUtc(8 * 3600).toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString();
}

} // namespace

WhoisListener::WhoisListener(const SimData &data, FaultPlan &faults, bool log)
    : m_data(data)
    , m_faults(faults)
    , m_log(log)
{ }

WhoisListener::~WhoisListener()
{
    stop();
}

bool WhoisListener::start(const std::string &bindAddress, int port)
{
    // A second start while a socket is open fails.
    if (m_listenFd >= 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    if (getaddrinfo(bindAddress.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    // Each address from getaddrinfo is tried until one binds and listens. With port 0 the kernel
    // picks the port, which getsockname reads back.
    for (addrinfo *at = found; at && m_listenFd < 0; at = at->ai_next) {
        m_listenFd = ::socket(at->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listenFd < 0)
            continue;
        const int yes = 1;
        setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(m_listenFd, at->ai_addr, at->ai_addrlen) != 0
            || ::listen(m_listenFd, SOMAXCONN) != 0) {
            ::close(m_listenFd);
            m_listenFd = -1;
        }
    }
    freeaddrinfo(found);
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (m_listenFd < 0
        || getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return false;
    m_port = ntohs(address.ss_family == AF_INET6
                       ? reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port
                       : reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void WhoisListener::stop()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCondition.notify_all();
    if (m_listenFd >= 0)
        ::shutdown(m_listenFd, SHUT_RDWR); // wakes the accept loop's poll at once
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The socket is closed only after the join, so the accept loop never polls a descriptor number
    // that could have been reused.
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

bool WhoisListener::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_stopMutex);
    // True when the whole duration passed; false as soon as stop() has been called, including
    // before the wait began.
    return !m_stopCondition.wait_for(lock, duration, [this] { return m_stopping.load(); });
}

void WhoisListener::reapFinished()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void WhoisListener::acceptLoop()
{
    while (!m_stopping) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Finished connections are reaped only when a new one arrives; the rest are joined when
        // the loop ends.
        reapFinished();
        auto connection = std::make_unique<Connection>();
        Connection *raw = connection.get();
        connection->thread = std::thread([this, fd, raw] {
            serve(fd);
            raw->done = true;
        });
        m_connections.push_back(std::move(connection));
    }
    for (auto &connection : m_connections)
        connection->thread.join();
    m_connections.clear();
}

void WhoisListener::serve(int fd)
{
    // One line, within a few seconds, as a WHOIS server expects it.
    std::string query;
    // The loop runs at most 50 slices of 100 ms, about five seconds. It ends early on a newline,
    // the size limit, stop, or a closed or failed read, keeping what has arrived.
    for (int slices = 0; slices < 50 && !m_stopping && query.find('\n') == std::string::npos
         && query.size() < MaxQueryBytes;
         ++slices) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        query.append(buffer, std::size_t(got));
    }
    // Only the ends are trimmed, so "Example.COM\r\n" becomes "example.com", but a second line
    // would stay inside the name.
    const std::string name = QString::fromUtf8(query).trimmed().toLower().toStdString();

    // The query is dressed as a request with method WHOIS and path /whois/NAME, so FaultPlan rules
    // can match names the way they match HTTP paths.
    httplib::Request asLooksToFaults;
    asLooksToFaults.method = "WHOIS";
    asLooksToFaults.path = "/whois/" + name;
    asLooksToFaults.target = asLooksToFaults.path;
    if (const auto rule = m_faults.pick(asLooksToFaults)) {
        applyFault(*rule, fd, name);
        return;
    }
    const std::string text = answerFor(name);
    if (m_log)
        std::fprintf(stderr, "WHOIS %s -> %zu bytes\n", name.c_str(), text.size());
    sendAll(fd, text.data(), text.size());
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void WhoisListener::applyFault(const FaultRule &rule, int fd, const std::string &name)
{
    if (m_log)
        std::fprintf(stderr, "WHOIS %s -> %s\n", name.c_str(), FaultRule::modeName(rule.mode));
    // Every fault first waits its delay; a stop during the wait resets the connection at once.
    if (!pause(std::chrono::milliseconds(rule.effectiveDelayMs()))) {
        closeWithReset(fd);
        return;
    }
    std::string text;
    switch (rule.mode) {
    case FaultMode::Slow:
    case FaultMode::BotCheck: // Baidu's own fault: WHOIS answers as usual
        text = answerFor(name);
        break;
    case FaultMode::Hang:
        // The connection is held until the client closes it or the server stops, checked every 50
        // ms.
        while (pause(std::chrono::milliseconds(50)) && !peerGone(fd)) { }
        closeWithReset(fd);
        return;
    case FaultMode::Empty:
        break;
    case FaultMode::TwoBytes:
        text = "ok";
        break;
    case FaultMode::NotFound:
        text = SimText::notFoundPage();
        break;
    case FaultMode::Reset:
        closeWithReset(fd);
        return;
    case FaultMode::Garbled:
        text = SimText::undecodablePage();
        break;
    case FaultMode::RateLimited:
        text = "Queried interval is too short.\r\n";
        break;
    case FaultMode::Huge: {
        const std::string block(64 * 1024, 'x');
        // rule.bytes of 'x' are sent in 64 KiB blocks, the last one short. Sending ends early on a
        // failed send or a stop.
        for (std::uint64_t sent = 0; sent < rule.bytes && !m_stopping;) {
            const std::size_t size
                = std::size_t(std::min<std::uint64_t>(block.size(), rule.bytes - sent));
            if (!sendAll(fd, block.data(), size))
                break;
            sent += size;
        }
        closeWithReset(fd);
        return;
    }
    }
    sendAll(fd, text.data(), text.size());
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

std::string WhoisListener::answerFor(const std::string &name) const
{
    const QString domain = QString::fromStdString(name);
    // Empty text, text without a dot, and text with a blank are refused before any lookup.
    if (domain.isEmpty() || !domain.contains(u'.') || domain.contains(u' '))
        return "Invalid parameters\r\n";
    const SimRegistration r = SimRegistration::of(m_data.seed(), domain, m_data.today());
    if (!r.registered)
        return "no matching record.\r\n";

    static const char16_t *const registrars[] = {
        u"阿里云计算有限公司（万网）", u"北京新网数码信息技术有限公司", u"厦门易名科技股份有限公司",
        u"成都西维数码科技有限公司", u"北京东方网景信息科技有限公司"};
    static const char16_t *const holders[]
        = {u"张伟", u"王芳", u"李娜", u"刘洋", u"陈静", u"杭州某某网络科技有限公司"};
    // Seeded by name and seed, so repeat queries for one name get the same holder, registrar, ROID
    // digits and name servers.
    SimRandom random(SimRandom::hash(domain, m_data.seed() ^ 0x77686f6973ULL)); // "whois"
    QString status = u"clientTransferProhibited"_s;
    if (r.stage == SimRegistration::Stage::Redemption)
        status = u"redemptionPeriod"_s;
    else if (r.stage == SimRegistration::Stage::PendingDelete)
        status = u"pendingDelete"_s;
    const QString ns = random.chance(0.5) ? u"dns%1.hichina.com"_s : u"ns%1.dnspod.net"_s;
    // The nine-argument arg replaces %1 to %9 and leaves %10 and %11, which the second call fills.
    const QString text
        = u"Domain Name: %1\r\n"
          u"ROID: %2s10001s%3-cn\r\n"
          u"Domain Status: %4\r\n"
          u"Registrant: %5\r\n"
          u"Registrant Contact Email: %6@163.com\r\n"
          u"Sponsoring Registrar: %7\r\n"
          u"Name Server: %8\r\n"
          u"Name Server: %9\r\n"
          u"Registration Time: %10\r\n"
          u"Expiration Time: %11\r\n"
          u"DNSSEC: unsigned\r\n"_s
              .arg(domain, r.created.toString(u"yyyyMMdd"_s), random.digits(8), status,
                   QString::fromUtf16(random.pick(holders)), random.letters(8),
                   QString::fromUtf16(random.pick(registrars)), ns.arg(1), ns.arg(2))
              .arg(QString::fromStdString(timeText(r.created)),
                   QString::fromStdString(timeText(r.expires)));
    // The record goes out as UTF-8, not GB.
    return text.toUtf8().toStdString();
}
