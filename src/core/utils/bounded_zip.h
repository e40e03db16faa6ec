#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace shelvora {

// An archive that was refused or could not be read; the message names the reason (for the
// support log, not for the screen).
class BoundedZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an uploaded archive may hold. The archive's size, its entry count and the declared sizes
// of the entries the caller wants are checked before anything is inflated.
struct BoundedZipLimits {
    std::uint64_t maxArchiveBytes = 256ull * 1024 * 1024;
    std::uint64_t maxEntries = 2000;
    std::uint64_t maxUnpackedBytes = 1024ull * 1024 * 1024;  // the chosen entries together, as declared
    std::uint64_t maxEntryBytes = 5ull * 1024 * 1024;        // one chosen entry; the limit itself passes
};

struct BoundedZipEntry {
    std::uint64_t index = 0;
    std::string name;  // as stored, "\" read as "/"
    std::uint64_t size = 0;
};

// Whether the entry is a plain file: a link, device or pipe recorded by a Unix archiver is not (its
// bytes would be read as the link's target text); entries from other systems carry no such mode.
// An entry whose attributes cannot be read is not a file either.
bool isZipRegularFile(zip* archive, std::uint64_t index);

// A read-only ZIP archive with bounds on what may be unpacked from it.
class BoundedZip {
public:
    // The bytes must outlive the archive.
    BoundedZip(std::string_view bytes, BoundedZipLimits limits);
    BoundedZip(std::string&& bytes, BoundedZipLimits limits) = delete;
    BoundedZip(const std::filesystem::path& file, BoundedZipLimits limits);
    ~BoundedZip();
    BoundedZip(const BoundedZip&) = delete;
    BoundedZip& operator=(const BoundedZip&) = delete;

    // Whether a file entry's name could leave the folder it is unpacked into: "..", absolute
    // or drive names.
    static bool isUnsafeName(std::string_view name);

    // The file entries `wanted` accepts, in archive order (folders are never offered). Each one's
    // declared size and their sum are checked against the limits before anything is inflated.
    std::vector<BoundedZipEntry> files(const std::function<bool(const BoundedZipEntry&)>& wanted);

    // The entry's bytes; refused when it inflates to more than the entry limit, whatever its
    // header says.
    std::string read(const BoundedZipEntry& entry);

private:
    void checkEntryCount();

    zip* _archive = nullptr;
    BoundedZipLimits _limits;
};

}  // namespace shelvora
