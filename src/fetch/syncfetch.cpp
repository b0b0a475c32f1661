#include "fetch/syncfetch.h"

#include "platform/charsetconverter.h"
#include "platform/eventpump.h"
#include "platform/httprequest.h"
#include "platform/runtimeerror.h"

using namespace Qt::StringLiterals;

namespace {

QString getPage(const QString &url, const QString &charset, int timeoutSeconds)
{
    try {
        HttpRequest request;
        request.open(u"GET"_s, url, true);
        request.send();
        const QDeadlineTimer deadline(qint64(qMax(0, timeoutSeconds)) * 1000, Qt::PreciseTimer);
        while (request.readyState() != HttpRequest::Completed && !deadline.hasExpired())
            EventPump::waitFor(&request, &HttpRequest::completed, deadline);
        if (request.readyState() != HttpRequest::Completed)
            return QString();
        const std::optional<QByteArray> body = request.responseBody();
        return body ? BytesToText(*body, charset) : QString();
    } catch (const RuntimeError &) {
        return QString();
    }
}

} // namespace

QString GetPageUtf8(const QString &url, int timeoutSeconds)
{
    return getPage(url, u"UTF-8"_s, timeoutSeconds);
}

QString GetPageGb2312(const QString &url, int timeoutSeconds)
{
    return getPage(url, u"gb2312"_s, timeoutSeconds);
}

QString BytesToText(const QByteArray &bytes, const QString &charset)
{
    try {
        return CharsetConverter::toText(bytes, charset);
    } catch (const RuntimeError &) {
        return QString();
    }
}
