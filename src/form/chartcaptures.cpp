/*
 * Sends the chart's capture questions to the archive one at a time. `fetch()` asks at once when
 * idle; otherwise it overwrites a single waiting slot, so only the newest request survives. The
 * callback set up in `ask()` clears the busy flag, answers, then starts the waiting request.
 * `restart()` raises the generation, so answers from an old client are ignored.
 */
#include "chartcaptures.h"

#include "query/waybackarchive.h"

ChartCaptures::ChartCaptures(std::function<WaybackArchive *()> archive)
    : m_archive(std::move(archive))
{ }

void ChartCaptures::fetch(const QString &domain, RowHistorySource::CapturesDone done)
{
    if (m_busy) {
        // `emplace` replaces any earlier waiting request, whose callback is then never called.
        m_next.emplace(domain, std::move(done));
        return;
    }
    ask(domain, std::move(done));
}

void ChartCaptures::restart()
{
    ++m_generation;
    m_busy = false;
    m_next.reset();
}

void ChartCaptures::ask(const QString &domain, RowHistorySource::CapturesDone done)
{
    WaybackArchive *archive = m_archive();
    // With no archive, the caller gets a failed answer at once, and the object never becomes busy.
    if (!archive) {
        RowHistory none;
        none.captures = RowHistory::Captures::Failed;
        none.problem = Failure{FailureCause::NotConfigured, 0, {}}.text();
        done(none);
        return;
    }
    m_busy = true;
    // The archive runs the callback at once when the answer is at hand, or later; never after
    // it is gone, and this object goes before the archive client it asks.
    archive->captures(domain,
                      [this, generation = m_generation,
                       done = std::move(done)](const Outcome<CaptureYears> &outcome) {
                          // A stale answer is dropped here; `restart()` has already cleared the
                          // busy flag and the waiting request.
                          if (generation != m_generation)
                              return;
                          // The busy flag is cleared before `done` runs, so a `fetch` made from
                          // inside `done` asks at once instead of waiting.
                          m_busy = false;
                          RowHistory answer;
                          if (outcome.isAnswer()) {
                              answer.captures = RowHistory::Captures::Known;
                              answer.perYear = outcome.value().perYear;
                          } else {
                              answer.captures = RowHistory::Captures::Failed;
                              answer.problem = outcome.failure().text();
                          }
                          done(answer);
                          if (m_next) {
                              // The waiting request is moved out and the slot reset before
                              // `fetch`, because `fetch` may call `ask`, whose callback can run
                              // synchronously and refill the slot.
                              auto [nextDomain, nextDone] = std::move(*m_next);
                              m_next.reset();
                              fetch(nextDomain, std::move(nextDone));
                          }
                      });
}
