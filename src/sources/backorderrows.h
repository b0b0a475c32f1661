#pragma once

#include <QList>
#include <QString>

// The names on one result page of the backorder site, each with the word the site shows for it.
namespace BackorderRows {

struct Record
{
    QString domain;
    QString word;
};

// What every name cell of a result page begins with.
inline constexpr QStringView CellOpening = u"<td style=\"font-size:14px;\">";

// The host name that the site's links to the search engine carry before "/s?wd".
inline constexpr char16_t BaiduMarker[] = u"baidu.com/s?wd";

// The page's records in page order; none at all when one name cell is malformed.
QList<Record> parse(QStringView page);

} // namespace BackorderRows

// The records as text: domain, "||", word and CR LF for each.
QString ParseBackorderRows(const QString &page);
