#pragma once

#include "clioptions.h"

#include <cstdio>

class CliSession;

// `quorvel-cli history`: a stored day's lists, each name with the latest value of every
// measure the store holds, in csv or json lines like `measure` (with the list as a field after
// the domain). Returns 0, or 1 when the store holds no list for the day (or could not open).
int runHistoryCommand(CliSession &session, const CliOptions &options, std::FILE *out);
