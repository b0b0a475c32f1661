#pragma once

#include <QString>

#include <optional>
#include <utility>

// Why a request gave no answer. A failure is never shown as a value that could be an answer.
enum class FailureCause {
    Timeout, // the time limit passed
    Connection, // refused, reset, DNS, TLS: nothing usable came back
    EmptyBody, // completed without a body the service always sends
    BodyTooLarge, // the body passed its cap
    HttpStatus, // a status >= 400 from a service that answers with a status
    RateLimited, // 429, or a service's own "too fast" answer
    BotCheck, // a captcha or bot-check page instead of the answer
    Blocked, // the service refuses this name (robots, administrative block)
    Unparsable, // an answer that is not in the one shape the service always uses
    NotConfigured, // no host, key or list for the provider
    BadRequest, // no request could be made for this name
};

struct Failure
{
    FailureCause cause = FailureCause::Connection;
    int httpStatus = 0; // for HttpStatus and RateLimited, when known
    QString detail; // a few words more, for logs and the command-line program

    // The short cause a failed cell's tooltip shows: "超时", "连接失败", "HTTP 503", ...
    QString text() const;
    // The failure an HTTP status stands for: 429 a rate limit, any other status >= 400 itself;
    // nothing below 400.
    static std::optional<Failure> ofStatus(int status);
    bool operator==(const Failure &) const = default;
};

// A value that came from a request: the answer, or the failure that stood in its way.
template<typename T>
class Outcome
{
public:
    Outcome(T value) : m_value(std::move(value)) { }
    Outcome(Failure failure) : m_failure(std::move(failure)) { }

    bool isAnswer() const { return m_value.has_value(); }
    bool isFailure() const { return !isAnswer(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<T> m_value;
    std::optional<Failure> m_failure;
};
