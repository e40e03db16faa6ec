#include "core/utils/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace shelvora {
namespace fs = std::filesystem;

void writeFileAtomically(const fs::path& file, std::string_view content, FilePermissions permissions) {
    std::random_device random;
    const fs::path temporary = file.string() + ".tmp-" + std::to_string(random());
    const mode_t mode = permissions == FilePermissions::OwnerOnly ? 0600 : 0644;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw std::runtime_error("cannot create " + temporary.string() + ": " + std::strerror(errno));
    size_t offset = 0;
    bool ok = true;
    while (ok && offset < content.size()) {
        const ssize_t written = ::write(fd, content.data() + offset, content.size() - offset);
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) offset += static_cast<size_t>(written);
    }
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = ok ? errno : savedErrno;
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
    }
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

std::optional<std::string> readFileUpTo(const fs::path& file, std::uintmax_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char chunk[65536];
    while (in && text.size() <= maxBytes) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad() || text.size() > maxBytes) return std::nullopt;
    return text;
}

}  // namespace shelvora
