/*
 * Turns the archive's CDX answer, collapsed by year, into CaptureYears, and converts CaptureYears
 * to and from the text the store keeps. parse checks the status and size, then the header, then
 * each row's start timestamp, skip count and optional end, adding 1 + skip to the row's year and
 * widening first and last. The same timestamp reader serves both directions, so any time before
 * 1996 or after next year is refused wherever it appears. fromText accepts only the shape toText
 * writes, and its first and last years must match the smallest and largest year in the map.
 */
#include "query/cdxanswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The web archive began in 1996; a capture dated before it, or after next year, is not real.
constexpr int FirstYear = 1996;
// More captures of one home page in one year than any site has.
constexpr qint64 MaxPerYear = 100'000'000;
// A limit on the stored text, checked before any splitting.
constexpr qsizetype MaxTextChars = 16 * 1024;

int lastPlausibleYear()
{
    return QDate::currentDate().year() + 1;
}

Failure garbled(const QString &why)
{
    return Failure{FailureCause::Unparsable, 0, why};
}

// A CDX timestamp: 4 to 14 digits, the missing tail taken as the start of the period.
std::optional<QDateTime> timestamp(QStringView text)
{
    if (text.size() < 4 || text.size() > 14)
        return std::nullopt;
    for (const QChar c : text) {
        // QChar::isDigit also accepts non-ASCII digits, and the second test keeps ASCII ones only.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    static const QString Start = u"00000101000000"_s;
    // The missing tail is taken from the start of the period: "2014" becomes "20140101000000", and
    // "201405" becomes "20140501000000".
    const QString full = text.toString() + QStringView(Start).mid(text.size());
    // Read as UTC from the start: a local-time reading could fall into a DST gap.
    const QDate date = QDate::fromString(full.left(8), u"yyyyMMdd"_s);
    const QTime time = QTime::fromString(full.mid(8), u"hhmmss"_s);
    // Impossible fields such as month 13 or hour 24 make the date or time invalid and are refused
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime when(date, time, Qt::UTC);
    const int year = when.date().year();
    if (year < FirstYear || year > lastPlausibleYear())
        return std::nullopt;
    return when;
}

QString stamp(const QDateTime &when)
{
    // Writes 14 UTC digits, the only length fromText accepts for first and last.
    return when.toUTC().toString(u"yyyyMMddhhmmss"_s);
}

} // namespace

