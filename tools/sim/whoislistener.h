#pragma once

#include "faultplan.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class SimData;

// WHOIS on a loopback port of its own (RFC 3912): reads one "name\r\n" and answers in CNNIC's
// format from the same data as RDAP and the registrar check, then closes. The fault plan
// applies as to web requests; a WHOIS query looks to it like a request for "/whois/NAME", so
// names= and path=/whois rules reach it. Each connection has a thread of its own.
class WhoisListener
{
public:
    WhoisListener(const SimData &data, FaultPlan &faults, bool log);
    ~WhoisListener();

    WhoisListener(const WhoisListener &) = delete;
    WhoisListener &operator=(const WhoisListener &) = delete;

    // Port 0 picks a free one. False when the address cannot be bound.
    bool start(const std::string &bindAddress, int port);
    // Returns promptly, also while connections are held by "hang" or "slow".
    void stop();
    int port() const { return m_port; }

    // The text the registry answers for `name`.
    std::string answerFor(const std::string &name) const;

private:
    struct Connection
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    void serve(int fd);
    void applyFault(const FaultRule &rule, int fd, const std::string &name);
    bool pause(std::chrono::milliseconds duration);
    void reapFinished();

    const SimData &m_data;
    FaultPlan &m_faults;
    bool m_log;
    int m_listenFd = -1;
    int m_port = -1;
    std::thread m_acceptThread;
    std::list<std::unique_ptr<Connection>> m_connections; // touched by the accept thread only
    std::atomic<bool> m_stopping{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
};
