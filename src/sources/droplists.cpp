/*
 * Turns downloaded drop lists into screened domain names. decodeRegistryFile decodes a registry
 * file's text. poolNames reads "domain,date" lines, and dynadotNames reads a CSV whose domain and
 * date columns are found from its header row. Both give lower-cased (domain, date) pairs, with bad
 * rows skipped. screened keeps the pairs a Screen built from the panel accepts, each domain once,
 * in list order.
 */
#include "droplists.h"

#include "model/csvfields.h"

#include "deletionfile.h"
#include "searchpanel.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringTokenizer>

using namespace Qt::StringLiterals;

namespace DropLists {
namespace {

QDate readDate(QStringView text)
{
    // Anything after the first space or "T" is dropped, so "2011-03-02T10:00:00" and "2011-03-02
    // 10:00" both read as "2011-03-02".
    text = text.trimmed();
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u' ' || text[i] == u'T')
                return i;
        }
        return text.size();
    }();
    const QString date = text.left(end).toString();
    // Year first (2011-03-02, 2011/3/2) or last (3/2/2011).
    const bool yearFirst = date.size() > 4
        && std::all_of(date.cbegin(), date.cbegin() + 4, [](QChar c) { return c.isDigit(); });
    // Four leading digits followed by "-" or "/" read as year-first; anything else is read as
    // month/day/year, so "3/2/2011" is 2 March.
    if (yearFirst && (date[4] == u'-' || date[4] == u'/'))
        return QDate::fromString(date, date[4] == u'-' ? u"yyyy-M-d"_s : u"yyyy/M/d"_s);
    return QDate::fromString(date, u"M/d/yyyy"_s);
}

