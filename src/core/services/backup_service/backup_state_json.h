#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/backup_record.h"

// The text forms of the local backup state files: ".backup-configuration.json" (one object) and
// ".backup-history.json" (an array of runs, newest first). Compact UTF-8 JSON, keys in a fixed order.
namespace shelvora::backup_state_json {

// Reads one configuration. Names of enumerations must match exactly (else the default); the
// retention count is clamped into 1..100 so that a hand-edited 0 can never delete every backup.
// Throws FormatError for text that is not a JSON object or a number field of another JSON type.
BackupConfiguration configurationFromJson(std::string_view text);
std::string configurationToJson(const BackupConfiguration& configuration);

struct History {
    std::vector<BackupRecord> records;  // newest start first
    std::size_t skippedEntries = 0;     // entries that could not be read
};
// Reads the history; an entry that cannot be read is skipped alone. Throws FormatError when the
// text is not a JSON array.
History historyFromJson(std::string_view text);
std::string historyToJson(const std::vector<BackupRecord>& records);

// Newest start first; equal starts keep their order.
void sortNewestFirst(std::vector<BackupRecord>& records);

// Any ISO-8601 date-time ("2026-03-07T14:05:02Z", "...+05:30", "...T14:05:02.123456"); without a
// zone designator it is the machine's local time.
std::optional<std::chrono::system_clock::time_point> parseInstant(std::string_view text);

}  // namespace shelvora::backup_state_json
