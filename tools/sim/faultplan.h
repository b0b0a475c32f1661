#pragma once

#include <httplib.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class FaultMode {
    Slow, // answer normally after a delay
    Hang, // never answer; hold the connection until the client or the server gives up
    Empty, // 200 with an empty body
    TwoBytes, // 200 with a body of two bytes
    NotFound, // the 404 page
    Reset, // close the connection without a byte
    Garbled, // bytes that decode in no charset the program uses
    Huge, // a body far too big to hold, streamed
    BotCheck, // Baidu's bot check: a 302 to its captcha page, for Baidu's search requests
    RateLimited, // 429 with Retry-After: 1 (WHOIS: CNNIC's "too short" line)
};

// One switched-on fault, written as "mode[,share=F][,names=a.cn;b.cn][,ms=N][,bytes=N][,path=P]".
struct FaultRule
{
    FaultMode mode = FaultMode::Slow;
    double share = 1.0; // of the matching requests, chosen by a seeded hash
    std::vector<std::string> names; // UTF-8; empty = every request
    int delayMs = -1; // before the fault's answer; -1 = the mode's default
    std::uint64_t bytes = 40ull << 20; // size of a huge body
    std::string pathPrefix; // empty = every path

    int effectiveDelayMs() const;

    static std::optional<FaultRule> parse(std::string_view text, std::string *error = nullptr);
    std::string toSpec() const;

    static const char *modeName(FaultMode mode);
    // Modes and keys of the syntax, for --help and the control page.
    static const char *syntaxHelp();
};

// The faults in force. The first rule that matches a request decides it. Which requests of a
// share are hit depends only on the seed, the request target and how often that target has
// been asked for, so a repeated run faults the same requests.
class FaultPlan
{
public:
    explicit FaultPlan(std::uint64_t seed = 2011);

    void set(std::vector<FaultRule> rules);
    void add(FaultRule rule);
    void clear();
    std::vector<FaultRule> rules() const;

    std::optional<FaultRule> pick(const httplib::Request &request);

private:
    static bool mentions(const httplib::Request &request, const FaultRule &rule);

    std::uint64_t m_seed;
    mutable std::mutex m_mutex;
    std::vector<FaultRule> m_rules;
    std::map<std::string, std::uint64_t> m_asked;
};
