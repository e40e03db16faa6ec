#pragma once

#include <time.h>

#include <fstream>
#include <string>
#include <string_view>

// What the benchmark's process has spent so far, from the system's own counters.
namespace shelvora::bench {

// A field of /proc/self/io ("rchar:" read from files, the system's cache included; "read_bytes:"
// read from the disk), in bytes, or a count ("syscr:" read calls); 0 where the system keeps none.
inline long long processIoBytes(std::string_view field) {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == field) return value;
    }
    return 0;
}

// CPU time of the clock (CLOCK_THREAD_CPUTIME_ID: the calling thread's; CLOCK_PROCESS_CPUTIME_ID:
// every thread's), in milliseconds.
inline double cpuTimeMs(clockid_t clock) {
    timespec spent{};
    clock_gettime(clock, &spent);
    return static_cast<double>(spent.tv_sec) * 1000.0 + static_cast<double>(spent.tv_nsec) / 1e6;
}

}  // namespace shelvora::bench
