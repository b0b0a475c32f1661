#pragma once

#include "fetch/outcome.h"

#include <QByteArray>
#include <QString>

// Fetches a page as the result of a plain call. The wait runs a nested event loop, so timers,
// other fetchers' HttpEvent handlers and the window go on working meanwhile; callers must be
// ready for that re-entrancy. Errors never leave these functions: a host that does not answer
// within the limit, a refused connection, a body that is empty, over 32 MiB or undecodable all
// give the empty text. The HTTP status is not looked at.

constexpr int DefaultSyncTimeoutSeconds = 10;

// Decodes the body as "UTF-8".
QString GetPageUtf8(const QString &url, int timeoutSeconds = DefaultSyncTimeoutSeconds);
// Decodes the body as "gb2312".
QString GetPageGb2312(const QString &url, int timeoutSeconds = DefaultSyncTimeoutSeconds);

// The same wait, telling a failure (time limit, nothing came back, HTTP status >= 400) apart
// from a page that came back, however short.
Outcome<QString> FetchPageUtf8(const QString &url, int timeoutSeconds = DefaultSyncTimeoutSeconds);
Outcome<QString> FetchPageGb2312(const QString &url,
                                 int timeoutSeconds = DefaultSyncTimeoutSeconds);

// The bytes read in the named charset (matched without regard to case); the empty text when
// the charset is unknown.
QString BytesToText(const QByteArray &bytes, const QString &charset);
