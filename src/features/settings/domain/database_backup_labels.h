#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/localization/database_backup_texts.h"
#include "core/services/backup_record.h"

// Display texts of the Database page built from backup values.
namespace shelvora::database_backup_labels {

std::string status(BackupStatus status, const DatabaseBackupTexts& texts);
// The weekday clamped into 1..7 (9 is Sunday).
std::string weekday(int weekday, const DatabaseBackupTexts& texts);
// "—" below 1 byte; else B, KB, MB, GB, TB (at most four divisions by 1024), one decimal once divided.
std::string size(std::int64_t bytes);
// "—" for none; "59s", "1m 1s".
std::string duration(const std::optional<std::chrono::system_clock::duration>& value);
// "Every hour", "Every 6 hours", "Daily at 02:00", "Wednesday · 07:05".
std::string schedule(const BackupConfiguration& configuration, const DatabaseBackupTexts& texts);
// "10 backups" (no singular form).
std::string retention(int count, const DatabaseBackupTexts& texts);
std::string type(BackupType type, const DatabaseBackupTexts& texts);

}  // namespace shelvora::database_backup_labels
