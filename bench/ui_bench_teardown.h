#pragma once

#include <functional>
#include <vector>

// Benchmarks of screens keep their pages in statics across cases. Widgets must go while the Qt
// application still exists, so each page registers its own removal here and the benchmark main
// runs them before the application ends.
namespace shelvora::bench {

inline std::vector<std::function<void()>>& uiBenchTeardowns() {
    static std::vector<std::function<void()>> teardowns;
    return teardowns;
}

inline void runUiBenchTeardowns() {
    auto& teardowns = uiBenchTeardowns();
    for (auto it = teardowns.rbegin(); it != teardowns.rend(); ++it) (*it)();
    teardowns.clear();
}

}  // namespace shelvora::bench
