#pragma once

#include <QStringView>

#include <optional>

// Numbers as the result filter reads them from text: always with "." as the decimal point and
// no group separators, whatever the user's locale.
namespace CellNumber {

// A threshold typed by the user: the whole text, blanks around it allowed, is an optional
// sign, digits with at most one decimal point, and an optional exponent. Empty when it is not
// (nothing, letters, "1,000") or does not fit a double.
std::optional<double> threshold(QStringView text);

// The number a cell starts with, reading past blanks: "12abc" is 12, " 1 2 " is 12, and a cell
// that does not start with a number ("", "X", "无", "失败") is 0. Empty only when the number does
// not fit a double.
std::optional<double> leadingNumber(QStringView text);

// The count a whole cell states, as the services print counts: plain digits, "1,234" with
// group commas, a decimal part, or Chinese units ("2345万", "1.2万", "1亿2345万"). Blanks at
// either end are allowed. Empty for anything else ("", "X", "无", "失败", "8888.cn", "12abc").
std::optional<double> cellCount(QStringView text);

// The text without the spaces at either end.
QStringView trimSpaces(QStringView text);

// One or more of the digits 0 to 9 and nothing else.
bool isWholeNumber(QStringView text);

} // namespace CellNumber
