#include "core/services/key_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "core/config/paths.h"
#include "core/services/credential_store.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

struct HeldLock {
    int fd = -1;
    int depth = 0;
};

// The process-wide mutex; the held flocks are only touched by the thread that owns it.
std::recursive_mutex& processMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::map<fs::path, HeldLock>& heldLocks() {
    static std::map<fs::path, HeldLock> locks;
    return locks;
}

}  // namespace

KeyFileLock::KeyFileLock(const fs::path& keyFile) : _lockFile(keyFile.string() + ".lock") {
    processMutex().lock();
    HeldLock& held = heldLocks()[_lockFile];
    if (held.depth++ > 0) return;
    try {
        PathHelper::ensureDirectory(_lockFile.parent_path());
        held.fd = ::open(_lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (held.fd < 0) {
            throw CredentialStoreError("The key file lock cannot be opened: " + std::string(std::strerror(errno)));
        }
        int rc;
        while ((rc = ::flock(held.fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            const std::string reason = std::strerror(errno);
            ::close(held.fd);
            throw CredentialStoreError("The key file cannot be locked: " + reason);
        }
    } catch (...) {
        heldLocks().erase(_lockFile);
        processMutex().unlock();
        throw;
    }
}

KeyFileLock::~KeyFileLock() {
    auto it = heldLocks().find(_lockFile);
    if (--it->second.depth == 0) {
        ::close(it->second.fd);  // closing releases the flock
        heldLocks().erase(it);
    }
    processMutex().unlock();
}

}  // namespace shelvora
