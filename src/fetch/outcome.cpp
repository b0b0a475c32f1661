/*
 * Turns a Failure into the short text shown for it, and maps an HTTP status to the failure it
 * stands for. A status below 400 yields no failure, so callers treat it as an answer.
 */
#include "fetch/outcome.h"

using namespace Qt::StringLiterals;

QString Failure::text() const
{
    switch (cause) {
    case FailureCause::Timeout:
        return u"超时"_s;
    case FailureCause::Connection:
        return u"连接失败"_s;
    case FailureCause::EmptyBody:
        return u"回答为空"_s;
    case FailureCause::BodyTooLarge:
        return u"回答过大"_s;
    case FailureCause::HttpStatus:
        return u"HTTP %1"_s.arg(httpStatus);
    case FailureCause::RateLimited:
        // A RateLimited failure that comes from a service's own "too fast" page has no status. The
        // number is therefore shown only when it is known: 429 adds "(429)" to the text.
        return httpStatus > 0 ? u"请求过快 (%1)"_s.arg(httpStatus) : u"请求过快"_s;
    case FailureCause::BotCheck:
        return u"百度安全验证"_s;
    case FailureCause::Blocked:
        return u"服务拒绝查询"_s;
    case FailureCause::Unparsable:
        return u"无法解析的回答"_s;
    case FailureCause::NotConfigured:
        return u"未配置服务"_s;
    case FailureCause::BadRequest:
        return u"无法发出请求"_s;
    }
    // Reached only for a cause outside the listed enumerators, such as an integer cast into the
    // enum.
    return u"失败"_s;
}

std::optional<Failure> Failure::ofStatus(int status)
{
    // 429 is tested before the >= 400 range so that it becomes RateLimited rather than a plain
    // HttpStatus. For example, 503 gives HttpStatus with 503, and 302 gives nothing.
    if (status == 429)
        return Failure{FailureCause::RateLimited, 429, {}};
    if (status >= 400)
        return Failure{FailureCause::HttpStatus, status, {}};
    return std::nullopt;
}
