/*
 * Runs the simulator's HTTP server on cpp-httplib alongside a WHOIS listener. Every GET or POST
 * goes to serve, which sends /_sim/ paths to control, applies a rule if FaultPlan picks one, and
 * otherwise asks each service in turn until one answers. Fault modes that need the raw socket find
 * it through /proc/self/fd. stop() sets m_stopping under m_stopMutex and wakes every pause(), so
 * delayed, held and streamed answers end before the listener thread is joined. Once stopped, the
 * server cannot be started again.
 */
#include "simserver.h"

#include "alexadata.h"
#include "alexasite.h"
#include "backordersearch.h"
#include "baidusearch.h"
#include "baidutoday.h"
#include "currentlists.h"
#include "deletionlookup.h"
#include "icplookup.h"
#include "openpagerankapi.h"
#include "pagerankrelay.h"
#include "rdapservice.h"
#include "registrarcheck.h"
#include "registryfiles.h"
#include "simtext.h"
#include "toolbarpagerank.h"
#include "trancoservice.h"
#include "waybackcdx.h"
#include "yahoosearch.h"

#include <QString>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// cpp-httplib hands handlers no socket, but "reset" and "hang" need the connection itself.
// The connection is the one socket of this process whose ends are the request's two addresses.
bool endpoint(const sockaddr_storage &address, std::string &host, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    // Only IPv4 and IPv6 addresses are read; any other family returns false, so findConnection
    // skips that socket.
    if (address.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    host = text;
    return true;
}

int findConnection(const httplib::Request &request)
{
    // Returns -1 when /proc/self/fd cannot be opened or no socket matches the request.
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent *entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // This skips descriptors 0 to 2 and the one readdir is reading through.
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // A listening socket fails getpeername, so only connected sockets are compared.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        std::string localHost, peerHost;
        int localPort = 0, peerPort = 0;
        // A match needs the local port, the peer port and the peer address to equal the request's;
        // the local address is not compared.
        if (endpoint(local, localHost, localPort) && endpoint(peer, peerHost, peerPort)
            && localPort == request.local_port && peerPort == request.remote_port
            && peerHost == request.remote_addr) {
            found = fd;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Drops the connection with a TCP reset and no byte sent. The descriptor is swapped for
// /dev/null rather than closed, so cpp-httplib's own close later cannot hit a descriptor that
// another thread has been given meanwhile; its write of the response fails on /dev/null.
void abortConnection(int fd)
{
    const linger abortive{1, 0};
    // Linger on with a zero timeout makes the socket's final close send a reset rather than a
    // normal close; dup2 below closes it by replacing fd.
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
        dup2(devNull, fd);
        close(devNull);
    } else {
        // Without /dev/null, shutdown ends both directions and leaves the descriptor for
        // cpp-httplib to close.
        shutdown(fd, SHUT_RDWR);
    }
}

bool peerGone(int fd)
{
    char byte;
    // Peeks one byte without consuming or blocking. A result of 0 means the client closed its
    // side, and an error other than would-block or interrupt means the socket failed. Pending
    // data, or none yet, both mean the client is still there.
    const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0)
        return true;
    return got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

// cpp-httplib cuts a value at its second "=", which a rule such as "huge,bytes=3M" has.
std::string rawParam(const std::string &target, const std::string &key)
{
    // Returns the percent-decoded value of the first pair that starts with key=, or an empty
    // string when there is no query or no such key; control treats that as no rule.
    const std::size_t mark = target.find('?');
    if (mark == std::string::npos)
        return {};
    const QByteArray query = QByteArray::fromStdString(target.substr(mark + 1));
    for (const QByteArray &pair : query.split('&')) {
        if (pair.startsWith(key + '='))
            return QByteArray::fromPercentEncoding(pair.mid(qsizetype(key.size()) + 1))
                .toStdString();
    }
    return {};
}

std::string statusText(const SimServer &server, const FaultPlan &faults, const std::string &version,
                       QDate today)
{
    // Every control request answers with this text: the address, today, the version, each fault
    // rule in its spec form, and a usage summary.
    std::ostringstream out;
    out << "quorvel-sim on " << server.baseUrl() << "\n"
        << "today " << today.toString(Qt::ISODate).toStdString() << "\n"
        << "version " << version << "\n";
    const auto rules = faults.rules();
    out << "faults " << rules.size() << "\n";
    for (const FaultRule &rule : rules)
        out << "  " << rule.toSpec() << "\n";
    out << "\ncontrol:\n"
           "  /_sim/fault?mode=M[&share=F][&names=A;B][&ms=N][&bytes=N][&path=P][&add=1]\n"
           "  /_sim/fault?rule=M,KEY=VALUE...[&add=1]   /_sim/fault?clear=1\n"
           "  /_sim/version?text=T\n"
           "  /_sim/date?day=yyyy-m-d   /_sim/date?day=today\n";
    return out.str();
}

} // namespace

// Raises the listening socket's backlog to SOMAXCONN after binding, so more pending connections
// can queue while every worker is busy.
void SimServer::Http::widenBacklog()
{
    // Calling listen() again on a listening socket only changes its backlog.
    ::listen(svr_sock_, SOMAXCONN);
}

SimServer::SimServer(SimConfig config)
    : m_config(std::move(config))
    , m_data(m_config.seed)
    , m_faults(m_config.seed)
    , m_whois(m_data, m_faults, m_config.log)
{
    // An invalid today in the config leaves SimData following the local clock.
    m_data.setToday(m_config.today);
    m_faults.set(m_config.faults);

    // A raw pointer is kept for /_sim/version; after the move below, m_services owns the object.
    auto updates = std::make_unique<UpdateService>(m_config.versionText);
    m_updates = updates.get();
    // serveNormally asks services in this order and the first to answer wins, so the order decides
    // which service gets a path that two of them accept.
    m_services.push_back(std::make_unique<RegistryFiles>(m_data, m_config.crlf));
    m_services.push_back(std::move(updates));
    m_services.push_back(std::make_unique<BackorderSearch>(m_data));
    m_services.push_back(std::make_unique<BaiduToday>(m_config.seed));
    m_services.push_back(std::make_unique<BaiduSearch>(m_config.seed));
    m_services.push_back(std::make_unique<IcpLookup>(m_config.seed));
    m_services.push_back(std::make_unique<YahooSearch>(m_config.seed));
    m_services.push_back(std::make_unique<ToolbarPageRank>(m_config.seed));
    m_services.push_back(std::make_unique<AlexaData>(m_config.seed));
    m_services.push_back(std::make_unique<AlexaSite>(m_config.seed));
    m_services.push_back(std::make_unique<RegistrarCheck>(m_config.seed));
    m_services.push_back(std::make_unique<PageRankRelay>(m_config.seed));
    m_services.push_back(std::make_unique<DeletionLookup>(m_data));
    m_services.push_back(std::make_unique<TrancoService>(m_data));
    m_services.push_back(std::make_unique<OpenPageRankApi>(m_config.seed));
    m_services.push_back(std::make_unique<RdapService>(m_data));
    m_services.push_back(std::make_unique<WaybackCdx>(m_data));
    m_services.push_back(std::make_unique<CurrentLists>(m_data));

    // A thread count of zero or less falls back to 32.
    const int threads = m_config.threads > 0 ? m_config.threads : 32;
    m_http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // cpp-httplib lets an idle keep-alive connection hold its worker until the idle limit
    // runs out, even after stop().
    m_http.set_keep_alive_timeout(2);
    // With at most one request per connection, every answer closes its connection.
    if (!m_config.keepAlive)
        m_http.set_keep_alive_max_count(1);
    m_http.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        serve(request, response);
    });
    // Forms may be posted; cpp-httplib reads a url-encoded body into the request's params.
    m_http.Post(".*", [this](const httplib::Request &request, httplib::Response &response) {
        serve(request, response);
    });
    if (m_config.log)
        m_http.set_logger([this](const httplib::Request &request, const httplib::Response &r) {
            log(request, std::to_string(r.status));
        });
}

