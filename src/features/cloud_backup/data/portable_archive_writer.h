#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

// Writing the portable backup archive "library-backup.zip": the file table of a database-only or
// full backup, the manifest with each member's size and SHA-256 and the content fingerprint, and
// the zip itself (manifest first, members deflated). Refusals are PortableBackupException.
namespace shelvora::portable_archive_writer {

inline constexpr std::size_t kMaxFiles = 100000;

struct Member {
    std::string name;  // "database/portable.sqlite" or "assets/<relative path>"
    std::filesystem::path source;
};

struct WriteHooks {
    std::function<bool()> isCancelled;                          // may be empty
    std::function<void(std::size_t done, std::size_t total)> onProgress;  // files added, may be empty
};

// The snapshot member followed, for a full backup, by every file of the managed folders below
// the local data folder (links refused), then checks that each file the database refers to is
// among them.
std::vector<Member> collectMembers(const std::filesystem::path& snapshot, const std::filesystem::path& localDataDirectory,
                                   bool full, const nlohmann::ordered_json& assetReferences);

// Hashes every member, builds and writes "manifest.json" (flushed) in the staging folder, then
// "library-backup.zip" beside it. Answers the manifest.
nlohmann::ordered_json writeArchive(const std::vector<Member>& members, const std::filesystem::path& staging,
                                    const nlohmann::ordered_json& description, const std::string& backupType,
                                    const std::filesystem::path& localDataDirectory, const WriteHooks& hooks);

// Compares as strings of UTF-16 code units, the order of the manifest's entries.
bool utf16Less(const std::string& left, const std::string& right);

}  // namespace shelvora::portable_archive_writer
