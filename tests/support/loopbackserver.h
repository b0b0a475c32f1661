#pragma once

// An HTTP server on 127.0.0.1 and a free port, run in its own thread, serving exactly what a
// test registers. Handlers run on server threads: share state through atomics or locks.
#include <httplib.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer
{
public:
    // Without keep-alive every request has its own connection, so that stop() need not wait
    // for idle connections to time out.
    explicit LoopbackServer(bool keepAlive = false)
    {
        if (!keepAlive)
            m_server.set_keep_alive_max_count(1);
        // Headers and body go out in separate writes; with Nagle's algorithm the body would
        // wait for the client's delayed acknowledgement.
        m_server.set_tcp_nodelay(true);
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    void get(const std::string &pattern, httplib::Server::Handler handler)
    {
        m_server.Get(pattern, std::move(handler));
    }

    // Serves `body` at `path` with the given status.
    void page(const std::string &path, const std::string &body, int status = 200,
              const std::string &contentType = "text/html")
    {
        get(path, [=](const httplib::Request &, httplib::Response &res) {
            res.status = status;
            res.set_content(body, contentType.c_str());
        });
    }

    // A path whose requests are never answered until the server stops.
    void hang(const std::string &path)
    {
        get(path, [this](const httplib::Request &, httplib::Response &res) {
            waitForStop();
            res.status = 503;
        });
    }

    // Blocks a handler until stop() begins, or for at most `limit`.
    void waitForStop(std::chrono::milliseconds limit = std::chrono::minutes(5))
    {
        std::unique_lock lock(m_mutex);
        m_stopping.wait_for(lock, limit, [this] { return m_stopRequested; });
    }

    bool stopping()
    {
        std::lock_guard lock(m_mutex);
        return m_stopRequested;
    }

    void start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("loopback server could not bind");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopRequested = true;
        }
        m_stopping.notify_all();
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    int port() const { return m_port; }
    QString url(const std::string &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromStdString(path);
    }

    httplib::Server &server() { return m_server; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopRequested = false;
};
