/*
 * Fetches a page synchronously: it sends an asynchronous HttpRequest, pumps events until the
 * request completes or the deadline passes, then decodes the body in the given charset. The Fetch
 * functions return an Outcome in which a status >= 400 becomes a failure. The Get functions return
 * the text whatever the status, or an empty text on any failure.
 */
#include "fetch/syncfetch.h"

#include "platform/charsetconverter.h"
#include "platform/eventpump.h"
#include "platform/httprequest.h"
#include "platform/runtimeerror.h"

using namespace Qt::StringLiterals;

namespace {

struct Page
{
    int status = 0;
    QString text;
};

Outcome<Page> fetchPage(const QString &url, const QString &charset, int timeoutSeconds)
{
    try {
        HttpRequest request;
        request.open(u"GET"_s, url, true);
        request.send();
        // A negative timeout counts as zero, so the deadline has already expired and a request
        // that is not yet complete ends as a Timeout.
        const QDeadlineTimer deadline(qint64(qMax(0, timeoutSeconds)) * 1000, Qt::PreciseTimer);
        // Loops because a wait can end before completion. A quitting program ends the fetch as a
        // Connection failure.
        while (request.readyState() != HttpRequest::Completed && !deadline.hasExpired()) {
            if (EventPump::waitUntil(&request, &HttpRequest::completed, deadline)
                == EventPump::WaitEnd::Quitting)
                return Failure{FailureCause::Connection, 0, u"the program is quitting"_s};
        }
        if (request.readyState() != HttpRequest::Completed)
            return Failure{FailureCause::Timeout, 0, {}};
        // A completed request with no body counts as a connection failure.
        const std::optional<QByteArray> body = request.responseBody();
        if (!body)
            return Failure{FailureCause::Connection, 0, {}};
        // A charset that cannot take the bytes gives an empty text inside BytesToText, not a
        // failure here.
        return Page{request.status(), BytesToText(*body, charset)};
    } catch (const RuntimeError &) {
        return Failure{FailureCause::Connection, 0, u"unreadable body"_s};
    }
}

Outcome<QString> fetchAnswer(const QString &url, const QString &charset, int timeoutSeconds)
{
    const Outcome<Page> page = fetchPage(url, charset, timeoutSeconds);
    if (page.isFailure())
        return page.failure();
    // A 404 page, for example, becomes an HttpStatus failure even though it has text.
    if (const std::optional<Failure> failure = Failure::ofStatus(page.value().status))
        return *failure;
    return page.value().text;
}

QString getPage(const QString &url, const QString &charset, int timeoutSeconds)
{
    const Outcome<Page> page = fetchPage(url, charset, timeoutSeconds);
    // The status is ignored here, so an error page's text comes back as an answer.
    return page.isAnswer() ? page.value().text : QString();
}

} // namespace

QString GetPageUtf8(const QString &url, int timeoutSeconds)
{
    return getPage(url, u"UTF-8"_s, timeoutSeconds);
}

Outcome<QString> FetchPageUtf8(const QString &url, int timeoutSeconds)
{
    return fetchAnswer(url, u"UTF-8"_s, timeoutSeconds);
}

Outcome<QString> FetchPageGb2312(const QString &url, int timeoutSeconds)
{
    return fetchAnswer(url, u"gb2312"_s, timeoutSeconds);
}

QString GetPageGb2312(const QString &url, int timeoutSeconds)
{
    return getPage(url, u"gb2312"_s, timeoutSeconds);
}

QString BytesToText(const QByteArray &bytes, const QString &charset)
{
    try {
        // A conversion error gives an empty text, which a caller cannot tell apart from an empty
        // page.
        return CharsetConverter::toText(bytes, charset);
    } catch (const RuntimeError &) {
        return QString();
    }
}
