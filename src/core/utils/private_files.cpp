#include "core/utils/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace shelvora {
namespace fs = std::filesystem;
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

[[noreturn]] void fail(const char* what, const fs::path& file) {
    throw std::runtime_error(std::string("cannot ") + what + " " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

void createOwnerOnlyFileIfMissing(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST) fail("create", file);
}

void restrictFileToOwner(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return;
    if ((info.st_mode & 07777) != kOwnerOnly && ::chmod(file.c_str(), kOwnerOnly) != 0) fail("restrict", file);
}

void appendToOwnerOnlyFile(const fs::path& file, std::string_view text, bool truncate) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), kOwnerOnly);
    if (fd < 0) fail("open", file);
    bool ok = ::fchmod(fd, kOwnerOnly) == 0;
    size_t offset = 0;
    while (ok && offset < text.size()) {
        const ssize_t written = ::write(fd, text.data() + offset, text.size() - offset);
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) offset += static_cast<size_t>(written);
    }
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        errno = savedErrno;
        fail("write", file);
    }
}

}  // namespace shelvora
