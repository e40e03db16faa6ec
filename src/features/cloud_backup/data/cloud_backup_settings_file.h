#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "features/cloud_backup/domain/cloud_backup_settings.h"

// The cloud backup "settings.json" of one local data directory: read strictly, and replaced whole
// by the rename of a completely written, flushed, owner-only ".pending" sibling, with the folder
// flushed after the rename so that a crash leaves the old file or the new one, never a mix.
namespace shelvora::cloud_backup_settings_file {

// <local data directory>/.cloud-backup/settings.json
std::filesystem::path pathFor(const std::filesystem::path& localDataDirectory);

// Nothing when the file does not exist. A file that is not a JSON object, or that fromJson
// refuses, throws CloudBackupSettingsFormatError; a file that cannot be read throws
// std::filesystem::filesystem_error.
std::optional<CloudBackupSettings> read(const std::filesystem::path& file);

// Writes the compact JSON to "<file>.pending" (0600, flushed), runs `beforeRename` (which may
// throw to leave the old file in force), renames it over the file and flushes the folder.
void write(const std::filesystem::path& file, const CloudBackupSettings& settings,
           const std::function<void()>& beforeRename = {});

// Moves a damaged file aside to "<file>.damaged-<UTC stamp>" (never replacing another file) and
// answers where it went.
std::filesystem::path keepDamagedAside(const std::filesystem::path& file, std::chrono::system_clock::time_point now);

}  // namespace shelvora::cloud_backup_settings_file
