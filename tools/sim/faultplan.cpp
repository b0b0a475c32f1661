/*
 * Parses fault rules from their text form, writes them back, and chooses the rule for each
 * request. parse splits a rule on commas, takes the first field as the mode and the rest as
 * key=value settings. FaultPlan keeps the rules under one mutex, and pick walks them in order,
 * filtering by path prefix, then names, then share. The share draw hashes the rule's index and the
 * target with the seed plus a per-target count, so set restarts those draws.
 */
#include "faultplan.h"

#include "simrandom.h"
#include "simtext.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <sstream>

namespace {

const std::pair<FaultMode, const char *> modeNames[] = {
    {FaultMode::Slow, "slow"},         {FaultMode::Hang, "hang"},
    {FaultMode::Empty, "empty"},       {FaultMode::TwoBytes, "twobytes"},
    {FaultMode::NotFound, "notfound"}, {FaultMode::Reset, "reset"},
    {FaultMode::Garbled, "garbled"},   {FaultMode::Huge, "huge"},
    {FaultMode::BotCheck, "botcheck"},
    {FaultMode::RateLimited, "ratelimit"},
};

// Always returns at least one part: an empty text gives one empty part and "a,,b" an empty middle
// part, so callers may read the first part without a check.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Stores the message only when the caller passed somewhere to put it, and returns false so a
// parser can return its result directly.
bool fail(std::string *error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

// A count with an optional K, M or G (binary) suffix.
bool parseSize(std::string_view text, std::uint64_t &value)
{
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'k':
        case 'K':
            unit = 1ull << 10;
            break;
        case 'm':
        case 'M':
            unit = 1ull << 20;
            break;
        case 'g':
        case 'G':
            unit = 1ull << 30;
            break;
        default:
            break;
        }
        if (unit != 1)
            text.remove_suffix(1);
    }
    // The suffix is removed first, so "40M" gives 40 × 2^20 = 41943040, while "", "M" alone or
    // "4x" fail because the number must fill all the remaining text.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    value *= unit;
    return true;
}

bool parseRule(std::string_view text, FaultRule &rule, std::string *error)
{
    const auto fields = split(text, ',');
    bool known = false;
    // Every mode name is compared. An empty rule text fails here with an empty mode name.
    for (const auto &[mode, name] : modeNames) {
        if (fields[0] == name) {
            rule.mode = mode;
            known = true;
        }
    }
    if (!known)
        return fail(error, "unknown fault mode '" + std::string(fields[0]) + "'");

    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            return fail(error, "expected key=value, got '" + std::string(field) + "'");
        const std::string_view key = field.substr(0, eq);
        const std::string value(field.substr(eq + 1));
        if (key == "share") {
            char *end = nullptr;
            rule.share = std::strtod(value.c_str(), &end);
            // strtod must consume all the text and give a value in 0..1; a NaN fails the range
            // test, as every comparison with it is false.
            if (value.empty() || *end != '\0' || !(rule.share >= 0.0 && rule.share <= 1.0))
                return fail(error, "share must be a number from 0 to 1");
        } else if (key == "names") {
            // A later names key replaces earlier names, and empty entries from doubled or trailing
            // ';' are dropped.
            rule.names.clear();
            for (std::string_view name : split(value, ';'))
                if (!name.empty())
                    rule.names.emplace_back(name);
        } else if (key == "ms") {
            const auto [end, ec]
                = std::from_chars(value.data(), value.data() + value.size(), rule.delayMs);
            if (ec != std::errc() || end != value.data() + value.size() || rule.delayMs < 0)
                return fail(error, "ms must be a whole number of milliseconds");
        } else if (key == "bytes") {
            if (!parseSize(value, rule.bytes))
                return fail(error, "bytes must be a size such as 40M");
        } else if (key == "path") {
            rule.pathPrefix = value;
        } else {
            return fail(error, "unknown fault key '" + std::string(key) + "'");
        }
    }
    return true;
}

bool contains(std::string_view haystack, const std::string &needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

} // namespace

int FaultRule::effectiveDelayMs() const
{
    // An explicit ms wins, even 0; without one only slow waits, 2000 ms.
    if (delayMs >= 0)
        return delayMs;
    return mode == FaultMode::Slow ? 2000 : 0;
}

std::optional<FaultRule> FaultRule::parse(std::string_view text, std::string *error)
{
    FaultRule rule;
    if (!parseRule(text, rule, error))
        return std::nullopt;
    return rule;
}

const char *FaultRule::modeName(FaultMode mode)
{
    for (const auto &[m, name] : modeNames)
        if (m == mode)
            return name;
    return "?";
}

