#include "core/utils/guarded_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace shelvora::guarded_files {

namespace fs = std::filesystem;

std::optional<fs::path> canonicalInside(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error || root.empty()) return std::nullopt;
    const fs::path canonical = fs::weakly_canonical(path, error);
    if (error) return std::nullopt;
    const fs::path relative = canonical.lexically_relative(root);
    if (relative.empty() || relative == "." || relative.is_absolute()) return std::nullopt;
    if (std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; })) {
        return std::nullopt;
    }
    return canonical;
}

ReadResult readRegularFile(const fs::path& path, std::size_t maxBytes, bool followLinks) {
    ReadResult result;
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        result.refusal = errno == ENOENT ? ReadRefusal::Missing
                         : errno == ELOOP ? ReadRefusal::NotRegular
                                          : ReadRefusal::Unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.refusal = ReadRefusal::NotRegular;
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        result.refusal = ReadRefusal::TooLarge;
        return result;
    }
    std::string bytes;
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The file grew past its size: read at most one byte beyond the cap.
            if (bytes.size() > maxBytes) break;
            bytes.resize(maxBytes + 1);
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            result.refusal = ReadRefusal::Unreadable;
            return result;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (filled > maxBytes) {
        result.refusal = ReadRefusal::TooLarge;
        return result;
    }
    bytes.resize(filled);
    result.bytes = std::move(bytes);
    return result;
}

std::optional<std::string> readStoredFile(const fs::path& folder, const fs::path& path, std::size_t maxBytes) {
    const auto inside = canonicalInside(folder, path);
    if (!inside) return std::nullopt;
    return readRegularFile(*inside, maxBytes).bytes;
}

bool hasImageHeader(std::string_view bytes) {
    const auto begins = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    return begins("\x89PNG\r\n\x1a\n") || begins("\xFF\xD8\xFF") || begins("GIF87a") || begins("GIF89a") ||
           (bytes.size() >= 12 && begins("RIFF") && bytes.substr(8, 4) == "WEBP") || begins("BM");
}

}  // namespace shelvora::guarded_files
