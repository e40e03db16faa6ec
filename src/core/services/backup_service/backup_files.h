#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/services/backup_configuration.h"

// File names and folders of the local backups, and the durable writes of their state files.
namespace shelvora::backup_files {

inline constexpr const char* kConfigurationFile = ".backup-configuration.json";
inline constexpr const char* kHistoryFile = ".backup-history.json";
inline constexpr const char* kWorkFolderPrefix = "local-backup-";

// location/"Database" or location/"Full".
std::filesystem::path typeFolder(const std::filesystem::path& location, BackupType type);

// "LibraryBackup_DB_2025-03-07_140502" from the run's start on the machine's clock.
std::string archiveStem(BackupType type, std::chrono::system_clock::time_point start);

// A ".zip" name in `folder` for the stem that neither it nor its ".partial" file takes yet:
// the stem itself, else the stem with "-2", "-3", ... appended. Existing archives are never replaced.
std::string freeArchiveStem(const std::filesystem::path& folder, const std::string& stem);
std::filesystem::path archivePath(const std::filesystem::path& folder, const std::string& stem);  // <stem>.zip
std::filesystem::path partialPath(const std::filesystem::path& folder, const std::string& stem);  // .<stem>.partial

// Whether the name is one this engine gives archives ("LibraryBackup_DB_...zip", with a suffix).
bool isArchiveName(std::string_view name);
// Whether the name is a packing leftover: ".LibraryBackup_....partial" or libzip's temporary
// file beside it (".partial.XXXXXX").
bool isPartialName(std::string_view name);
// Whether the name is a temporary file of a state-file write that did not finish
// (".backup-history.json.tmp-<digits>").
bool isStateTemporaryName(std::string_view name);
// Whether the name is a work folder of this engine ("local-backup-<digits>").
bool isWorkFolderName(std::string_view name);

// Whether `file` is an archive-named file directly inside location/Database or location/Full
// (links resolved), so that retention and deletion never remove anything else.
bool isManagedArchive(const std::filesystem::path& location, const std::filesystem::path& file);

// Writes a state file atomically (owner-only) and flushes its folder, so the rename survives a
// crash. Throws std::runtime_error.
void writeStateFile(const std::filesystem::path& file, std::string_view content);

// Flushes a folder's entries to disk (best effort).
void syncFolder(const std::filesystem::path& folder);

// Copies a state file that could not be read (or only in part) aside ("<name>.broken-<stamp>"), so the next write
// does not destroy what a person may still recover.
void keepBrokenFileAside(const std::filesystem::path& file, std::chrono::system_clock::time_point now);

}  // namespace shelvora::backup_files
