#pragma once

#include "rowhistorysource.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class WaybackArchive;

// The history chart's captures: one question to the archive at a time, and only the newest
// selection waits behind it. The archive answers about one name every 2.5 s, so a user who
// clicks through twenty rows would otherwise queue twenty requests and wait behind all of them
// for the row still selected; the rows passed over are never asked (their answers would be
// dropped anyway).
class ChartCaptures
{
public:
    // `archive` gives the archive client of the time; nullptr when there is none.
    explicit ChartCaptures(std::function<WaybackArchive *()> archive);

    void fetch(const QString &domain, RowHistorySource::CapturesDone done);
    // The archive client was replaced: a question to the old one is never answered.
    void restart();

private:
    void ask(const QString &domain, RowHistorySource::CapturesDone done);

    std::function<WaybackArchive *()> m_archive;
    bool m_busy = false;
    quint64 m_generation = 0; // raised by restart(), so an old answer is known as such
    std::optional<std::pair<QString, RowHistorySource::CapturesDone>> m_next;
};