SimServer::~SimServer()
{
    stop();
}

bool SimServer::start(int port)
{
    // A second start, or a start after stop(), is refused.
    if (m_thread.joinable() || stopping())
        return false;
    // A client that goes away mid-answer must not end the whole process.
    struct sigaction current;
    // Only the default SIGPIPE action is replaced, so a handler the host program installed stays
    // in place.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);

    // Port 0 lets cpp-httplib choose a free port. A failed bind gives m_port a value of 0 or less,
    // which the check below rejects.
    if (port == 0)
        m_port = m_http.bind_to_any_port(m_config.bindAddress);
    else
        m_port = m_http.bind_to_port(m_config.bindAddress, port) ? port : -1;
    if (m_port <= 0 || !m_whois.start(m_config.bindAddress, m_config.whoisPort))
        return false;
    m_http.widenBacklog();

    m_thread = std::thread([this] { m_http.listen_after_bind(); });
    // stop() does nothing to a server that is not listening yet, so wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every millisecond for up to five seconds and reports false if the server is still not
    // listening by then.
    while (!m_http.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_http.is_running();
}

void SimServer::stop()
{
    {
        std::lock_guard lock(m_stopMutex);
        // The flag is set under the mutex before notify_all, so a pause() between its predicate
        // check and its wait cannot miss the wake-up.
        m_stopping = true;
    }
    m_stopCondition.notify_all();
    // WHOIS stops first, then cpp-httplib stops accepting. The join waits for the listener thread,
    // which is why held and streamed answers watch the flag.
    m_whois.stop();
    m_http.stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool SimServer::isRunning() const
{
    return m_http.is_running() && !m_stopping.load();
}

std::string SimServer::baseUrl() const
{
    return "http://" + m_config.bindAddress + ":" + std::to_string(m_port);
}

bool SimServer::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_stopMutex);
    // Returns true when the whole duration has passed and false as soon as stop() is called;
    // callers treat false as a signal to give up.
    return !m_stopCondition.wait_for(lock, duration, [this] { return stopping(); });
}

