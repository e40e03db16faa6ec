#include "core/services/backup_record.h"

#include <algorithm>
#include <array>
#include <utility>

namespace shelvora {
namespace {

constexpr std::array<std::pair<BackupType, std::string_view>, 2> kBackupTypeNames{{
    {BackupType::Database, "database"}, {BackupType::Full, "full"}}};
constexpr std::array<std::pair<BackupFrequency, std::string_view>, 4> kBackupFrequencyNames{{
    {BackupFrequency::Hourly, "hourly"},
    {BackupFrequency::EveryHours, "everyHours"},
    {BackupFrequency::Daily, "daily"},
    {BackupFrequency::Weekly, "weekly"}}};
constexpr std::array<std::pair<BackupStatus, std::string_view>, 6> kBackupStatusNames{{
    {BackupStatus::Scheduled, "scheduled"},
    {BackupStatus::Running, "running"},
    {BackupStatus::Completed, "completed"},
    {BackupStatus::Failed, "failed"},
    {BackupStatus::Cancelled, "cancelled"},
    {BackupStatus::VerificationFailed, "verificationFailed"}}};

template <typename Enum, std::size_t N>
std::string_view backupEnumName(const std::array<std::pair<Enum, std::string_view>, N>& names, Enum value) {
    for (const auto& [candidate, name] : names) {
        if (candidate == value) return name;
    }
    return names.front().second;
}

template <typename Enum, std::size_t N>
std::optional<Enum> backupEnumByName(const std::array<std::pair<Enum, std::string_view>, N>& names,
                                     std::string_view text) {
    for (const auto& [value, name] : names) {
        if (name == text) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> BackupProgress::fraction() const {
    double value = 0;
    if (totalSteps >= 1) {
        value = static_cast<double>(completedSteps) / static_cast<double>(totalSteps);
    } else if (totalBytes >= 1) {
        value = static_cast<double>(processedBytes) / static_cast<double>(totalBytes);
    } else if (totalFiles >= 1) {
        value = static_cast<double>(processedFiles) / static_cast<double>(totalFiles);
    } else {
        return std::nullopt;
    }
    return std::clamp(value, 0.0, 1.0);
}

std::string_view backupTypeName(BackupType type) { return backupEnumName(kBackupTypeNames, type); }
std::string_view backupFrequencyName(BackupFrequency value) { return backupEnumName(kBackupFrequencyNames, value); }
std::string_view backupStatusName(BackupStatus status) { return backupEnumName(kBackupStatusNames, status); }
std::optional<BackupType> parseBackupType(std::string_view name) { return backupEnumByName(kBackupTypeNames, name); }
std::optional<BackupFrequency> parseBackupFrequency(std::string_view name) {
    return backupEnumByName(kBackupFrequencyNames, name);
}
std::optional<BackupStatus> parseBackupStatus(std::string_view name) {
    return backupEnumByName(kBackupStatusNames, name);
}

}  // namespace shelvora
