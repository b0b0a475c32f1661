#pragma once

#include "clioptions.h"

#include <QDate>
#include <QStringList>

#include <cstdio>

class CliSession;

// `quorvel-cli list`: one search, as the window's search panel would run it, and the listed
// names printed one a line. Returns the exit status: 0 when the list came whole, 1 when it
// failed or came incomplete (what did come is still printed), 2 for a day the source does not
// offer.
int runListCommand(CliSession &session, const CliOptions &options, std::FILE *out);

// The date choice of a list source for --date: the source's own text for that day ("2026-12-11",
// "明天删除" …), or an empty text when the source has no list for it. An empty `date` is today.
QString dateChoiceFor(const QString &date, QDate today, const QStringList &choices);
