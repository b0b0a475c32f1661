#pragma once

#include "fetch/outcome.h"

#include <QString>

#include <optional>

// The failure behind a page fetcher's report: its markers ("失败" time limit, "失败2" nothing
// came back, "失败3" a body under 3 bytes, "失败4" unreadable) or an HTTP status >= 400.
// Nothing for a page that came back whole.
std::optional<Failure> pageFailure(const QString &pageText, int httpStatus = 0);
