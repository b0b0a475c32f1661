#pragma once

#include "faultplan.h"
#include "simconfig.h"
#include "simdata.h"
#include "simservice.h"
#include "updateservice.h"
#include "whoislistener.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Every outside service of the program on one port, with switchable faults and a control
// endpoint under /_sim/. Runs on threads of its own, so a test can start it on port 0, read
// port() and talk to it from the same process:
//
//     SimServer sim;
//     sim.start(0);
//     ... "http://127.0.0.1:" + sim.port() ...
//     sim.stop(); // or let the destructor do it
class SimServer
{
    // cpp-httplib listens with a backlog of 5, so a burst of connections (the program opens
    // about ten at once) loses SYNs and waits out a 1 s retransmit. The listening socket is
    // protected, hence this subclass to widen the backlog.
    class Http : public httplib::Server
    {
    public:
        void widenBacklog();
    };

public:
    explicit SimServer(SimConfig config = {});
    ~SimServer();

    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Binds (port 0 picks a free one) and starts serving. False when the port cannot be bound.
    // A server starts once.
    bool start(int port = 0);
    // Returns promptly, also while connections are held by "hang" or "slow".
    void stop();

    bool isRunning() const;
    int port() const { return m_port; }
    int whoisPort() const { return m_whois.port(); }
    const std::string &bindAddress() const { return m_config.bindAddress; }
    std::string baseUrl() const;

    SimData &data() { return m_data; }
    FaultPlan &faults() { return m_faults; }
    UpdateService &updates() { return *m_updates; }
    // Called with the path of every request, on the server's threads, before it is answered;
    // set it before start(). Benchmarks count requests with it.
    void setRequestObserver(std::function<void(const std::string &path)> observer)
    {
        m_observer = std::move(observer);
    }

private:
    void serve(const httplib::Request &request, httplib::Response &response);
    void serveNormally(const httplib::Request &request, httplib::Response &response);
    void applyFault(const FaultRule &rule, const httplib::Request &request,
                    httplib::Response &response);
    void control(const httplib::Request &request, httplib::Response &response);
    void holdUntilGivenUp(const httplib::Request &request);
    // Sleeps unless the server stops first; false when it stops.
    bool pause(std::chrono::milliseconds duration);
    bool stopping() const { return m_stopping.load(); }
    void log(const httplib::Request &request, const std::string &what) const;

    SimConfig m_config;
    std::function<void(const std::string &path)> m_observer;
    SimData m_data;
    FaultPlan m_faults;
    UpdateService *m_updates = nullptr;
    std::vector<std::unique_ptr<SimService>> m_services;
    WhoisListener m_whois;

    Http m_http;
    std::thread m_thread;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
};