void SimServer::log(const httplib::Request &request, const std::string &what) const
{
    if (m_config.log)
        std::fprintf(stderr, "%s %s -> %s\n", request.method.c_str(), request.target.c_str(),
                     what.c_str());
}

void SimServer::serve(const httplib::Request &request, httplib::Response &response)
{
    // An observer, when set, sees every path before control or fault handling.
    if (m_observer)
        m_observer(request.path);
    // Answers go out uncompressed: cpp-httplib would brotli-compress every answer the client
    // offers to take that way, which on loopback costs far more than it saves (a 20 MB list
    // took a minute) and made the simulator the bottleneck of every run. cpp-httplib reads
    // the header after this handler and has no switch of its own; the request object is the
    // server's own, non-const, for the length of this call.
    const_cast<httplib::Request &>(request).headers.erase("Accept-Encoding");
    // Control paths are never subject to fault rules.
    if (request.path.rfind("/_sim/", 0) == 0) {
        control(request, response);
        return;
    }
    if (const auto rule = m_faults.pick(request))
        applyFault(*rule, request, response);
    else
        serveNormally(request, response);
}

void SimServer::serveNormally(const httplib::Request &request, httplib::Response &response)
{
    // Each service gets a fresh SimReply, so a service that declines leaves nothing behind for the
    // next one.
    for (const auto &service : m_services) {
        SimReply reply;
        if (service->answer(request, reply)) {
            response.status = reply.status;
            response.set_content(reply.body, reply.contentType);
            return;
        }
    }
    // A path that no service claims gets the 404 page.
    response.status = 404;
    response.set_content(SimText::notFoundPage(), "text/html");
}

