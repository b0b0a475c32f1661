#pragma once

#include "fetch/outcome.h"

#include <QObject>
#include <QString>

#include <functional>

// WHOIS over TCP (RFC 3912) to the whois service's host: sends "name\r\n" and reads UTF-8 text
// until the server closes, within a time limit and a size cap, through the "whois" pacer and
// the application's proxy when that is SOCKS5.
// `done` runs once unless `context` is destroyed first.
namespace WhoisClient {

inline constexpr qint64 MaxAnswerBytes = 256 * 1024;

void query(const QString &name, QObject *context, std::function<void(Outcome<QString>)> done,
           int timeoutMs = 10000);

} // namespace WhoisClient
