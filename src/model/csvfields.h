#pragma once

#include <QStringList>
#include <QStringView>

// The fields of one CSV line: split at any of `separators` outside double quotes; a field that
// starts with a quote (after blanks) runs to its closing quote, with "" inside for a quote.
QStringList csvFields(QStringView line, QStringView separators = u",");
