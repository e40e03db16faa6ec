#include "platform/below_normal_priority.h"

#include <thread>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <pthread.h>
#include <sys/qos.h>
#elif defined(__linux__)
#include "core/utils/thread_priority.h"
#endif

namespace shelvora::platform {

namespace {

#if defined(__linux__) && !defined(_WIN32)
// A nice value gives the interface thread about three times this thread's share while both run.
constexpr int kBelowNormalNice = 5;
#endif

void lowerCurrentThreadPriority() {
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__APPLE__)
    pthread_set_qos_class_self_np(QOS_CLASS_UTILITY, 0);
#elif defined(__linux__)
    shelvora::lowerCurrentThreadPriority(kBelowNormalNice);
#endif
}

}  // namespace

void runBelowNormalPriorityThread(const std::function<void()>& work) {
    std::exception_ptr failure;
    std::thread thread([&work, &failure] {
        lowerCurrentThreadPriority();
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure) std::rethrow_exception(failure);
}

bool currentThreadBelowNormalPriority() {
#if defined(_WIN32)
    return GetThreadPriority(GetCurrentThread()) < THREAD_PRIORITY_NORMAL;
#elif defined(__APPLE__)
    qos_class_t qos = QOS_CLASS_UNSPECIFIED;
    int relative = 0;
    pthread_get_qos_class_np(pthread_self(), &qos, &relative);
    return qos == QOS_CLASS_UTILITY || qos == QOS_CLASS_BACKGROUND;
#elif defined(__linux__)
    return shelvora::currentThreadNice() > 0;
#else
    return false;
#endif
}

}  // namespace shelvora::platform
