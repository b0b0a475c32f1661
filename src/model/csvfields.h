#pragma once

#include <QStringList>
#include <QStringView>

// The fields of one CSV line: split at any of `separators` outside double quotes; a field that
// starts with a quote (after blanks) runs to its closing quote, with "" inside for a quote.
QStringList csvFields(QStringView line, QStringView separators = u",");

// One field as RFC 4180 writes it: in double quotes ("" for a quote) when it holds a comma, a
// quote or a line break, as it is otherwise.
QString csvQuoted(const QString &text);
