//===-- bench/PeakMemory.h - a measurement's own growth of the resident set -------===//
//
// Both benchmark programs measure peaks the same way. Header-only, as Machine.h: the
// editor's benchmark is its own program and links nothing of the library's.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include <fstream>
#include <string>

#include <malloc.h>

namespace VnBench {

/// A line of /proc/self/status in MiB ("VmHWM:", "VmRSS:").
inline double StatusMiB(const char* wanted) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

/// The peak resident set is a process-wide mark, and what ran before leaves memory
/// resident. Resetting the mark to the current resident set (Linux: writing 5 to
/// clear_refs) and subtracting that set makes the peak the measurement's own growth.
/// Returns the resident set the peak starts from, for PeakMiB.
inline double ResetPeak() {
    // Freed blocks an earlier measurement left in the heap would let a read grow into
    // them unseen; handing them back first makes the growth the read's own.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusMiB("VmRSS:");
}

/// The growth of the peak since ResetPeak returned `start`.
inline double PeakMiB(double start) {
    return StatusMiB("VmHWM:") - start;
}

} // namespace VnBench
