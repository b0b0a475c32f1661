#pragma once

// The process's own memory figures, for benchmarks that report what a step adds.

#include <fstream>
#include <string>

// A field of /proc/self/status in kB: "VmRSS", "VmHWM"; -1 when it cannot be read.
inline long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// The peak resident memory (VmHWM) counts from here on.
inline void resetPeakCounter()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
