/*
 * Turns a CNNIC-style WHOIS reply into a registration record or a failure. Rate-limit phrases are
 * looked for in the whole text first. After that, lines are scanned in order: a no-match, reserved
 * or prohibited line ends the scan at once. Any other line is split at its first colon into a
 * field and a value. The answer counts as a registered record only if a non-empty Domain Name line
 * was seen.
 */
#include "query/whoisanswer.h"

using namespace Qt::StringLiterals;

namespace {

// CNNIC writes times without a zone; they are Beijing time (inferred from known records).
QDateTime cnnicTime(QStringView text)
{
    // Example: "2011-03-02 14:05:00" parses and gets offset +8 h. Text in any other layout stays
    // invalid and gets no offset.
    QDateTime when = QDateTime::fromString(text.trimmed().toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    if (when.isValid())
        when.setOffsetFromUtc(8 * 3600);
    return when;
}

bool has(QStringView text, QStringView phrase)
{
    return text.contains(phrase, Qt::CaseInsensitive);
}

} // namespace

namespace WhoisAnswer {

Outcome<RegistrationRecord> read(QStringView text)
{
    if (has(text, u"Queried interval is too short") || has(text, u"Your access is too fast"))
        return Failure{FailureCause::RateLimited, 0, u"WHOIS"_s};

    RegistrationRecord record;
    bool named = false;
    for (QStringView line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.compare(u"no matching record.", Qt::CaseInsensitive) == 0
            || line.startsWith(u"No match for \"", Qt::CaseInsensitive))
            return RegistrationRecord{};
        if (has(line, u"in the reserved list")) {
            record.state = RegistrationRecord::State::Reserved;
            return record;
        }
        if (has(line, u"The domain you requested is prohibited")) {
            record.state = RegistrationRecord::State::Prohibited;
            return record;
        }
        // Only the first colon splits the line, so "Registration Time: 2011-03-02 14:05:00" keeps
        // the colons of its time. A line that starts with a colon, or has none, is skipped.
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QStringView field = line.left(colon).trimmed();
        const QStringView value = line.mid(colon + 1).trimmed();
        if (field.compare(u"Domain Name", Qt::CaseInsensitive) == 0 && !value.isEmpty())
            named = true;
        else if (field.compare(u"Domain Status", Qt::CaseInsensitive) == 0 && !value.isEmpty())
            record.statuses.append(value.toString());
        else if (field.compare(u"Registration Time", Qt::CaseInsensitive) == 0)
            record.registeredAt = cnnicTime(value);
        else if (field.compare(u"Expiration Time", Qt::CaseInsensitive) == 0)
            record.expiresAt = cnnicTime(value);
    }
    // Status or time lines without a Domain Name line still give Unparsable.
    if (!named)
        return Failure{FailureCause::Unparsable, 0, u"WHOIS text without a known answer"_s};
    // The drop stage is worked out only after every Domain Status line has been gathered.
    record.state = RegistrationRecord::dropStage(record.statuses);
    return record;
}

} // namespace WhoisAnswer
