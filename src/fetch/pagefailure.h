#pragma once

#include "fetch/outcome.h"

#include <QString>

#include <optional>

// What went wrong with a page the asynchronous fetcher reported: its failure markers ("失败"
// time limit, "失败2" nothing came back, "失败3" under 3 bytes, "失败4" unreadable) and, when
// given, an HTTP status >= 400 (429 as a rate limit). A page that is neither is no failure here;
// an empty text (a blank URL, no request made) is none either.
std::optional<Failure> pageFailure(const QString &pageText, int httpStatus = 0);
