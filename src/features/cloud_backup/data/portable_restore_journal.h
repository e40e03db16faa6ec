#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The restore journal "restore-journal.json" in the private backup root and the durable folder
// moves of an installation. Every write and rename is flushed together with its folder, so after
// a power loss the journal and the folders it names agree.
namespace shelvora::portable_restore_journal {

inline constexpr const char* kJournalFile = "restore-journal.json";
inline constexpr const char* kRestorePrefix = ".local-restore-";
inline constexpr const char* kRecoveryPrefix = ".local-recovery-";
inline constexpr const char* kFailedPrefix = ".local-failed-";
inline constexpr const char* kAbandonedPrefix = ".local-abandoned-";

// Whether the id is 10 to 24 decimal digits.
bool isValidId(const std::string& id);

// The journal, or nothing when the file does not exist. Decoding failures pass on.
std::optional<nlohmann::ordered_json> read(const std::filesystem::path& file);
// Writes the journal whole (temporary file, flushed, renamed, folder flushed).
void write(const std::filesystem::path& file, const nlohmann::ordered_json& journal);
// Removes the journal and flushes its folder.
void remove(const std::filesystem::path& file);

// Renames `from` to `to` and flushes both folders.
void durableRename(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a file's contents to disk.
void syncFile(const std::filesystem::path& file);

// Copies a file tree below `target` (links refused with "portable_asset_symlink"); every file is
// owner-only from its first byte and flushed, and so is every folder, before this returns.
void copyTreeDurably(const std::filesystem::path& source, const std::filesystem::path& target);

// Moves `live` aside to `failed` (when it exists) and renames `recovery` back to `live`.
void rollBack(const std::filesystem::path& live, const std::filesystem::path& recovery,
              const std::filesystem::path& failed);

}  // namespace shelvora::portable_restore_journal
