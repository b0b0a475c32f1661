#pragma once

#include "fetch/outcome.h"

#include <QString>

#include <optional>

// Whether a classic service's page is one of the shapes that service always answers in: the
// result, or its own words for "nothing found". Any other page (an error page, garbled bytes, a
// stranger's page) is a failure, so it never turns into the measure's "X", "0" or "无".
namespace ClassicAnswer {

// The classic measures 0 … 7 in column order (Baidu index, Baidu links, PageRank relay, Yahoo
// links, Alexa rank, registrar check, ICP filing, related word).
std::optional<Failure> shapeFailure(int measure, const QString &page);

} // namespace ClassicAnswer
