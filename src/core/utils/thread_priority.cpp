#include "core/utils/thread_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace shelvora {

#if defined(__linux__)
void lowerCurrentThreadPriority(int nice) {
    // On Linux the nice value belongs to each thread, named by its id as the "process".
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    const int wanted = std::clamp(nice, 1, 19);
    if (errno == 0 && current < wanted) setpriority(PRIO_PROCESS, thread, wanted);
}

int currentThreadNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 ? nice : 0;
}
#else
// Elsewhere a thread's share is lowered through the platform layer; core threads keep theirs.
void lowerCurrentThreadPriority(int) {}
int currentThreadNice() { return 0; }
#endif

}  // namespace shelvora
