#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// Lines of names a person typed, pasted or keeps in a file, made fit for the result table: white
// space trimmed, a web address reduced to its host, empty lines ignored, duplicates and lines that
// cannot be a domain name skipped and counted. Feed it in pieces or whole; it keeps first-seen
// order.
class DomainLines
{
public:
    // Takes every line of the text; CR LF, LF and CR each end a line.
    void addText(QStringView text);
    // Takes one line; true when it brought a domain not seen before.
    bool addLine(QStringView line);

    const QStringList &domains() const { return m_domains; }
    // Lines that held something yet brought no new domain: repeats and what is no domain name.
    int skipped() const { return m_skipped; }

    // The domain a line names, in lower case: white space, a URL's scheme, user, port, path,
    // query and a final dot dropped. Empty when what is left cannot be a domain name (at least
    // two labels of letters, digits and inner hyphens, within the DNS lengths, the last one
    // not all digits so an IP address is no name).
    static QString domainOf(QStringView line);

private:
    QStringList m_domains;
    QSet<QString> m_seen;
    int m_skipped = 0;
};
