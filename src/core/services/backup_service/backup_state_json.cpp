#include "core/services/backup_service/backup_state_json.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/utils/date_formatter.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora::backup_state_json {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using TimePoint = std::chrono::system_clock::time_point;

// JSON values "turned into text" the way the state files are read: text as it is, others dumped.
std::string backupJsonText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// A number field: missing or null keeps the default, a number is truncated toward zero, any other
// JSON type is a format error.
std::int64_t backupJsonNumber(const Json& object, const char* key, std::int64_t fallback) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return fallback;
    if (found->is_number_integer()) return found->get<std::int64_t>();
    if (found->is_number_float()) {
        const double value = std::trunc(found->get<double>());
        if (!std::isfinite(value) || std::fabs(value) > 9.0e15) throw FormatError(std::string(key) + " is out of range");
        return static_cast<std::int64_t>(value);
    }
    throw FormatError(std::string(key) + " is not a number");
}

int backupJsonInt(const Json& object, const char* key, int fallback) {
    const std::int64_t value = backupJsonNumber(object, key, fallback);
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::optional<std::string> backupJsonOptionalText(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return backupJsonText(*found);
}

std::optional<TimePoint> backupJsonInstant(const Json& object, const char* key) {
    const auto text = backupJsonOptionalText(object, key);
    if (!text) return std::nullopt;
    return parseInstant(*text);
}

Json instantJson(const std::optional<TimePoint>& value) {
    if (!value) return nullptr;
    return formatUtcIsoTime(*value);
}

Json optionalTextJson(const std::optional<std::string>& value) {
    if (!value) return nullptr;
    return *value;
}

BackupRecord recordFromJson(const Json& object) {
    BackupRecord record;
    record.id = backupJsonOptionalText(object, "id").value_or("");
    record.type = parseBackupType(backupJsonOptionalText(object, "type").value_or("")).value_or(BackupType::Database);
    record.status =
        parseBackupStatus(backupJsonOptionalText(object, "status").value_or("")).value_or(BackupStatus::Failed);
    record.startedAtUtc = backupJsonInstant(object, "started_at_utc").value_or(TimePoint{});
    record.completedAtUtc = backupJsonInstant(object, "completed_at_utc");
    record.path = backupJsonOptionalText(object, "path");
    record.sizeBytes = backupJsonNumber(object, "size_bytes", 0);
    record.checksum = backupJsonOptionalText(object, "checksum");
    record.message = backupJsonOptionalText(object, "message");
    record.trigger = backupJsonOptionalText(object, "trigger").value_or("manual");
    record.fileCount = backupJsonNumber(object, "file_count", 0);
    return record;
}

OrderedJson recordToJson(const BackupRecord& record) {
    OrderedJson object;
    object["id"] = record.id;
    object["type"] = backupTypeName(record.type);
    object["status"] = backupStatusName(record.status);
    object["started_at_utc"] = formatUtcIsoTime(record.startedAtUtc);
    object["completed_at_utc"] = instantJson(record.completedAtUtc);
    object["path"] = optionalTextJson(record.path);
    object["size_bytes"] = record.sizeBytes;
    object["checksum"] = optionalTextJson(record.checksum);
    object["message"] = optionalTextJson(record.message);
    object["trigger"] = record.trigger;
    object["file_count"] = record.fileCount;
    return object;
}

}  // namespace

BackupConfiguration configurationFromJson(std::string_view text) {
    const Json object = Json::parse(text, nullptr, false);
    if (object.is_discarded()) throw FormatError("the configuration is not valid JSON");
    if (!object.is_object()) throw FormatError("the configuration is not a JSON object");
    BackupConfiguration c;
    if (const auto found = object.find("enabled"); found != object.end()) {
        if (found->is_boolean()) {
            c.enabled = found->get<bool>();
        } else {
            const std::string value = toLowerAscii(trim(backupJsonText(*found)));
            if (value == "false" || value == "0") c.enabled = false;
        }
    }
    if (const auto type = backupJsonOptionalText(object, "type")) c.type = parseBackupType(*type).value_or(c.type);
    if (const auto frequency = backupJsonOptionalText(object, "frequency")) {
        c.frequency = parseBackupFrequency(*frequency).value_or(c.frequency);
    }
    c.intervalHours = backupJsonInt(object, "interval_hours", c.intervalHours);
    c.timeHour = backupJsonInt(object, "time_hour", c.timeHour);
    c.timeMinute = backupJsonInt(object, "time_minute", c.timeMinute);
    c.weekday = backupJsonInt(object, "weekday", c.weekday);
    c.retentionCount = std::clamp(backupJsonInt(object, "retention_count", c.retentionCount), 1, 100);
    if (const auto found = object.find("location"); found != object.end()) c.location = backupJsonText(*found);
    c.nextRunAtUtc = backupJsonInstant(object, "next_run_at_utc");
    return c;
}

std::string configurationToJson(const BackupConfiguration& c) {
    OrderedJson object;
    object["enabled"] = c.enabled;
    object["type"] = backupTypeName(c.type);
    object["frequency"] = backupFrequencyName(c.frequency);
    object["interval_hours"] = c.intervalHours;
    object["time_hour"] = c.timeHour;
    object["time_minute"] = c.timeMinute;
    object["weekday"] = c.weekday;
    object["retention_count"] = c.retentionCount;
    object["location"] = c.location;
    object["next_run_at_utc"] = instantJson(c.nextRunAtUtc);
    return object.dump();
}

History historyFromJson(std::string_view text) {
    const Json array = Json::parse(text, nullptr, false);
    if (array.is_discarded()) throw FormatError("the history is not valid JSON");
    if (!array.is_array()) throw FormatError("the history is not a JSON array");
    History history;
    for (const Json& entry : array) {
        if (!entry.is_object()) {
            ++history.skippedEntries;
            continue;
        }
        try {
            history.records.push_back(recordFromJson(entry));
        } catch (const std::exception&) {
            ++history.skippedEntries;
        }
    }
    sortNewestFirst(history.records);
    return history;
}

std::string historyToJson(const std::vector<BackupRecord>& records) {
    OrderedJson array = OrderedJson::array();
    for (const BackupRecord& record : records) array.push_back(recordToJson(record));
    return array.dump();
}

void sortNewestFirst(std::vector<BackupRecord>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const BackupRecord& a, const BackupRecord& b) { return a.startedAtUtc > b.startedAtUtc; });
}

std::optional<TimePoint> parseInstant(std::string_view input) {
    // Without a zone designator the time is the machine's wall clock.
    const auto reading = DateFormatter::readIsoTimestamp(input);
    if (!reading) return std::nullopt;
    return reading->instant;
}

}  // namespace shelvora::backup_state_json
