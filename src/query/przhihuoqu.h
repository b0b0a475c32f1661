#pragma once

#include "fetch/outcome.h"

#include <QString>

#include <optional>

// The toolbar PageRank service: the checksum it demands, the shape test deciding whether a
// domain is looked up at all, and the look-up itself.
namespace przhihuoqu {

// 32-bit logical shifts; n in 0 … 31.
quint32 ShiftLeft32(quint32 value, int n);
quint32 ShiftRight32(quint32 value, int n);

// "8" followed by the hash in lower-case hexadecimal without leading zeros. Meant for texts
// that passed IsHostName; other characters count with their UTF-16 code.
QString PageRankChecksum(const QString &text);

// Two or more dot-separated labels, then optionally ":", a port and one "/"; nothing else.
bool IsHostName(const QString &text);

// The rank as cut from the service's reply (one or two characters, possibly not a number); a
// failure when the look-up failed, the reply is empty, or it is not the service's one-line
// shape ("Rank_1:1:N").
// Waits in a nested event loop, so handlers of other fetchers run meanwhile.
Outcome<QString> LookupPageRank(const QString &domain);

} // namespace przhihuoqu
