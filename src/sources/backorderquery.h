#pragma once

#include <QString>

#include <optional>

class SearchPanel;

// The backorder site's search: the query built from the panel, and the page count read back.
namespace BackorderQuery {

inline constexpr int NamesPerPage = 90;
// The most pages a search asks for, whatever count a page states. The site lists one day's
// deletions of .com, .net, .org and .cc: about 100,000 names on a heavy day, 1,112 pages.
// Twice that, 225,000 names, leaves room and still ends a search that a corrupt or hostile
// count ("共有 999999999999 个") would make endless.
inline constexpr qint64 MaxPages = 2500;

// The query after "?", from the panel as it stands.
QString queryFromPanel(const SearchPanel &panel);

// The name count a page of the site states ("共有 N 个"); every page of the site, one without
// results included, states it. None when the page does not.
std::optional<qint64> nameCount(const QString &page);

// Number of result pages for a summary page: its name count / 90, rounded to the nearest whole
// number (a half to the even one), plus one, and at most MaxPages. A page without a readable
// count gives 1.
qint64 pageTotal(const QString &summaryPage);

} // namespace BackorderQuery
