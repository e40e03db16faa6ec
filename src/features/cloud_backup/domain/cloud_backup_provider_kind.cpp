#include "features/cloud_backup/domain/cloud_backup_provider_kind.h"

namespace shelvora {

std::string_view providerKindName(CloudBackupProviderKind kind) {
    return kind == CloudBackupProviderKind::googleDrive ? "googleDrive" : "oneDrive";
}

std::string providerKindText(CloudBackupProviderKind kind) {
    return "CloudBackupProviderKind." + std::string(providerKindName(kind));
}

std::string_view connectionStatusName(CloudBackupConnectionStatus status) {
    switch (status) {
    case CloudBackupConnectionStatus::disconnected:
        return "disconnected";
    case CloudBackupConnectionStatus::connected:
        return "connected";
    case CloudBackupConnectionStatus::expired:
        return "expired";
    case CloudBackupConnectionStatus::missingConfiguration:
        return "missingConfiguration";
    case CloudBackupConnectionStatus::unsupported:
        return "unsupported";
    }
    return "unsupported";
}

std::string connectionStatusText(CloudBackupConnectionStatus status) {
    return "CloudBackupConnectionStatus." + std::string(connectionStatusName(status));
}

}  // namespace shelvora