int CaptureYears::total() const
{
    qint64 sum = 0;
    for (const int count : perYear)
        sum += count;
    // The sum is taken in 64 bits and clamped to the int range rather than wrapping.
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

QString CaptureYears::toText() const
{
    if (perYear.isEmpty())
        return u"-/-/"_s;
    QStringList years;
    for (auto it = perYear.cbegin(); it != perYear.cend(); ++it)
        years.append(QString::number(it.key()) + u':' + QString::number(it.value()));
    return stamp(first) + u'/' + stamp(last) + u'/' + years.join(u',');
}

std::optional<CaptureYears> CaptureYears::fromText(QStringView text)
{
    if (text.size() > MaxTextChars)
        return std::nullopt;
    if (text == u"-/-/")
        return CaptureYears{};
    const QList<QStringView> parts = text.split(u'/');
    // Both times must be the full 14 digits that stamp writes; shorter forms valid in CDX rows are
    // refused here.
    if (parts.size() != 3 || parts[0].size() != 14 || parts[1].size() != 14)
        return std::nullopt;
    const std::optional<QDateTime> first = timestamp(parts[0]);
    const std::optional<QDateTime> last = timestamp(parts[1]);
    if (!first || !last || *last < *first)
        return std::nullopt;
    CaptureYears years;
    years.first = *first;
    years.last = *last;
    const QList<QStringView> entries = parts[2].split(u',');
    if (entries.size() > CdxAnswer::MaxRows)
        return std::nullopt;
    for (const QStringView entry : entries) {
        const qsizetype colon = entry.indexOf(u':');
        bool yearOk = false, countOk = false;
        // A colon at position 0, or no colon at all, leaves both flags false, so entries such as
        // ":5" or "2010" fail.
        const int year = colon > 0 ? entry.left(colon).toInt(&yearOk) : 0;
        const qint64 count = colon > 0 ? entry.mid(colon + 1).toLongLong(&countOk) : 0;
        // A repeated year is refused rather than summed.
        if (!yearOk || !countOk || year < FirstYear || year > lastPlausibleYear() || count < 1
            || count > MaxPerYear || years.perYear.contains(year))
            return std::nullopt;
        years.perYear.insert(year, int(count));
    }
    // perYear cannot be empty here: splitting always yields at least one entry, and an empty or
    // bad entry has already returned.
    if (years.perYear.firstKey() != first->date().year()
        || years.perYear.lastKey() != last->date().year())
        return std::nullopt;
    return years;
}

namespace CdxAnswer {

Outcome<CaptureYears> parse(int status, const QByteArray &body)
{
    if (status >= 400) {
        // The archive says why in a Java exception's name inside its error page.
        for (const char *exception :
             {"AdministrativeAccessControlException", "RobotAccessControlException"}) {
            // Only the first MaxBytes of the body are searched for the exception name.
            if (body.left(MaxBytes).contains(exception))
                return Failure{FailureCause::Blocked, status, QString::fromLatin1(exception)};
        }
        // A status for which Failure::ofStatus gives no failure falls back to HttpStatus.
        return Failure::ofStatus(status).value_or(Failure{FailureCause::HttpStatus, status, {}});
    }
    // Any status below 400 other than 200, such as a redirect, is an HttpStatus failure.
    if (status != 200)
        return Failure{FailureCause::HttpStatus, status, {}};
    // The size is checked before the JSON is parsed.
    if (body.size() > MaxBytes)
        return Failure{FailureCause::BodyTooLarge, 0, {}};
    if (body.trimmed().isEmpty())
        return Failure{FailureCause::EmptyBody, 0, {}};

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return garbled(u"not a JSON array"_s);
    const QJsonArray rows = document.array();
    if (rows.isEmpty())
        return CaptureYears{};
    // One row more than MaxRows is allowed, to count the header row.
    if (rows.size() > MaxRows + 1)
        return garbled(u"%1 rows"_s.arg(rows.size()));
    static const QJsonArray Header{u"timestamp"_s, u"skipcount"_s, u"endtimestamp"_s};
    // The header must match exactly, names and order alike.
    if (rows.first().toArray() != Header)
        return garbled(u"unexpected header row"_s);

    CaptureYears years;
    // Counts are summed in 64 bits. Each stays at or below MaxPerYear, so the int conversion at
    // the end fits.
    QMap<int, qint64> counts;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QJsonArray row = rows.at(i).toArray();
        if (row.size() < 2 || row.size() > 3)
            return garbled(u"row %1 has %2 fields"_s.arg(i).arg(row.size()));
        const std::optional<QDateTime> start = timestamp(row.at(0).toString());
        bool skipOk = false;
        // The skip count must arrive as a JSON string; a JSON number gives an empty string from
        // toString and fails the check.
        const qint64 skipped = row.at(1).toString().toLongLong(&skipOk);
        if (!start || !skipOk || skipped < 0 || skipped >= MaxPerYear)
            return garbled(u"row %1 is not a year of captures"_s.arg(i));
        // Without skipped captures the server may leave the end out or write "-".
        QDateTime end = *start;
        const QString endText = row.size() == 3 ? row.at(2).toString() : QString();
        if (!endText.isEmpty() && endText != u"-"_s) {
            const std::optional<QDateTime> parsed = timestamp(endText);
            // An end must fall in the start's year and not before the start.
            if (!parsed || *parsed < *start || parsed->date().year() != start->date().year())
                return garbled(u"row %1 ends before it starts or in another year"_s.arg(i));
            end = *parsed;
        }
        const int year = start->date().year();
        qint64 &count = counts[year];
        // For example, a 2014 row with skip count "4" adds 5 captures to 2014. Several rows of the
        // same year add up.
        count += 1 + skipped;
        if (count > MaxPerYear)
            return garbled(u"too many captures in %1"_s.arg(year));
        // first is taken from start times and last from end times, so last can lie beyond every
        // start.
        if (!years.first.isValid() || *start < years.first)
            years.first = *start;
        if (!years.last.isValid() || end > years.last)
            years.last = end;
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        years.perYear.insert(it.key(), int(it.value()));
    return years;
}

} // namespace CdxAnswer