bool isDomain(QStringView name)
{
    const qsizetype dot = name.indexOf(u'.');
    // The name needs a dot that is neither first nor last and at most 253 characters. Letters and
    // digits are tested with QChar, so non-ASCII letters pass too.
    if (dot <= 0 || dot == name.size() - 1 || name.size() > 253)
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

template<typename Row> void eachLine(const QString &text, Row row)
{
    for (QStringView line : qTokenize(QStringView(text), u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank and whitespace-only lines never reach `row`.
        if (!line.trimmed().isEmpty())
            row(line);
    }
}

} // namespace

Screen Screen::fromPanel(const SearchPanel &panel)
{
    Screen screen;
    // A label such as "已经删除" gives an invalid day, which equals no parsed date, so such a screen
    // accepts nothing.
    screen.day = QDate::fromString(panel.dateText().trimmed(), u"yyyy-M-d"_s);
    static const char16_t *const suffixes[] = {u"com", u"net", u"org", u"cc"};
    const int suffix = panel.suffixChoice();
    // Any other suffix choice leaves the suffix empty, which no name with text after its dot can
    // match.
    screen.suffix = suffix >= SearchPanel::Com && suffix <= SearchPanel::Cc
        ? QString::fromUtf16(suffixes[suffix])
        : QString();
    const int length = panel.lengthChoice();
    // Length choice index 0 means 4 characters, and 0 means any length.
    screen.length = length >= 0 && length < SearchPanel::AllLengths ? length + 4 : 0;
    screen.letters = panel.letters();
    screen.digits = panel.digits();
    screen.keyword = panel.keyword().trimmed();
    return screen;
}

bool Screen::accepts(const DatedName &name) const
{
    if (name.date != day)
        return false;
    const qsizetype dot = name.domain.indexOf(u'.');
    // Everything after the first dot must equal the suffix, so "abc.co.uk" never matches "co".
    if (dot < 0 || QStringView(name.domain).mid(dot + 1) != suffix)
        return false;
    const QStringView part = QStringView(name.domain).left(dot);
    if (length && DeletionFile::characterCount(part) != length)
        return false;
    // The keyword is matched inside the name part only, ignoring case.
    if (!keyword.isEmpty() && !part.contains(keyword, Qt::CaseInsensitive))
        return false;
    // As the drop-catching sites read the ticks: letters alone keep names without digits,
    // digits alone keep names of digits only.
    bool hasLetter = false;
    bool hasDigit = false;
    for (QChar c : part) {
        hasLetter |= c.isLetter();
        hasDigit |= c.isDigit();
    }
    // Examples with only letters ticked: "abc" is kept and "abc123" is refused. With only digits
    // ticked, "123" is kept. A part of only hyphens has neither a letter nor a digit and is always
    // refused.
    return (hasLetter || hasDigit) && (!hasLetter || letters) && (!hasDigit || digits);
}

std::optional<QString> decodeRegistryFile(const QByteArray &bytes)
{
    // UTF-8 is tried first, and a leading byte order mark is stripped. If the bytes are not valid
    // UTF-8, GB18030 is tried. No text comes back when that codec is unavailable or also fails.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    text = gb.decode(bytes);
    if (!gb.isValid() || gb.hasError())
        return std::nullopt;
    return text;
}

Outcome<QList<DatedName>> poolNames(const QByteArray &text)
{
    QList<DatedName> names;
    bool anyLine = false;
    // Bytes are read as UTF-8 here, without the GB18030 fallback.
    eachLine(QString::fromUtf8(text), [&](QStringView line) {
        anyLine = true;
        // A line without a comma is skipped. The date is the second field, up to any third comma.
        const qsizetype first = line.indexOf(u',');
        if (first < 0)
            return;
        const QStringView rest = line.mid(first + 1);
        const qsizetype second = rest.indexOf(u',');
        const QString domain = line.left(first).trimmed().toString().toLower();
        const QDate date = readDate(second < 0 ? rest : rest.left(second));
        if (isDomain(domain) && date.isValid())
            names.append({domain, date});
    });
    // Empty input gives an empty list. Lines of which none parses give Unparsable.
    if (anyLine && names.isEmpty())
        return Failure{FailureCause::Unparsable, 0, u"no domain,date lines"_s};
    return names;
}

Outcome<QList<DatedName>> dynadotNames(const QByteArray &csv)
{
    QList<DatedName> names;
    qsizetype domainColumn = -1;
    qsizetype dateColumn = -1;
    bool header = true;
    eachLine(QString::fromUtf8(csv), [&](QStringView line) {
        const QStringList fields = csvFields(line);
        // The first non-blank line is always the header. The first "domain" or "domain name"
        // column and the first other column whose name contains "date" are used, so "Drop Date"
        // qualifies.
        if (header) {
            header = false;
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const QString name = fields[i].trimmed().toLower();
                if (domainColumn < 0 && (name == u"domain"_s || name == u"domain name"_s))
                    domainColumn = i;
                else if (dateColumn < 0 && name.contains(u"date"_s))
                    dateColumn = i;
            }
            return;
        }
        if (domainColumn < 0 || dateColumn < 0)
            return;
        // Rows too short to hold both columns are skipped.
        if (fields.size() <= std::max(domainColumn, dateColumn))
            return;
        const QString domain = fields[domainColumn].trimmed().toLower();
        const QDate date = readDate(fields[dateColumn]);
        if (isDomain(domain) && date.isValid())
            names.append({domain, date});
    });
    // A missing column fails even when the file was empty, since no header then set either column.
    if (domainColumn < 0 || dateColumn < 0)
        return Failure{FailureCause::Unparsable, 0, u"no domain and date columns"_s};
    return names;
}

bool looksLikeHtml(const QByteArray &body)
{
    // Only the first 512 bytes are looked at, trimmed and lower-cased.
    const QByteArray head = body.left(512).trimmed().toLower();
    return head.startsWith('<') || head.contains("<html");
}

QStringList screened(const QList<DatedName> &names, const Screen &screen)
{
    QStringList kept;
    // The first occurrence of each domain is kept and later repeats are dropped, keeping list
    // order.
    QSet<QString> seen;
    for (const DatedName &name : names) {
        if (screen.accepts(name) && !seen.contains(name.domain)) {
            seen.insert(name.domain);
            kept.append(name.domain);
        }
    }
    return kept;
}

} // namespace DropLists
