#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// The cloud drive that keeps the backups; stored by name.
enum class CloudBackupProviderKind { googleDrive, oneDrive };

// The state of a cloud drive account.
enum class CloudBackupConnectionStatus { disconnected, connected, expired, missingConfiguration, unsupported };

std::string_view providerKindName(CloudBackupProviderKind kind);             // "googleDrive"
std::string providerKindText(CloudBackupProviderKind kind);                  // "CloudBackupProviderKind.googleDrive"
std::string_view connectionStatusName(CloudBackupConnectionStatus status);   // "connected"
std::string connectionStatusText(CloudBackupConnectionStatus status);        // "CloudBackupConnectionStatus.connected"

}  // namespace shelvora
