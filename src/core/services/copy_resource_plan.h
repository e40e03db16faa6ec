#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

// Internal to CopyResourcePreparer and PreparedReplacementCopy.
namespace shelvora {

// One new file of a replacement copy, as planned.
struct ReplacementSourcePlan {
    std::string fieldKey;
    std::filesystem::path source;
    std::string fileName;     // 64 hexadecimal digits, ".", the extension
    std::string storagePath;  // without a leading "/"
    std::string folder;
    std::uintmax_t size = 0;
    std::string digest;  // lower-case hexadecimal SHA-256 of the content
    std::string uploadIdempotencyKey;
};

namespace copy_resource {

// Failures of the file system while planning or writing: the caller shows one sentence for all.
class ResourceFileFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SHA-256 and size of a file, read in pieces.
struct FileDigest {
    std::string sha256;
    std::uintmax_t size = 0;
};
FileDigest digestFile(const std::filesystem::path& path);

// Copies `from` to `to` (which must not exist) while hashing what was copied.
FileDigest copyWhileHashing(const std::filesystem::path& from, const std::filesystem::path& to);

// A file name no other attempt uses, inside `folder`.
std::filesystem::path uniqueStagingPath(const std::filesystem::path& folder, const std::string& suffix);

}  // namespace copy_resource
}  // namespace shelvora
