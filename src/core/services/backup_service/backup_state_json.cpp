#include "core/services/backup_service/backup_state_json.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"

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

// Reads "digits" of exactly `count` digits at `pos`.
bool backupIsoDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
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
    const std::string_view text = trimView(input);
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!backupIsoDigits(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' ||
        !backupIsoDigits(text, pos, 2, month) || pos >= text.size() || text[pos++] != '-' ||
        !backupIsoDigits(text, pos, 2, day)) {
        return std::nullopt;
    }
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
        ++pos;
        if (!backupIsoDigits(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' ||
            !backupIsoDigits(text, pos, 2, minute)) {
            return std::nullopt;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!backupIsoDigits(text, pos, 2, second)) return std::nullopt;
        }
    }
    long long micros = 0;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        int digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            if (digits < 6) micros = micros * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        for (int i = std::min(digits, 6); i < 6; ++i) micros *= 10;
    }
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    const zone_time::Moment wallClock = std::chrono::sys_days{date} + std::chrono::hours{hour} +
                                        std::chrono::minutes{minute} + std::chrono::seconds{second} +
                                        std::chrono::microseconds{micros};
    if (pos == text.size()) {
        // No zone designator: the machine's wall clock.
        try {
            const auto local = zone_time::createLocalZone();
            if (!local) return std::nullopt;
            return TimePoint{zone_time::instantOfWallClock(*local, wallClock).time_since_epoch()};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    long long offsetMinutes = 0;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos++] == '-' ? -1 : 1;
        int offsetHours = 0, offsetMins = 0;
        if (!backupIsoDigits(text, pos, 2, offsetHours)) return std::nullopt;
        if (pos < text.size() && text[pos] == ':') ++pos;
        if (pos < text.size() && !backupIsoDigits(text, pos, 2, offsetMins)) return std::nullopt;
        offsetMinutes = sign * (offsetHours * 60LL + offsetMins);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    return TimePoint{(wallClock - std::chrono::minutes{offsetMinutes}).time_since_epoch()};
}

}  // namespace shelvora::backup_state_json
