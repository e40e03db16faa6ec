#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include <nlohmann/json_fwd.hpp>

// Reading a portable backup archive back into an empty staging folder, checking everything on the
// way: every member name, kind, method and declared size before any byte is written, the free
// space for the declared total, each member's CRC and length while it streams out, and then the
// manifest's sizes and SHA-256 against what was written. Refusals are PortableBackupException.
namespace shelvora::portable_archive_reader {

inline constexpr std::int64_t kMaxTotalBytes = 53687091200;  // 50 GiB
inline constexpr std::int64_t kMaxManifestBytes = 33554432;  // 32 MiB
inline constexpr std::int64_t kMaxMembers = 100001;

struct ReadHooks {
    std::function<bool()> isCancelled;  // may be empty
    // Describes the extracted plaintext database (the snapshot inspection).
    std::function<nlohmann::ordered_json(const std::filesystem::path&)> describeSnapshot;
};

// Extracts `archive` into `stagingFolder` (which the caller has validated and found empty) and
// answers the manifest with "tenant" and "libraries" taken from the extracted database.
nlohmann::ordered_json extractAndCheck(const std::filesystem::path& archive,
                                       const std::filesystem::path& stagingFolder, const ReadHooks& hooks);

// Extracts a local backup archive ("backup-manifest.json", "database/shelvora.sqlite", "assets/...")
// with the same checks, each member name checked as a portable member name (any folder below
// "assets/"), and its manifest's sizes and SHA-256 compared. Answers the local manifest.
nlohmann::ordered_json extractLocalBackup(const std::filesystem::path& archive,
                                          const std::filesystem::path& stagingFolder,
                                          const std::function<bool()>& isCancelled);

}  // namespace shelvora::portable_archive_reader
