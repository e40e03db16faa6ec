#pragma once

#include <filesystem>
#include <memory>

namespace shelvora {

// The lock one running application holds in its data folder for its whole run, so a second start
// on the same data finds it taken instead of working on the same files. The system releases it
// when the process ends, however it ends.
class SingleInstanceLock {
public:
    static constexpr const char* kFileName = ".instance.lock";

    // The held lock, or nothing when another process holds it. Throws std::runtime_error when the
    // lock file cannot be opened.
    static std::unique_ptr<SingleInstanceLock> tryAcquire(const std::filesystem::path& dataFolder);

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    explicit SingleInstanceLock(int fd) : _fd(fd) {}
    int _fd;
};

}  // namespace shelvora
