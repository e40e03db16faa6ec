#pragma once

#include <sys/resource.h>

namespace shelvora::bench {

// The most memory the process has held resident so far, in MiB.
inline double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace shelvora::bench
