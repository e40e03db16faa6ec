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

AtomicFileWriter::AtomicFileWriter(const fs::path& file, FilePermissions permissions) : _file(file) {
    std::random_device random;
    _temporary = file.string() + ".tmp-" + std::to_string(random());
    const mode_t mode = permissions == FilePermissions::OwnerOnly ? 0600 : 0644;
    _fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // A system_error keeps the errno, so callers can tell a full disk from other failures; its text
    // reads as before ("cannot write <file>: No space left on device").
    if (_fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + _temporary.string());
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() noexcept {
    if (_fd < 0) return;
    ::close(_fd);
    _fd = -1;
    std::error_code ignored;
    fs::remove(_temporary, ignored);
}

void AtomicFileWriter::append(std::string_view bytes) {
    if (_fd < 0) throw std::system_error(EBADF, std::generic_category(), "cannot write " + _file.string());
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(_fd, bytes.data() + offset, bytes.size() - offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            discard();
            throw std::system_error(error, std::generic_category(), "cannot write " + _file.string());
        }
        offset += static_cast<std::size_t>(written);
    }
}

void AtomicFileWriter::commit() {
    if (_fd < 0) throw std::system_error(EBADF, std::generic_category(), "cannot write " + _file.string());
    bool ok = ::fsync(_fd) == 0;
    const int savedErrno = errno;
    ::close(_fd);
    _fd = -1;
    if (!ok || std::rename(_temporary.c_str(), _file.c_str()) != 0) {
        const int error = ok ? errno : savedErrno;
        std::error_code ignored;
        fs::remove(_temporary, ignored);
        throw std::system_error(error, std::generic_category(), "cannot write " + _file.string());
    }
}

void writeFileAtomically(const fs::path& file, std::string_view content, FilePermissions permissions) {
    AtomicFileWriter writer(file, permissions);
    writer.append(content);
    writer.commit();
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
