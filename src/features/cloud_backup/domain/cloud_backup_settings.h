#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// The settings file could not be read as settings; the message is "cloud_backup_invalid_settings".
class CloudBackupSettingsFormatError : public std::runtime_error {
public:
    CloudBackupSettingsFormatError() : std::runtime_error("cloud_backup_invalid_settings") {}
};

// The persistent state of cloud backup for one local data directory: the drive, what is backed
// up, the schedule and retention, who owns the schedule and what the last backup achieved. An
// immutable value; the cloud backup service is its only reader and writer.
struct CloudBackupSettings {
    using Time = std::chrono::system_clock::time_point;

    std::string backupSetId;  // 36 of [a-f0-9-]; never changed by copyWith
    std::string provider = "googleDrive";
    bool fullBackup = true;
    bool scheduleEnabled = false;
    int intervalHours = 24;
    int retentionCount = 10;
    std::string ownerId;
    std::optional<Time> nextRunUtc;
    std::optional<Time> lastSuccessUtc;
    std::optional<std::string> lastErrorCode;
    std::optional<std::string> lastContentFingerprint;
    std::optional<nlohmann::ordered_json> lastVerifiedObject;  // always a JSON object when set
    std::optional<std::string> lastBackupProvider;
    std::optional<std::string> lastBackupAccount;

    // The named replacements of copyWith; an unset field keeps the current value.
    struct Changes {
        std::optional<std::string> provider;
        std::optional<bool> fullBackup;
        std::optional<bool> scheduleEnabled;
        std::optional<int> intervalHours;
        std::optional<int> retentionCount;
        std::optional<std::string> ownerId;
        std::optional<Time> nextRunUtc;
        std::optional<Time> lastSuccessUtc;
        std::optional<std::string> lastErrorCode;
        std::optional<std::string> lastContentFingerprint;
        std::optional<nlohmann::ordered_json> lastVerifiedObject;
        std::optional<std::string> lastBackupProvider;
        std::optional<std::string> lastBackupAccount;
        bool clearError = false;  // the copy has no error code, whatever lastErrorCode says
    };

    // The defaults, with a new random backup set id.
    static CloudBackupSettings fresh();
    // Strict reader of a decoded JSON object (the ordered form keeps the key order of
    // "last_verified_object"); throws CloudBackupSettingsFormatError.
    static CloudBackupSettings fromJson(const nlohmann::ordered_json& map);
    static CloudBackupSettings fromJson(const nlohmann::json& map);
    // All fifteen keys in their fixed order; null fields written as null.
    nlohmann::ordered_json toJson() const;
    CloudBackupSettings copyWith(const Changes& changes) const;
    // Provider, full backup, schedule, interval and retention are all equal.
    bool sameOptions(const CloudBackupSettings& other) const;

    bool operator==(const CloudBackupSettings&) const = default;
};

// Whether the text is a backup set id: exactly 36 characters of lower-case hexadecimal digits and "-".
bool isCloudBackupSetId(const std::string& text);

// A random version 4 UUID in lower case.
std::string cloudBackupUuidV4();

// "2026-03-11T14:05:09.123Z", with six fractional digits when the microseconds are not zero.
std::string cloudBackupUtcText(CloudBackupSettings::Time time);

}  // namespace shelvora
