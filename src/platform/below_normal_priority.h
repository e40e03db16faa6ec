#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace shelvora::platform {

// Runs `work` on a thread of its own below the normal scheduling priority and waits for it, so
// that long work started from a screen (a migration's analysis or publication) gives way to the
// interface thread whenever both want a processor, and takes what is left otherwise. Threads and
// programs the work starts inherit the lower priority. A thread of its own, because an ordinary
// program may lower a thread's priority but not raise it back: a pool thread would keep it for
// whatever ran on it next. What the work throws reaches the caller.
void runBelowNormalPriorityThread(const std::function<void()>& work);

template <typename Work>
std::invoke_result_t<Work&> runBelowNormalPriority(Work work) {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        runBelowNormalPriorityThread([&work] { work(); });
    } else {
        std::optional<Result> result;
        runBelowNormalPriorityThread([&work, &result] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Whether the calling thread runs below the normal priority (a test's check).
bool currentThreadBelowNormalPriority();

}  // namespace shelvora::platform
