#include "features/cloud_backup/domain/cloud_backup_settings.h"

#include <gtest/gtest.h>

#include "features/cloud_backup/domain/cloud_backup_failure_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::json;
using namespace std::chrono;
constexpr const char* kSetId = "0f8fad5b-d9cb-469f-a165-70867728950e";

Json minimalSettingsJson() { return Json{{"version", 1}, {"backup_set_id", kSetId}, {"provider", "oneDrive"}}; }

CloudBackupSettings::Time settingsMicros(long long micros) {
    return CloudBackupSettings::Time(duration_cast<system_clock::duration>(microseconds(micros)));
}

TEST(CloudBackupSettings, RoundTripKeepsEveryFieldToTheMicrosecond) {
    CloudBackupSettings settings = CloudBackupSettings::fresh();
    settings.provider = "oneDrive";
    settings.fullBackup = false;
    settings.scheduleEnabled = true;
    settings.intervalHours = 7;
    settings.retentionCount = 3;
    settings.ownerId = "admin-7";
    settings.nextRunUtc = settingsMicros(1797000000123456LL);  // microseconds not zero
    settings.lastSuccessUtc = settingsMicros(1797000000123000LL);  // milliseconds only
    settings.lastErrorCode = "upload_stalled";
    settings.lastContentFingerprint = std::string(64, 'a');
    settings.lastVerifiedObject = nlohmann::ordered_json{
        {"id", "f1"}, {"name", "n"}, {"size", 12}, {"modified_at", "2026-01-02T03:04:05.000Z"}, {"etag", "7"}};
    settings.lastBackupProvider = "oneDrive";
    settings.lastBackupAccount = "subject-1";

    const auto json = settings.toJson();
    EXPECT_EQ(json["next_run_utc"], "2026-12-11T14:40:00.123456Z");
    EXPECT_EQ(json["last_success_utc"], "2026-12-11T14:40:00.123Z");
    const auto reread = CloudBackupSettings::fromJson(nlohmann::ordered_json::parse(json.dump()));
    EXPECT_EQ(reread, settings);
    EXPECT_EQ(reread.toJson().dump(), json.dump());

    // The keys in their fixed order, nulls written rather than left out.
    const auto empty = CloudBackupSettings::fresh().toJson();
    std::vector<std::string> keys;
    for (const auto& item : empty.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "backup_set_id", "provider", "full_backup", "schedule_enabled",
                                              "interval_hours", "retention_count", "owner_id", "next_run_utc",
                                              "last_success_utc", "last_error_code", "last_content_fingerprint",
                                              "last_verified_object", "last_backup_provider", "last_backup_account"}));
    EXPECT_TRUE(empty["last_verified_object"].is_null());
    EXPECT_TRUE(isCloudBackupSetId(CloudBackupSettings::fresh().backupSetId));
    EXPECT_NE(CloudBackupSettings::fresh().backupSetId, CloudBackupSettings::fresh().backupSetId);
}

TEST(CloudBackupSettings, MinimalFileTakesTheDefaults) {
    const auto settings = CloudBackupSettings::fromJson(minimalSettingsJson());
    EXPECT_EQ(settings.provider, "oneDrive");
    EXPECT_EQ(settings.intervalHours, 24);
    EXPECT_EQ(settings.retentionCount, 10);
    EXPECT_TRUE(settings.fullBackup);
    EXPECT_FALSE(settings.scheduleEnabled);
    EXPECT_EQ(settings.ownerId, "");
    EXPECT_FALSE(settings.nextRunUtc || settings.lastSuccessUtc || settings.lastErrorCode ||
                 settings.lastContentFingerprint || settings.lastVerifiedObject || settings.lastBackupProvider ||
                 settings.lastBackupAccount);
}

