#include "core/utils/debug_print.h"

#include <cstdio>
#include <mutex>

namespace shelvora {

void debugPrint(std::string_view line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace shelvora
