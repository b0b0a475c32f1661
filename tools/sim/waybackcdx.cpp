/*
 * Answers the CDX query for one name. of() takes the name's registration from SimRegistration,
 * then draws a blocked flag and one capture summary per archived year from a generator seeded by
 * the name and the seed. answer() turns that into a 400 for a missing url, a 403 page for a
 * blocked name, "[]" for no captures, or one JSON row per year.
 */
#include "waybackcdx.h"

#include "simdata.h"
#include "simrandom.h"
#include "simregistration.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t waybackSalt = 0x776179626bULL; // "waybk"
constexpr int ArchiveBegan = 1996;

QDateTime between(SimRandom &random, const QDateTime &from, const QDateTime &to)
{
    const qint64 span = from.secsTo(to);
    // An empty or reversed span returns its start, so a year of one instant has first equal to
    // last.
    if (span <= 0)
        return from;
    return from.addSecs(qint64(random.unit() * double(span)));
}

QString stamp(const QDateTime &when)
{
    return when.toString(u"yyyyMMddhhmmss"_s);
}

const char BlockedBody[]
    = "<!DOCTYPE html>\n<html><head><title>Wayback Machine</title></head><body>\n"
      "<p>org.archive.wayback.exception.AdministrativeAccessControlException: "
      "Blocked Site Error</p>\n</body></html>\n";

} // namespace

WaybackCdx::Captures WaybackCdx::of(std::uint64_t seed, QStringView domain, QDate today)
{
    Captures captures;
    const SimRegistration registration = SimRegistration::of(seed, domain, today);
    if (!registration.registered)
        return captures;
    SimRandom random(SimRandom::hash(SimRegistration::unicodeName(domain), seed ^ waybackSalt));
    // Draws happen in a fixed order; adding or moving one changes every later value for each name.
    captures.blocked = random.below(15) == 0;
    // A name past its expiry went dark then; the others are up to today.
    const QDateTime now(today, QTime(0, 0), Qt::UTC);
    const QDateTime end
        = registration.stage == SimRegistration::Stage::Active ? now : registration.expires;
    QDateTime start = registration.created;
    if (start.date().year() < ArchiveBegan)
        start = QDateTime(QDate(ArchiveBegan, 1, 1), QTime(0, 0), Qt::UTC);
    // Capping at today's midnight keeps a future expiry from adding captures after today.
    const QDateTime stop = std::min(end, now);
    if (start >= stop) // registered too lately to have been archived
        return captures;
    const int lastYear = stop.date().year();
    // A busy site is captured often every year, a quiet one a few times.
    const int busy = random.between(0, 3);
    for (int year = start.date().year(); year <= lastYear; ++year) {
        const bool edge = year == start.date().year() || year == lastYear;
        // Middle years are skipped with chance 0.15; the first and last years always get a row.
        if (!edge && random.chance(0.15))
            continue;
        const QDateTime yearStart
            = std::max(start, QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC));
        const QDateTime yearEnd
            = std::min(stop, QDateTime(QDate(year, 12, 31), QTime(23, 59, 59), Qt::UTC));
        Year y;
        y.first = between(random, yearStart, yearEnd);
        // The upper bound is 1 + busy² × 60: 1 for a quiet site (busy 0) and 541 for the busiest
        // (busy 3).
        const int skipped = random.between(0, 1 + busy * busy * 60);
        // With none skipped, the year has one capture and last equals first.
        y.last = skipped == 0 ? y.first : between(random, y.first, yearEnd);
        y.captures = 1 + skipped;
        captures.years.append(y);
    }
    return captures;
}

WaybackCdx::WaybackCdx(const SimData &data)
    : m_data(data)
{ }

bool WaybackCdx::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path != "/cdx/search/cdx")
        return false;
    const QString url = QString::fromStdString(request.get_param_value("url")).trimmed();
    if (url.isEmpty()) {
        reply.status = 400;
        reply.contentType = "text/plain";
        reply.body = "Error: url param missing\n";
        return true;
    }
    const Captures captures = of(m_data.seed(), url, m_data.today());
    if (captures.blocked) {
        reply.status = 403;
        reply.body = BlockedBody;
        return true;
    }
    reply.contentType = "application/json";
    if (captures.years.isEmpty()) {
        reply.body = "[]\n";
        return true;
    }
    // Written row by row, as the server does: one line per row.
    std::string body = R"([["timestamp","skipcount","endtimestamp"])";
    for (const Year &year : captures.years) {
        // The middle column is the skip count, captures - 1. Each row is compact JSON on its own
        // line.
        const QJsonArray row{stamp(year.first), QString::number(year.captures - 1),
                             stamp(year.last)};
        body += ",\n" + QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString();
    }
    body += "]\n";
    reply.body = std::move(body);
    return true;
}
