#pragma once

#include "clioptions.h"

#include <QIODevice>
#include <QStringList>

#include <cstdio>

class CliSession;

// `quorvel-cli measure`: the names of a file (or standard input) go into the result table, the
// chosen measures run through the query engine as "开始查询" would run them, and one line a
// name is printed. Returns the exit status: 0 when the run completed (failed cells are in the
// data), 1 when nothing could run (no name, no measure with a service, an unreadable file).
int runMeasureCommand(CliSession &session, const CliOptions &options, std::FILE *out);

// The names of one-a-line text: trimmed, empty lines and repeats dropped, in their order.
// `skipped` counts the lines that were not a name (white space inside) and the repeats.
QStringList namesOfLines(QIODevice &input, int *skipped);
