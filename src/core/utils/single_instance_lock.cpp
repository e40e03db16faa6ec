#include "core/utils/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace shelvora {

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::tryAcquire(const std::filesystem::path& dataFolder) {
    const auto file = dataFolder / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(fd));
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return nullptr;
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(error));
}

SingleInstanceLock::~SingleInstanceLock() { ::close(_fd); }

}  // namespace shelvora
