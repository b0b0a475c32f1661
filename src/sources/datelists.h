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

// The day a date choice names: "yyyy-m-d", or one of the registry's named days ("今天删除",
// "明天删除" …) counted from `today`. Invalid for any other text ("已经删除").
QDate dayOfChoice(const QString &choice, QDate today);

// The choice among `choices` that names `day`: its date, or the named day at that distance
// from `today`; empty when none does.
QString choiceOfDay(QDate day, QDate today, const QStringList &choices);

} // namespace DateLists
