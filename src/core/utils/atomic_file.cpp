#include "core/utils/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace shelvora {
namespace fs = std::filesystem;

void writeFileAtomically(const fs::path& file, std::string_view content, FilePermissions permissions) {
    std::random_device random;
    const fs::path temporary = file.string() + ".tmp-" + std::to_string(random());
    const mode_t mode = permissions == FilePermissions::OwnerOnly ? 0600 : 0644;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // A system_error keeps the errno, so callers can tell a full disk from other failures; its text
    // reads as before ("cannot write <file>: No space left on device").
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + temporary.string());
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
        throw std::system_error(error, std::generic_category(), "cannot write " + file.string());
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