void SimServer::applyFault(const FaultRule &rule, const httplib::Request &request,
                           httplib::Response &response)
{
    // Every mode waits out the rule's delay first; if the server stops during the delay, the
    // connection is reset instead of answered.
    if (!pause(std::chrono::milliseconds(rule.effectiveDelayMs()))) {
        if (const int fd = findConnection(request); fd >= 0)
            abortConnection(fd);
        return;
    }
    switch (rule.mode) {
    case FaultMode::Slow:
        // Slow means the delay above followed by the normal answer.
        serveNormally(request, response);
        return;
    case FaultMode::Hang:
        holdUntilGivenUp(request);
        return;
    case FaultMode::Empty:
        response.set_content(std::string(), "text/html");
        return;
    case FaultMode::TwoBytes:
        response.set_content("ok", "text/html");
        return;
    case FaultMode::NotFound:
        response.status = 404;
        response.set_content(SimText::notFoundPage(), "text/html");
        return;
    case FaultMode::Reset:
        // If the socket cannot be found, the reset falls back to a 500 answer.
        if (const int fd = findConnection(request); fd >= 0) {
            log(request, "reset");
            abortConnection(fd);
        } else {
            response.status = 500;
        }
        return;
    case FaultMode::Garbled:
        response.set_content(SimText::undecodablePage(), "text/html");
        return;
    case FaultMode::BotCheck:
        // Requests that BaiduToday does not redirect get their normal answer after the delay.
        if (!BaiduToday::redirectToBotCheck(request, response))
            serveNormally(request, response);
        return;
    case FaultMode::RateLimited:
        response.status = 429;
        response.set_header("Retry-After", "1");
        response.set_content("Too Many Requests\n", "text/plain");
        return;
    case FaultMode::Huge: {
        // Streamed from one block, so a 40 MiB answer costs 64 KiB of memory.
        auto block = std::make_shared<std::string>();
        // The block is filled with repeated list lines and then cut to exactly 64 KiB, so it may
        // end mid-line.
        while (block->size() < 64 * 1024)
            *block += "abcdefghij.cn\nzhongguo.com.cn\n8888.cn\n";
        block->resize(64 * 1024);
        // cpp-httplib asks for the remaining length from each offset. Writing at most one block
        // per call repeats the block until rule.bytes have gone out, and returning false once
        // stopping ends the stream early.
        response.set_content_provider(
            rule.bytes, "text/plain",
            [this, block](std::size_t, std::size_t length, httplib::DataSink &sink) {
                if (stopping())
                    return false;
                return sink.write(block->data(), std::min(length, block->size()));
            });
        return;
    }
    }
}

void SimServer::holdUntilGivenUp(const httplib::Request &request)
{
    // fd may be -1; then only a stop ends the loop.
    const int fd = findConnection(request);
    log(request, "hang");
    // Look at the connection now and then; a client that gave up frees the worker.
    while (pause(std::chrono::milliseconds(50))) {
        if (fd >= 0 && peerGone(fd))
            break;
    }
    // The reset keeps cpp-httplib's empty response from reaching the client.
    if (fd >= 0)
        abortConnection(fd);
}

void SimServer::control(const httplib::Request &request, httplib::Response &response)
{
    auto bad = [&response](const std::string &message) {
        response.status = 400;
        response.set_content(message + "\n", "text/plain");
    };

    if (request.path == "/_sim/fault") {
        // clear takes precedence over rule or mode in the same request.
        if (request.has_param("clear")) {
            m_faults.clear();
        } else if (request.has_param("rule") || request.has_param("mode")) {
            // The rule is read from the raw target because of the value cutting described above.
            // With no rule, the spec is built from mode and the separate keys: mode=M&ms=300 gives
            // "M,ms=300".
            std::string text = rawParam(request.target, "rule");
            if (text.empty()) {
                text = request.get_param_value("mode");
                for (const char *key : {"share", "names", "ms", "bytes", "path"})
                    if (request.has_param(key))
                        text += std::string(",") + key + "=" + request.get_param_value(key);
            }
            std::string error;
            const auto rule = FaultRule::parse(text, &error);
            if (!rule)
                return bad(error);
            // With add, the rule is appended to the current ones; without it, the rule replaces
            // them all.
            if (request.has_param("add"))
                m_faults.add(*rule);
            else
                m_faults.set({*rule});
        }
    } else if (request.path == "/_sim/version") {
        if (request.has_param("text"))
            m_updates->setVersionText(request.get_param_value("text"));
    } else if (request.path == "/_sim/date") {
        const std::string day = request.get_param_value("day");
        // Without a day parameter nothing changes; an empty day or "today" returns to the local
        // clock.
        if (!request.has_param("day")) {
        } else if (day == "today" || day.empty()) {
            m_data.setToday(QDate());
        } else {
            const QDate date = QDate::fromString(QString::fromStdString(day), u"yyyy-M-d");
            if (!date.isValid())
                return bad("day must be yyyy-m-d or today");
            m_data.setToday(date);
        }
    }
    // Every control path that does not fail, including an unknown /_sim/ path or one with no
    // parameters, answers with the current status text.
    response.set_content(statusText(*this, m_faults, m_updates->versionText(), m_data.today()),
                         "text/plain; charset=utf-8");
}
