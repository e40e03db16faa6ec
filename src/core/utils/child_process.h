#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// How a child process ended: its exit code (128 + the signal number when a signal ended it) and
// what it wrote to standard error (at most `maxErrorBytes`, the rest dropped).
struct ChildProcessOutcome {
    int exitCode = -1;
    std::string standardError;
};

struct ChildProcessOptions {
    std::filesystem::path workingDirectory;
    // A standard-output line longer than this is dropped whole, never kept growing.
    std::size_t maxLineBytes = 1024 * 1024;
    std::size_t maxErrorBytes = 64 * 1024;
};

// Starts an executable directly (no shell: arguments reach it exactly as given) with this
// process's environment, hands every line of its standard output to `onLine` as it arrives and
// collects standard error at the same time, so neither pipe can fill and stall the child. Returns
// when the child has exited and both pipes are closed. A line whose handling throws is skipped. Throws std::runtime_error when the child
// cannot be started.
ChildProcessOutcome runChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                    const ChildProcessOptions& options,
                                    const std::function<void(std::string_view line)>& onLine);

}  // namespace shelvora
