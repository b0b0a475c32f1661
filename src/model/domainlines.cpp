/*
 * Turns free text into a list of lower-case domain names. addText cuts the text into lines,
 * addLine drops blank ones and rejects repeats through m_seen (counting them in m_skipped), and
 * domainOf strips a line down to its host and checks it. Checking works on ASCII: a name in
 * another script is judged by its ACE form but kept as typed, in lower case.
 */
#include "domainlines.h"

#include <QUrl>

namespace {

// These are the DNS limits on a whole name and on one label.
constexpr qsizetype MaxNameLength = 253;
constexpr qsizetype MaxLabelLength = 63;

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Checks the ASCII form of a lower-case name.
bool isHostName(QStringView name)
{
    if (name.isEmpty() || name.size() > MaxNameLength)
        return false;
    int labels = 0;
    bool lastAllDigits = false;
    for (QStringView label : name.split(u'.')) {
        if (label.isEmpty() || label.size() > MaxLabelLength || label.front() == u'-'
            || label.back() == u'-')
            return false;
        lastAllDigits = true;
        for (QChar c : label) {
            if (!isAsciiAlnum(c) && c != u'-')
                return false;
            if (c < u'0' || c > u'9')
                lastAllDigits = false;
        }
        ++labels;
    }
    return labels >= 2 && !lastAllDigits;
}

} // namespace

void DomainLines::addText(QStringView text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = from;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        addLine(text.sliced(from, end - from));
        // CR followed by LF ends one line, not two, and a final line break adds no empty line.
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        from = end + 1;
    }
}

bool DomainLines::addLine(QStringView line)
{
    if (line.trimmed().isEmpty())
        return false;
    QString domain = domainOf(line);
    if (domain.isEmpty() || m_seen.contains(domain)) {
        ++m_skipped;
        return false;
    }
    m_seen.insert(domain);
    m_domains.append(std::move(domain));
    return true;
}

QString DomainLines::domainOf(QStringView line)
{
    QStringView host = line.trimmed();
    if (const qsizetype scheme = host.indexOf(u"://"); scheme >= 0)
        host = host.sliced(scheme + 3);
    // The three cuts are applied in turn, so whichever of them comes first wins: "a.com?x=/y"
    // keeps "a.com".
    for (QChar end : {u'/', u'?', u'#'}) {
        if (const qsizetype at = host.indexOf(end); at >= 0)
            host = host.first(at);
    }
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0)
        host = host.sliced(at + 1);
    if (const qsizetype at = host.indexOf(u':'); at >= 0)
        host = host.first(at);
    if (host.endsWith(u'.'))
        host.chop(1);

    QString name = host.toString().toLower();
    bool ascii = true;
    for (QChar c : std::as_const(name))
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return isHostName(name) ? name : QString();
    // A name in another script (中文.中国) is judged by the form the DNS carries.
    for (QChar c : std::as_const(name)) {
        // A non-ASCII character that is no letter, digit or mark, such as a full-width dot,
        // rejects the name before the ACE conversion.
        if (c.unicode() >= 0x80 && !c.isLetterOrNumber() && !c.isMark())
            return {};
    }
    const QString ace = QString::fromLatin1(QUrl::toAce(name));
    return isHostName(ace) ? name : QString();
}
