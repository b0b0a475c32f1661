#pragma once

#include "fetch/outcome.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SearchPanel;

// The keyless lists of names about to drop, in the formats their hosts publish, and the
// registry's current deletion files.
namespace DropLists {

struct DatedName
{
    QString domain; // lower case, as listed
    QDate date; // the day it drops
    bool operator==(const DatedName &) const = default;
};

// What the panel asks of a dated list.
struct Screen
{
    QDate day;
    QString suffix; // "com", "net"
    int length = 0; // characters of the name part; 0: any
    bool letters = true;
    bool digits = true;
    QString keyword; // in the name part, case ignored; empty: any

    static Screen fromPanel(const SearchPanel &panel);
    bool accepts(const DatedName &name) const;
};

// The registry's current file: UTF-8, or GB18030 when it is not valid UTF-8; none when it is
// neither.
std::optional<QString> decodeRegistryFile(const QByteArray &bytes);

// Pool.com's text: one "domain,M/D/YYYY 12:00:00 AM,..." a line. Lines of another shape (a
// header) are skipped; a text with lines but none of that shape is Unparsable.
Outcome<QList<DatedName>> poolNames(const QByteArray &text);

// Dynadot's CSV: a header row naming a domain column ("Domain" or "Domain Name") and a date
// column (the first whose name holds "date"); dates as YYYY-MM-DD, YYYY/MM/DD or M/D/YYYY,
// a time after them ignored. Fields may be quoted. No such header: Unparsable.
Outcome<QList<DatedName>> dynadotNames(const QByteArray &csv);

// A page where a list was expected (a bot check, a login page).
bool looksLikeHtml(const QByteArray &body);

// The names the screen accepts, in list order, each once.
QStringList screened(const QList<DatedName> &names, const Screen &screen);

} // namespace DropLists
