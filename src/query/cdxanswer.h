#pragma once

#include "fetch/outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>

// The captures of a name's home page the archive holds, year by year. An empty map is an
// answer: the archive has none.
struct CaptureYears
{
    QMap<int, int> perYear; // year → captures that year (each at least 1)
    QDateTime first; // UTC; invalid when there are none
    QDateTime last;

    int total() const;
    bool isEmpty() const { return perYear.isEmpty(); }

    // "first/last/year:count,year:count…" with yyyyMMddhhmmss times, "-/-/" when empty: what
    // the store keeps. fromText refuses anything else, so a damaged value is asked again.
    QString toText() const;
    static std::optional<CaptureYears> fromText(QStringView text);

    bool operator==(const CaptureYears &) const = default;
};

// Reads the CDX server's JSON answer to a query collapsed by year with skip counts: a header
// row ["timestamp","skipcount","endtimestamp"], then one row per year. `[]` means no captures.
// A blocked site (an error status whose body names the access-control exception) is a
// Blocked failure; any other shape, or years and counts no archive could hold, is Unparsable.
namespace CdxAnswer {

// Rows beyond this are no yearly answer (the archive is about thirty years old).
constexpr int MaxRows = 300;
constexpr qint64 MaxBytes = 256 * 1024;

Outcome<CaptureYears> parse(int status, const QByteArray &body);

} // namespace CdxAnswer
