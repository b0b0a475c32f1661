#pragma once

#include <QStringList>

#include <functional>

class SearchPanel;

// Reading the registry's daily deletion file and screening its names.
namespace DeletionFile {

// The .cn and .com.cn names of the file, in file order: one line each, brackets removed, a
// carriage return before the line feed dropped; short lines and other suffixes skipped.
QStringList collectCandidates(const QString &file);

// A name part made only of the digits 0-9.
bool isNumeric(QStringView namePart);

// Length in characters as the user counts them (a CJK character outside the BMP is one).
qsizetype characterCount(QStringView text);

// The candidates that pass the panel's type, suffix and length choices, in order.
QStringList screen(const QStringList &candidates, const SearchPanel &panel);

// Both in one pass over the file, holding no name that does not pass: calls keep(name) for
// each candidate that passes, in file order (the view lasts only for the call), and returns
// the number of candidates, passing or not.
qsizetype screenFile(QStringView file, const SearchPanel &panel,
                     const std::function<void(QStringView name)> &keep);

} // namespace DeletionFile
