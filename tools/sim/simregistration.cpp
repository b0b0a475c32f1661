/*
 * Builds a name's registry record. The name is normalised, DomainMeasures decides whether it is
 * registered, and a generator seeded from the name's hash draws its stage and dates, so repeated
 * lookups of one name agree.
 */
#include "simregistration.h"

#include "domainmeasures.h"
#include "simrandom.h"

#include <QUrl>

namespace {

constexpr std::uint64_t registrationSalt = 0x7265676973ULL; // "regis"

} // namespace

QString SimRegistration::unicodeName(QStringView domain)
{
    const QString key = DomainMeasures::key(domain);
    // Only keys holding an xn-- label are decoded, so punycode and Unicode queries for a name
    // reach the same key.
    return key.contains(u"xn--") ? QUrl::fromAce(key.toLatin1()) : key;
}

SimRegistration SimRegistration::of(std::uint64_t seed, QStringView domain, QDate today)
{
    const QString name = unicodeName(domain);
    SimRegistration r;
    r.registered = DomainMeasures::of(seed, name).registered;
    if (!r.registered)
        return r;
    SimRandom random(SimRandom::hash(name, seed ^ registrationSalt));
    const QTime time(random.between(0, 23), random.between(0, 59), random.between(0, 59));
    // A roll of 0 to 5 (6%) puts the name in redemption, 6 to 9 (4%) in pending delete, and the
    // rest are active, expiring 1 to 700 days ahead.
    const int roll = random.between(0, 99);
    QDate expires;
    // .com's course after expiry: up to 45 days of grace, 30 of redemption, 5 pending delete.
    if (roll < 6) {
        r.stage = Stage::Redemption;
        expires = today.addDays(-random.between(46, 74));
    } else if (roll < 10) {
        r.stage = Stage::PendingDelete;
        expires = today.addDays(-random.between(76, 80));
    } else {
        expires = today.addDays(random.between(1, 700));
    }
    // Creation falls 1 to 15 years, plus up to 364 days, before expiry; both dates share the drawn
    // time of day.
    const QDate created = expires.addYears(-random.between(1, 15)).addDays(-random.between(0, 364));
    r.created = QDateTime(created, time, Qt::UTC);
    r.expires = QDateTime(expires, time, Qt::UTC);
    return r;
}
