#include "features/cloud_backup/domain/cloud_backup_settings.h"

#include <openssl/rand.h>

#include <cmath>
#include <stdexcept>

#include "core/utils/date_formatter.h"
#include "core/utils/iso_time.h"

namespace shelvora {
namespace {

using SettingsJson = nlohmann::ordered_json;
using SettingsOrderedJson = nlohmann::ordered_json;

// The value's text form: strings as they are, anything else as its JSON text.
std::optional<std::string> settingsTextOf(const SettingsJson& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return std::nullopt;
    if (found->is_string()) return found->get<std::string>();
    return found->dump();
}

// A number truncated to an integer; absent or null gives the default; another type rejects.
int settingsWholeNumber(const SettingsJson& map, const char* key, int fallback) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return fallback;
    if (!found->is_number()) throw CloudBackupSettingsFormatError();
    const double value = found->get<double>();
    // Far outside every accepted range: the bounds check below rejects it.
    if (!std::isfinite(value) || value > 1e9 || value < -1e9) return 0;
    return static_cast<int>(std::trunc(value));
}

std::optional<CloudBackupSettings::Time> settingsTimeOf(const SettingsJson& map, const char* key) {
    const auto text = settingsTextOf(map, key);
    if (!text) return std::nullopt;
    const auto reading = DateFormatter::readIsoTimestamp(*text);
    if (!reading) return std::nullopt;
    return reading->instant;
}

SettingsOrderedJson settingsTimeJson(const std::optional<CloudBackupSettings::Time>& time) {
    return time ? SettingsOrderedJson(cloudBackupUtcText(*time)) : SettingsOrderedJson();
}

SettingsOrderedJson settingsTextJson(const std::optional<std::string>& text) { return text ? SettingsOrderedJson(*text) : SettingsOrderedJson(); }

bool settingsVersionIsOne(const SettingsJson& map) {
    const auto found = map.find("version");
    if (found == map.end() || !found->is_number()) return false;
    return found->get<double>() == 1.0;
}

}  // namespace

bool isCloudBackupSetId(const std::string& text) {
    if (text.size() != 36) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
    }
    return true;
}

std::string cloudBackupUuidV4() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("secure random source unavailable");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0f];
    }
    return text;
}

std::string cloudBackupUtcText(CloudBackupSettings::Time time) {
    return formatUtcIsoTime(std::chrono::time_point_cast<std::chrono::microseconds>(time));
}

CloudBackupSettings CloudBackupSettings::fresh() {
    CloudBackupSettings settings;
    settings.backupSetId = cloudBackupUuidV4();
    return settings;
}

CloudBackupSettings CloudBackupSettings::fromJson(const nlohmann::json& map) {
    return fromJson(SettingsJson::parse(map.dump()));
}

CloudBackupSettings CloudBackupSettings::fromJson(const SettingsJson& map) {
    if (!map.is_object()) throw CloudBackupSettingsFormatError();
    CloudBackupSettings settings;
    settings.backupSetId = settingsTextOf(map, "backup_set_id").value_or("");
    settings.provider = settingsTextOf(map, "provider").value_or("");
    settings.intervalHours = settingsWholeNumber(map, "interval_hours", 24);
    settings.retentionCount = settingsWholeNumber(map, "retention_count", 10);
    if (!settingsVersionIsOne(map) || !isCloudBackupSetId(settings.backupSetId) ||
        (settings.provider != "googleDrive" && settings.provider != "oneDrive") || settings.intervalHours < 1 ||
        settings.intervalHours > 168 || settings.retentionCount < 1 || settings.retentionCount > 100) {
        throw CloudBackupSettingsFormatError();
    }
    const auto full = map.find("full_backup");
    settings.fullBackup = !(full != map.end() && full->is_boolean() && !full->get<bool>());
    const auto schedule = map.find("schedule_enabled");
    settings.scheduleEnabled = schedule != map.end() && schedule->is_boolean() && schedule->get<bool>();
    settings.ownerId = settingsTextOf(map, "owner_id").value_or("");
    settings.nextRunUtc = settingsTimeOf(map, "next_run_utc");
    settings.lastSuccessUtc = settingsTimeOf(map, "last_success_utc");
    settings.lastErrorCode = settingsTextOf(map, "last_error_code");
    settings.lastContentFingerprint = settingsTextOf(map, "last_content_fingerprint");
    settings.lastBackupProvider = settingsTextOf(map, "last_backup_provider");
    settings.lastBackupAccount = settingsTextOf(map, "last_backup_account");
    if (const auto object = map.find("last_verified_object"); object != map.end() && object->is_object()) {
        settings.lastVerifiedObject = *object;
    }
    return settings;
}

nlohmann::ordered_json CloudBackupSettings::toJson() const {
    SettingsOrderedJson json;
    json["version"] = 1;
    json["backup_set_id"] = backupSetId;
    json["provider"] = provider;
    json["full_backup"] = fullBackup;
    json["schedule_enabled"] = scheduleEnabled;
    json["interval_hours"] = intervalHours;
    json["retention_count"] = retentionCount;
    json["owner_id"] = ownerId;
    json["next_run_utc"] = settingsTimeJson(nextRunUtc);
    json["last_success_utc"] = settingsTimeJson(lastSuccessUtc);
    json["last_error_code"] = settingsTextJson(lastErrorCode);
    json["last_content_fingerprint"] = settingsTextJson(lastContentFingerprint);
    json["last_verified_object"] = lastVerifiedObject ? *lastVerifiedObject : SettingsOrderedJson();
    json["last_backup_provider"] = settingsTextJson(lastBackupProvider);
    json["last_backup_account"] = settingsTextJson(lastBackupAccount);
    return json;
}

CloudBackupSettings CloudBackupSettings::copyWith(const Changes& changes) const {
    CloudBackupSettings copy = *this;
    if (changes.provider) copy.provider = *changes.provider;
    if (changes.fullBackup) copy.fullBackup = *changes.fullBackup;
    if (changes.scheduleEnabled) copy.scheduleEnabled = *changes.scheduleEnabled;
    if (changes.intervalHours) copy.intervalHours = *changes.intervalHours;
    if (changes.retentionCount) copy.retentionCount = *changes.retentionCount;
    if (changes.ownerId) copy.ownerId = *changes.ownerId;
    if (changes.nextRunUtc) copy.nextRunUtc = changes.nextRunUtc;
    if (changes.lastSuccessUtc) copy.lastSuccessUtc = changes.lastSuccessUtc;
    if (changes.lastErrorCode) copy.lastErrorCode = changes.lastErrorCode;
    if (changes.clearError) copy.lastErrorCode.reset();
    if (changes.lastContentFingerprint) copy.lastContentFingerprint = changes.lastContentFingerprint;
    if (changes.lastVerifiedObject) copy.lastVerifiedObject = changes.lastVerifiedObject;
    if (changes.lastBackupProvider) copy.lastBackupProvider = changes.lastBackupProvider;
    if (changes.lastBackupAccount) copy.lastBackupAccount = changes.lastBackupAccount;
    return copy;
}

bool CloudBackupSettings::sameOptions(const CloudBackupSettings& other) const {
    return provider == other.provider && fullBackup == other.fullBackup && scheduleEnabled == other.scheduleEnabled &&
           intervalHours == other.intervalHours && retentionCount == other.retentionCount;
}

}  // namespace shelvora