// Each row changes one key of the minimal file; "reject" rows must fail, the others give the
// value the check reads back.
TEST(CloudBackupSettings, ReaderEdgeCases) {
    struct Row {
        const char* name;
        const char* key;
        Json value;
        bool rejected;
        std::function<bool(const CloudBackupSettings&)> check;
    };
    const auto interval = [](int hours) { return [hours](const CloudBackupSettings& s) { return s.intervalHours == hours; }; };
    const auto retention = [](int count) { return [count](const CloudBackupSettings& s) { return s.retentionCount == count; }; };
    const std::vector<Row> rows = {
        {"interval 0", "interval_hours", 0, true, {}},
        {"interval 169", "interval_hours", 169, true, {}},
        {"interval 168", "interval_hours", 168, false, interval(168)},
        {"interval 12.9 truncated", "interval_hours", 12.9, false, interval(12)},
        {"interval as text", "interval_hours", "12", true, {}},
        {"interval as boolean", "interval_hours", true, true, {}},
        {"interval null", "interval_hours", nullptr, false, interval(24)},
        {"retention 0", "retention_count", 0, true, {}},
        {"retention 101", "retention_count", 101, true, {}},
        {"retention 100", "retention_count", 100, false, retention(100)},
        {"version 2", "version", 2, true, {}},
        {"version as text", "version", "1", true, {}},
        {"version 1.0", "version", 1.0, false, [](const CloudBackupSettings&) { return true; }},
        {"upper-case set id", "backup_set_id", "0F8FAD5B-D9CB-469F-A165-70867728950E", true, {}},
        {"set id of 35", "backup_set_id", std::string(kSetId).substr(1), true, {}},
        {"set id of 37", "backup_set_id", std::string(kSetId) + "a", true, {}},
        {"unknown provider", "provider", "dropbox", true, {}},
        {"full_backup as the word false", "full_backup", "false", false, [](const CloudBackupSettings& s) { return s.fullBackup; }},
        {"full_backup 0", "full_backup", 0, false, [](const CloudBackupSettings& s) { return s.fullBackup; }},
        {"full_backup false", "full_backup", false, false, [](const CloudBackupSettings& s) { return !s.fullBackup; }},
        {"schedule as the word true", "schedule_enabled", "true", false,
         [](const CloudBackupSettings& s) { return !s.scheduleEnabled; }},
        {"schedule true", "schedule_enabled", true, false, [](const CloudBackupSettings& s) { return s.scheduleEnabled; }},
        {"next run a plain word", "next_run_utc", "tomorrow", false, [](const CloudBackupSettings& s) { return !s.nextRunUtc; }},
        {"next run with an offset", "next_run_utc", "2026-05-01T12:00:00+02:00", false,
         [](const CloudBackupSettings& s) { return s.nextRunUtc && cloudBackupUtcText(*s.nextRunUtc) == "2026-05-01T10:00:00.000Z"; }},
        {"verified object not an object", "last_verified_object", Json::array({1}), false,
         [](const CloudBackupSettings& s) { return !s.lastVerifiedObject; }},
        {"owner as number", "owner_id", 42, false, [](const CloudBackupSettings& s) { return s.ownerId == "42"; }},
        {"error code null", "last_error_code", nullptr, false, [](const CloudBackupSettings& s) { return !s.lastErrorCode; }},
    };
    for (const Row& row : rows) {
        Json json = minimalSettingsJson();
        json[row.key] = row.value;
        if (row.rejected) {
            EXPECT_THROW(CloudBackupSettings::fromJson(json), CloudBackupSettingsFormatError) << row.name;
            try {
                CloudBackupSettings::fromJson(json);
            } catch (const CloudBackupSettingsFormatError& error) {
                EXPECT_STREQ(error.what(), "cloud_backup_invalid_settings") << row.name;
            }
        } else {
            EXPECT_TRUE(row.check(CloudBackupSettings::fromJson(json))) << row.name;
        }
    }
    Json withoutVersion = minimalSettingsJson();
    withoutVersion.erase("version");
    EXPECT_THROW(CloudBackupSettings::fromJson(withoutVersion), CloudBackupSettingsFormatError);
}

TEST(CloudBackupSettings, CopyWithAndSameOptions) {
    auto settings = CloudBackupSettings::fromJson(minimalSettingsJson());
    settings.lastErrorCode = "old";
    EXPECT_FALSE(settings.copyWith({.lastErrorCode = "new", .clearError = true}).lastErrorCode);
    EXPECT_EQ(settings.copyWith({.lastErrorCode = std::nullopt}).lastErrorCode, "old");
    EXPECT_EQ(settings.copyWith({.lastErrorCode = "new"}).lastErrorCode, "new");
    EXPECT_EQ(settings.copyWith({.intervalHours = 500}).intervalHours, 500);  // no bounds here
    EXPECT_EQ(settings.copyWith({.provider = "googleDrive"}).backupSetId, settings.backupSetId);

    const auto other = settings.copyWith({.ownerId = "someone", .nextRunUtc = settingsMicros(5), .lastSuccessUtc = settingsMicros(6),
                                          .lastErrorCode = "x", .lastContentFingerprint = "f", .lastBackupAccount = "a"});
    EXPECT_TRUE(settings.sameOptions(other));
    EXPECT_FALSE(settings.sameOptions(settings.copyWith({.retentionCount = 11})));
    EXPECT_FALSE(settings.sameOptions(settings.copyWith({.fullBackup = false})));
    EXPECT_FALSE(settings.sameOptions(settings.copyWith({.provider = "googleDrive"})));
}

// Codes reach their texts through the explicit table first; substring rules only for the rest.
TEST(CloudBackupFailureText, CodeToTextKeyTable) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"download_size_mismatch", "failed"},
        {"portable_manifest_mismatch", "invalidBackup"},
        {"portable_checksum_invalid", "invalidBackup"},
        {"portable_schema_newer", "newerBackup"},
        {"portable_schema_foreign", "foreignSchema"},
        {"upload_session_expired", "failed"},
        {"key_mismatch", "keyMismatch"},
        {"cloud_backup_unsupported_format", "invalidBackup"},
        {"restart_required", "failed"},
        {"key_already_configured", "failed"},
        {"cloud_backup_cancelled", "cancelled"},
        {"file_access_failed", "fileAccess"},
        {"cloud_backup_invalid_recovery_key", "invalidKey"},
        {"settings_damaged", "settingsDamaged"},
        {"password_incorrect", "passwordIncorrect"},
        {"invalid_settings", "invalidSettings"},
        {"reauthorization_required", "expired"},
        {"local_backup_running", "busy"},
        {"permission_required", "permissionRequired"},
        // Unknown codes: the substring rules, in order.
        {"something_cancelled_late", "cancelled"},
        {"new_thing_unauthorized", "expired"},
        {"strange_unsupported_mode", "unavailable"},
        {"whatever", "failed"},
    };
    for (const auto& [code, key] : rows) EXPECT_EQ(cloudBackupTextKeyForCode(code), key) << code;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
