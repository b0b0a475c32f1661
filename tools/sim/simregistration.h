#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>

// A name's record at its registry, as RDAP and WHOIS tell it. Whether it is registered comes
// from DomainMeasures, so the registrar check, RDAP and WHOIS agree; a seeded few of the
// registered names are expiring: in their redemption period or pending delete.
struct SimRegistration
{
    enum class Stage { Active, Redemption, PendingDelete };

    bool registered = false;
    Stage stage = Stage::Active;
    QDateTime created; // UTC
    QDateTime expires;

    // `domain` as DomainMeasures keys it; punycode labels are read back to Unicode first.
    static SimRegistration of(std::uint64_t seed, QStringView domain, QDate today);
    static QString unicodeName(QStringView domain);
};
