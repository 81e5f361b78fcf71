#pragma once

// The present resident memory of the benchmark's process and a fresh start for its peak, read
// from /proc (Linux); the peak itself is peakResidentKiB() of budgetgenerator.h.

#include <QtGlobal>

#include <fstream>
#include <string>

namespace bench {

// The current resident set of this process in kB, or -1 where /proc is not available.
inline qint64 residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string text;
    while (std::getline(status, text)) {
        if (text.rfind("VmRSS:", 0) == 0)
            return std::stoll(text.substr(6));
    }
    return -1;
}

// Starts a new peak: the kernel's high-water mark falls back to the present resident set.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace bench
