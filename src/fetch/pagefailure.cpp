#include "fetch/pagefailure.h"

using namespace Qt::StringLiterals;

std::optional<Failure> pageFailure(const QString &pageText, int httpStatus)
{
    if (pageText == u"失败"_s)
        return Failure{FailureCause::Timeout, 0, {}};
    if (pageText == u"失败2"_s)
        return Failure{FailureCause::Connection, 0, {}};
    if (pageText == u"失败3"_s)
        return Failure{FailureCause::EmptyBody, 0, {}};
    // A body over the fetcher's cap, a transport error in mid-body or bytes the charset cannot
    // take all end here; the marker does not tell them apart.
    if (pageText == u"失败4"_s)
        return Failure{FailureCause::Unparsable, 0, u"body unreadable"_s};
    return Failure::ofStatus(httpStatus);
}