std::string FaultRule::toSpec() const
{
    std::ostringstream out;
    out << modeName(mode);
    // Only settings that differ from their defaults are written, and bytes only for huge.
    if (share < 1.0)
        out << ",share=" << share;
    if (!names.empty()) {
        out << ",names=";
        for (std::size_t i = 0; i < names.size(); ++i)
            out << (i ? ";" : "") << names[i];
    }
    if (delayMs >= 0)
        out << ",ms=" << delayMs;
    if (mode == FaultMode::Huge)
        out << ",bytes=" << bytes;
    if (!pathPrefix.empty())
        out << ",path=" << pathPrefix;
    return out.str();
}

const char *FaultRule::syntaxHelp()
{
    return "  A fault is MODE[,KEY=VALUE]... with MODE one of\n"
           "    slow      answer normally after ms (default 2000)\n"
           "    hang      never answer; hold the connection until the client gives up or\n"
           "              the simulator stops\n"
           "    empty     200 with an empty body\n"
           "    twobytes  200 with a 2-byte body\n"
           "    notfound  the 512-byte 404 page\n"
           "    reset     close the connection without sending a byte\n"
           "    garbled   200 with bytes that decode neither as GB18030 nor as UTF-8\n"
           "    huge      200 with a streamed body of bytes (default 40M)\n"
           "    botcheck  Baidu's bot check: search requests (/s?wd=) get a 302 to\n"
           "              https://wappass.baidu.com/static/captcha/...; others answer as usual\n"
           "    ratelimit 429 with Retry-After: 1\n"
           "  and KEYs\n"
           "    share=F        fault only this share (0..1) of the matching requests\n"
           "    names=A;B      only requests whose path or query holds one of the names\n"
           "                   (quote the rule in a shell: the ; ends a command there)\n"
           "    ms=N           wait N ms before the fault's answer (any mode)\n"
           "    bytes=N[K|M|G] size of the huge body\n"
           "    path=P         only requests whose path starts with P (WHOIS queries\n"
           "                   look like /whois/NAME)\n"
           "  The first fault that matches a request decides it.\n";
}

FaultPlan::FaultPlan(std::uint64_t seed)
    : m_seed(seed)
{ }

void FaultPlan::set(std::vector<FaultRule> rules)
{
    std::lock_guard lock(m_mutex);
    m_rules = std::move(rules);
    // The counts are keyed by rule position, so new rules start their share draws afresh; add
    // keeps the counts of the rules already there.
    m_asked.clear();
}

void FaultPlan::add(FaultRule rule)
{
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

void FaultPlan::clear()
{
    set({});
}

std::vector<FaultRule> FaultPlan::rules() const
{
    std::lock_guard lock(m_mutex);
    return m_rules;
}

bool FaultPlan::mentions(const httplib::Request &request, const FaultRule &rule)
{
    if (rule.names.empty())
        return true;
    // The raw target holds names sent plainly; the decoded path and values hold names sent
    // percent-encoded, in UTF-8 or, as the GB2312 services get them, in GB bytes.
    for (const std::string &name : rule.names) {
        // Each name is tried as sent and in GB bytes: in the raw target, in the decoded path, then
        // in every parameter value. Parameter names are not searched.
        const std::string gb = SimText::toGb(QString::fromStdString(name));
        if (contains(request.target, name) || contains(request.path, name)
            || contains(request.path, gb))
            return true;
        for (const auto &[key, value] : request.params)
            if (contains(value, name) || contains(value, gb))
                return true;
    }
    return false;
}

std::optional<FaultRule> FaultPlan::pick(const httplib::Request &request)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const FaultRule &rule = m_rules[i];
        if (!rule.pathPrefix.empty() && request.path.rfind(rule.pathPrefix, 0) != 0)
            continue;
        if (!mentions(request, rule))
            continue;
        if (rule.share < 1.0) {
            const std::string key = std::to_string(i) + ' ' + request.target;
            // A long run with ever new targets must not grow the counts without bound.
            if (m_asked.size() > 100000)
                m_asked.clear();
            // Counting per rule and target makes repeats of one URL draw afresh: with share=0.3
            // about three in ten asks of the same URL fault, in the same pattern on every run with
            // that seed. Clearing at 100000 keys restarts every count.
            const std::uint64_t asked = m_asked[key]++;
            const std::uint64_t roll = SimRandom::mix(SimRandom::hash(key, m_seed) + asked);
            // The top 53 bits of the roll times 2^-53 give a fraction in [0, 1), and the rule is
            // passed over when that reaches share, so share=0 never faults.
            if (static_cast<double>(roll >> 11) * 0x1.0p-53 >= rule.share)
                continue;
        }
        return rule;
    }
    return std::nullopt;
}
