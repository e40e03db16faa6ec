#pragma once

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace shelvora::testing {

// A crash seam as the modules take it: called with the name of each moment of the work.
using CrashMoment = std::function<void(std::string_view moment)>;

struct KilledChild {
    bool killed = false;
    int status = 0;
    // Every moment the child reached, in order, the one it died at included.
    std::vector<std::string> moments;
};

// Forks a child that runs `work` with a crash seam, and waits for it. The seam writes each moment
// to `log` as it goes (a killed child leaves no other trace) and kills the child with SIGKILL at
// the `killAt`-th moment whose name passes `counts` (never when killAt is 0). The child opens its
// own store inside `work`: the parent's connection must be closed before and reopened after.
inline KilledChild runInKilledChild(const std::filesystem::path& log, int killAt,
                                    const std::function<bool(std::string_view)>& counts,
                                    const std::function<void(const CrashMoment&)>& work) {
    std::filesystem::remove(log);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ofstream out(log);
        int reached = 0;
        const CrashMoment seam = [&](std::string_view moment) {
            out << moment << "\n" << std::flush;
            if (counts(moment) && ++reached == killAt) ::raise(SIGKILL);
        };
        try {
            work(seam);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    KilledChild child;
    ::waitpid(pid, &child.status, 0);
    child.killed = WIFSIGNALED(child.status);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) child.moments.push_back(line);
    return child;
}

}  // namespace shelvora::testing
