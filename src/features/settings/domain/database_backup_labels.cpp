#include "features/settings/domain/database_backup_labels.h"

#include <algorithm>
#include <cstdio>

#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"
#include "features/settings/domain/recovery_key_reveal.h"
namespace shelvora::database_backup_labels {
namespace {

template <typename... Args>
std::string backupLabelPrintf(const char* pattern, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

}  // namespace

std::string status(BackupStatus value, const DatabaseBackupTexts& texts) {
    switch (value) {
        case BackupStatus::Scheduled: return std::string(texts.scheduled);
        case BackupStatus::Running: return std::string(texts.running);
        case BackupStatus::Completed: return std::string(texts.completed);
        case BackupStatus::Failed: return std::string(texts.failed);
        case BackupStatus::Cancelled: return std::string(texts.cancelled);
        case BackupStatus::VerificationFailed: return std::string(texts.verificationFailed);
    }
    return std::string(texts.failed);
}

std::string weekday(int value, const DatabaseBackupTexts& texts) {
    return std::string(texts.weekdays[std::clamp(value, 1, 7) - 1]);
}

std::string size(std::int64_t bytes) {
    if (bytes < 1) return "—";
    static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int divisions = 0;
    while (value >= 1024 && divisions < 4) {
        value /= 1024;
        ++divisions;
    }
    if (divisions == 0) return backupLabelPrintf("%lld B", static_cast<long long>(bytes));
    return backupLabelPrintf("%.1f %s", value, kUnits[divisions]);
}

std::string duration(const std::optional<std::chrono::system_clock::duration>& value) {
    if (!value) return "—";
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*value).count();
    const auto minutes = seconds / 60;
    if (minutes == 0) return backupLabelPrintf("%llds", static_cast<long long>(seconds));
    return backupLabelPrintf("%lldm %llds", static_cast<long long>(minutes), static_cast<long long>(seconds - 60 * minutes));
}

std::string schedule(const BackupConfiguration& c, const DatabaseBackupTexts& texts) {
    const std::string time = backupLabelPrintf("%02d:%02d", c.timeHour, c.timeMinute);
    switch (c.frequency) {
        case BackupFrequency::Hourly: return std::string(texts.everyHour);
        case BackupFrequency::EveryHours:
            return std::string(texts.everyPrefix) + std::to_string(c.intervalHours) + std::string(texts.hoursSuffix);
        case BackupFrequency::Daily:
            return std::string(texts.dailyPrefix) + time + std::string(texts.dailySuffix);
        case BackupFrequency::Weekly: return weekday(c.weekday, texts) + " · " + time;
    }
    return std::string(texts.everyHour);
}

std::string retention(int count, const DatabaseBackupTexts& texts) {
    return std::to_string(count) + std::string(texts.backupsSuffix);
}

std::string type(BackupType value, const DatabaseBackupTexts& texts) {
    return std::string(value == BackupType::Full ? texts.fullBackup : texts.databaseOnly);
}

}  // namespace shelvora::database_backup_labels

// -----------------------------------------------------------------------------------------------

namespace shelvora {

RecoveryKeyView RecoveryKeyReveal::reveal(const std::string& userId, const std::string& password) const {
    const std::optional<std::string> stored = userId.empty() ? std::nullopt : _sources.passwordHash(userId);
    if (!SecurityService::verifyPassword(password, stored ? std::optional<std::string_view>(*stored) : std::nullopt)) {
        SupportLogger::log("BackupSettings: recovery key refused (password)");
        throw StateError("recovery_key_wrong_password");
    }
    SupportLogger::log("BackupSettings: recovery key shown");
    if (_sources.keyFromSetting && _sources.keyFromSetting()) return {RecoveryKeyView::Source::DeploymentSetting, {}};
    const std::optional<std::string> secret = _sources.storedSecret ? _sources.storedSecret() : std::nullopt;
    if (!secret) throw StateError("recovery_key_unavailable");
    const auto text = InstallationRecoveryKey::textForSecret(*secret);
    // A secret of another form (from an early build) is shown as it is: it still opens the backups.
    return {RecoveryKeyView::Source::Installation, text.value_or(*secret)};
}

}  // namespace shelvora
