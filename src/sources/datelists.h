#pragma once

#include <QDate>
#include <QStringList>

// The date choices of the search panel. Dates are written "yyyy-m-d" without leading zeros.
namespace DateLists {

inline constexpr int InternationalDefaultIndex = 1; // yesterday

QString formatDate(QDate date);

// "已经删除", today - 1 … today - 5, "即将删除", today, today + 1 … today + 4.
QStringList internationalDateList(QDate today);

// The registry publishes one file for each of these five days.
QStringList domesticDateList();

} // namespace DateLists
