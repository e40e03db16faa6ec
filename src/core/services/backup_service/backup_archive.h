#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The local backup archive: a zip with "database/shelvora.sqlite", "backup-manifest.json" and, for
// full backups, "assets/<relative path>" entries. The manifest lists every other entry with its
// size and SHA-256, so verification reads each entry back and proves its bytes.
namespace shelvora::backup_archive {

inline constexpr const char* kDatabaseEntry = "database/shelvora.sqlite";
inline constexpr const char* kManifestEntry = "backup-manifest.json";
inline constexpr const char* kAssetPrefix = "assets/";

// A check of an archive that failed; the message is the one the history shows.
class VerificationFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The packing was stopped by the cancel check.
class PackingCancelled : public std::runtime_error {
public:
    PackingCancelled() : std::runtime_error("Backup cancelled.") {}
};

// One file of the local data folder that a full backup packs.
struct SourceFile {
    std::filesystem::path file;
    std::string relativePath;  // components joined by "/", letter case as on disk
    std::int64_t sizeBytes = 0;
};

// Every regular file below the local data folder, links not followed, except the live database
// (`databaseFileName` at the top), its "-wal"/"-shm" companions and open-session marker
// ("-session", which belongs to this machine's running program) and whatever assetPathKind does not
// call Carried (this installation's state, names no restore would accept).
std::vector<SourceFile> collectAssetFiles(const std::filesystem::path& localDataFolder,
                                          const std::string& databaseFileName);

// One entry to pack, with its digest taken beforehand for the manifest.
struct PackedEntry {
    std::string name;
    std::filesystem::path source;
    std::int64_t sizeBytes = 0;
    std::string sha256;
};

// Size and digest of a file, read as a stream.
PackedEntry describeEntry(std::string name, const std::filesystem::path& source);

struct PackingHooks {
    // Polled while packing; true stops it with PackingCancelled.
    std::function<bool()> cancelRequested;
    // Fraction of the packing done, 0..1.
    std::function<void(double)> progress;
};

// Writes a new archive at `target` (which must not exist): the database entry stored uncompressed
// (an encrypted file does not deflate), then the manifest, then the assets. The file is owner-only
// and flushed to disk before this returns. On failure nothing is left at `target`.
void writeArchive(const std::filesystem::path& target, const std::vector<PackedEntry>& entries,
                  const std::string& manifestJson, const PackingHooks& hooks);

// Checks an archive: present and not empty, its SHA-256 equal to `expectedChecksum` when given,
// the required entries present, every entry name a plain relative name, and every entry read back
// in full (CRC) with the size and digest its manifest records. Answers the file's SHA-256.
// Throws VerificationFailure with the history's message.
std::string verifyArchive(const std::filesystem::path& archive, const std::optional<std::string>& expectedChecksum);

// Whether a name is well formed as a member of a backup archive that a restore extracts: no
// empty, "\\", leading "/", ":" or NUL; no empty, ".", ".." segment, none ending in "." or a
// space, none a device name ("con", "prn", "aux", "nul", "com1".."com9", "lpt1".."lpt9", alone or
// with an extension).
bool isPortableMemberName(std::string_view name);

// What becomes of a file below the local data folder (its relative path, "/" between segments)
// in a full backup and its restore. One rule for packing, checking, staging and installing, so a
// backup never carries what its restore would refuse.
enum class AssetPathKind {
    Carried,            // packed, and put back by a restore
    InstallationState,  // this installation's own (".cloud-backup/", the ".backup-" state files): stays behind
    Refused,            // a name no archive may carry
};
AssetPathKind assetPathKind(std::string_view relativePath);

// Whether an archive member name is a plain relative path: not empty, no leading "/", no "\\",
// no ".." or "." component, no empty component, no control character.
bool isSafeEntryName(std::string_view name);

}  // namespace shelvora::backup_archive
