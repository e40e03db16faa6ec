#include "core/database/legacy_migration/legacy_media_archive.h"

#include <cerrno>
#include <memory>
#include <vector>
#include <set>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "core/config/paths.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace fs = std::filesystem;

namespace shelvora::legacy_migration {

namespace {

constexpr const char* kUnsafeEntry = "The selected image ZIP contains an unsafe entry.";
constexpr const char* kTooLarge = "An image in the selected ZIP exceeds the safe size limit.";
constexpr const char* kExpandedTooLarge = "The selected image ZIP exceeds the safe expanded size limit.";

class ArchiveRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct FdClose {
    int fd = -1;
    ~FdClose() {
        if (fd >= 0) ::close(fd);
    }
};

std::string hashArchiveFile(const fs::path& file) {
    FdClose in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) throw ArchiveRefusal("Select a valid image ZIP file.");
    Sha256Stream stream;
    std::string buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ArchiveRefusal("Select a valid image ZIP file.");
        if (got == 0) break;
        stream.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    return stream.hexDigest();
}

bool isDeviceName(std::string_view part) {
    std::string stem = toUpperAscii(part.substr(0, part.find('.')));
    while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

bool isLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Creates the folders of a relative path below `root`, owner-only.
void createParents(const fs::path& root, const std::string& relative) {
    fs::path folder = root;
    const auto parts = split(relative, '/');
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        folder /= parts[i];
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw ArchiveRefusal(kUnsafeEntry);
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) throw ArchiveRefusal(kUnsafeEntry);
    }
}

// Inflates one entry into a new file, counting what actually comes out against both limits.
void extractEntry(zip_t* archive, zip_uint64_t index, const fs::path& file, std::uint64_t& total) {
    std::unique_ptr<zip_file_t, ZipFileClose> entry(zip_fopen_index(archive, index, 0));
    if (!entry) throw ArchiveRefusal(kUnsafeEntry);
    FdClose out{::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd < 0) throw ArchiveRefusal("The selected image ZIP contains duplicate paths.");
    std::string buffer(1 << 16, '\0');
    std::uint64_t written = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0) throw ArchiveRefusal("The selected image ZIP could not be read.");
        if (got == 0) break;
        written += static_cast<std::uint64_t>(got);
        total += static_cast<std::uint64_t>(got);
        if (written > LegacyMediaArchive::kMaxImageBytes) throw ArchiveRefusal(kTooLarge);
        if (total > LegacyMediaArchive::kMaxExpandedBytes) throw ArchiveRefusal(kExpandedTooLarge);
        const char* data = buffer.data();
        std::size_t left = static_cast<std::size_t>(got);
        while (left > 0) {
            const ssize_t put = ::write(out.fd, data, left);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) throw std::runtime_error("The staged image could not be written.");
            data += put;
            left -= static_cast<std::size_t>(put);
        }
    }
}

}  // namespace

bool LegacyMediaArchive::isImageName(std::string_view name) {
    const std::string lower = toLowerAscii(name);
    for (const char* extension : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"}) {
        if (endsWith(lower, extension)) return true;
    }
    return false;
}

std::string LegacyMediaArchive::safeRelativePath(std::string_view entryName) {
    std::string name(entryName);
    for (auto& c : name) {
        if (c == '\\') c = '/';
    }
    name = trim(name);
    const auto fail = [] { throw std::runtime_error("The selected image ZIP contains an unsafe path."); };
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        fail();
    }
    std::vector<std::string> parts;
    for (auto& part : split(name, '/')) {
        if (part.empty()) continue;
        if (part == "." || part == ".." || isDeviceName(part)) fail();
        for (const unsigned char c : part) {
            if (c < 0x20) fail();
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty()) fail();
    return join(parts, "/");
}

fs::path LegacyMediaArchive::stage(const std::string& zipPath, const std::string& folderName,
                                   const fs::path& workingDirectory) {
    std::error_code error;
    const fs::path zipFile = fs::absolute(fs::path(zipPath), error).lexically_normal();
    if (error || zipPath.empty() || toLowerAscii(zipFile.extension().string()) != ".zip" ||
        !fs::is_regular_file(zipFile, error) || fs::file_size(zipFile, error) == 0 || error) {
        throw std::runtime_error("Select a valid image ZIP file.");
    }
    const std::string hash16 = hashArchiveFile(zipFile).substr(0, 16);
    const fs::path mediaRoot = PathHelper::ensureDirectory(workingDirectory / "selected-media");
    const fs::path staged = mediaRoot / (folderName + "-" + hash16);
    if (fs::is_directory(fs::symlink_status(staged, error))) return staged;
    const fs::path partial = mediaRoot / (folderName + "-" + hash16 + ".partial");
    fs::remove_all(partial, error);
    if (::mkdir(partial.c_str(), 0700) != 0) throw std::runtime_error("The image ZIP could not be prepared.");

    try {
        int openError = 0;
        std::unique_ptr<zip_t, ZipClose> archive(zip_open(zipFile.c_str(), ZIP_RDONLY, &openError));
        if (!archive) throw ArchiveRefusal("Select a valid image ZIP file.");
        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        if (count < 0) throw ArchiveRefusal("Select a valid image ZIP file.");
        if (static_cast<std::uint64_t>(count) > kMaxEntries) {
            throw ArchiveRefusal("The selected image ZIP contains too many entries.");
        }
        std::set<std::string> seen;
        std::uint64_t declaredTotal = 0;
        std::uint64_t inflatedTotal = 0;
        std::uint64_t written = 0;
        for (zip_int64_t index = 0; index < count; ++index) {
            const auto at = static_cast<zip_uint64_t>(index);
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive.get(), at, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
                throw ArchiveRefusal(kUnsafeEntry);
            }
            const std::string rawName = stat.name;
            if (!rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\')) continue;
            if (isLink(archive.get(), at)) throw ArchiveRefusal(kUnsafeEntry);
            const std::string relative = safeRelativePath(rawName);
            if (!isImageName(relative)) continue;
            if (!seen.insert(toLowerUnicode(relative)).second) {
                throw ArchiveRefusal("The selected image ZIP contains duplicate paths.");
            }
            // Entries this build cannot inflate, or only with a password, are never opened.
            if (((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) ||
                ((stat.valid & ZIP_STAT_COMP_METHOD) != 0 &&
                 !zip_compression_method_supported(static_cast<zip_int32_t>(stat.comp_method), 0))) {
                throw ArchiveRefusal(kUnsafeEntry);
            }
            const std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
            if (declared > kMaxImageBytes) throw ArchiveRefusal(kTooLarge);
            declaredTotal += declared;
            if (declaredTotal > kMaxExpandedBytes) throw ArchiveRefusal(kExpandedTooLarge);
            createParents(partial, relative);
            extractEntry(archive.get(), at, partial / relative, inflatedTotal);
            ++written;
        }
        if (written == 0) throw ArchiveRefusal("The selected ZIP does not contain supported image files.");
        archive.reset();
        fs::rename(partial, staged);
        return staged;
    } catch (...) {
        fs::remove_all(partial, error);
        throw;
    }
}

}  // namespace shelvora::legacy_migration
