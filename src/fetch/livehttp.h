#pragma once

#include "fetch/outcome.h"
#include "fetch/servicetable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <utility>

// What a live service sent back.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QUrl url; // after the redirects that were followed
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name (case ignored); empty when absent.
    QByteArray header(const QByteArray &name) const;
};

namespace LiveHttp {
// The time limit of a request that sets none: 10 s unless the user chose another.
int defaultTimeoutMs();
void setDefaultTimeoutMs(int ms);
} // namespace LiveHttp

struct LiveRequest
{
    Service service = Service::Rdap; // routes the URL (ServiceTable::routedUrl) and paces it
    QUrl url; // the public address; an override sends the same path and query elsewhere
    QList<std::pair<QByteArray, QByteArray>> headers;
    qint64 maxBytes = qint64(8) * 1024 * 1024;
    int timeoutMs = LiveHttp::defaultTimeoutMs();
    // Statuses >= 400 that are answers for this service (RDAP: 404 means "not registered").
    QList<int> answerStatuses;
    // The pacer to go through; empty: the service's key.
    QString pacerKey;
};

// GET for the live providers: https with the system's certificates (plain http once the
// service is overridden), redirects followed only within the same host, a body cap, a time
// limit, and the service's pacer. A status >= 400 is a failure unless listed as an answer; a
// 429 pauses the pacer for its Retry-After (60 s when absent). A redirect to another host is
// not followed: the 3xx comes back as the answer, with its Location header, for the provider
// to judge. `done` runs once, on the calling thread, unless `context` is destroyed first.
namespace LiveHttp {

void get(const LiveRequest &request, QObject *context,
         std::function<void(Outcome<HttpAnswer>)> done);

// Parses a Retry-After value (seconds, or an HTTP date) into milliseconds; `fallbackMs` when
// it is missing or unreadable.
int retryAfterMs(const QByteArray &value, int fallbackMs);

} // namespace LiveHttp
