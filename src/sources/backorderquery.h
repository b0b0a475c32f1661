#pragma once

#include <QString>

class SearchPanel;

// The backorder site's search: the query built from the panel, and the page count read back.
namespace BackorderQuery {

inline constexpr int NamesPerPage = 90;

// The query after "?", from the panel as it stands.
QString queryFromPanel(const SearchPanel &panel);


// Number of result pages for a summary page: its name count / 90, rounded to the nearest whole
// number (a half to the even one), plus one. A page without a readable count gives 1.
qint64 pageTotal(const QString &summaryPage);

} // namespace BackorderQuery
