#include "features/cloud_backup/domain/cloud_backup_failure_text.h"

#include <array>
#include <utility>

namespace shelvora {
namespace {

using CodeKey = std::pair<std::string_view, std::string_view>;

// Every code the service, the drives, the container, the archive and the snapshot raise.
constexpr std::array kFailureTextKeys = {
    // Stopped by the user or a sign-out.
    CodeKey{"cancelled", "cancelled"},
    CodeKey{"cloud_backup_cancelled", "cancelled"},
    CodeKey{"portable_cancelled", "cancelled"},
    CodeKey{"authorization_denied", "cancelled"},
    // The recovery key.
    CodeKey{"key_mismatch", "keyMismatch"},
    CodeKey{"cloud_backup_invalid_recovery_key", "invalidKey"},
    CodeKey{"key_required", "keyRequired"},
    CodeKey{"key_already_configured", "failed"},
    CodeKey{"password_incorrect", "passwordIncorrect"},
    // The backup itself cannot be read: damaged, cut, another key or another format.
    CodeKey{"invalid_backup_or_key", "invalidBackup"},
    CodeKey{"verification_failed", "invalidBackup"},
    CodeKey{"cloud_backup_authentication_failed", "invalidBackup"},
    CodeKey{"cloud_backup_invalid_format", "invalidBackup"},
    CodeKey{"cloud_backup_unsupported_format", "invalidBackup"},
    CodeKey{"portable_checksum_invalid", "invalidBackup"},
    CodeKey{"portable_manifest_mismatch", "invalidBackup"},
    CodeKey{"portable_manifest_missing", "invalidBackup"},
    CodeKey{"portable_format_unsupported", "invalidBackup"},
    CodeKey{"portable_archive_type_invalid", "invalidBackup"},
    CodeKey{"portable_archive_path_invalid", "invalidBackup"},
    CodeKey{"portable_archive_entry_forbidden", "invalidBackup"},
    CodeKey{"portable_archive_entry_invalid", "invalidBackup"},
    CodeKey{"portable_archive_size_invalid", "invalidBackup"},
    CodeKey{"portable_decompression_limit", "invalidBackup"},
    CodeKey{"portable_backup_too_large", "invalidBackup"},
    CodeKey{"portable_too_many_files", "invalidBackup"},
    CodeKey{"portable_database_invalid", "invalidBackup"},
    CodeKey{"portable_foreign_keys_invalid", "invalidBackup"},
    CodeKey{"portable_schema_unsupported", "invalidBackup"},
    CodeKey{"portable_schema_newer", "newerBackup"},
    CodeKey{"portable_schema_foreign", "foreignSchema"},
    CodeKey{"portable_archive_not_ours", "invalidBackup"},
    CodeKey{"portable_single_tenant_required", "invalidBackup"},
    CodeKey{"portable_foreign_tenant", "invalidBackup"},
    // The drive account.
    CodeKey{"connection_required", "connectionRequired"},
    CodeKey{"not_connected", "connectionRequired"},
    CodeKey{"reauthorization_required", "expired"},
    CodeKey{"token_storage_invalid", "expired"},
    CodeKey{"permission_denied", "expired"},
    CodeKey{"missing_configuration", "unavailable"},
    CodeKey{"invalid_configuration", "unavailable"},
    CodeKey{"permission_required", "permissionRequired"},
    CodeKey{"portable_backup_owner_required", "permissionRequired"},
    // Local files and space.
    CodeKey{"file_access_failed", "fileAccess"},
    CodeKey{"cloud_backup_io_error", "fileAccess"},
    CodeKey{"cloud_backup_invalid_path", "fileAccess"},
    CodeKey{"destination_exists", "fileAccess"},
    CodeKey{"portable_destination_exists", "fileAccess"},
    CodeKey{"portable_private_staging_required", "fileAccess"},
    CodeKey{"portable_staging_not_empty", "fileAccess"},
    CodeKey{"portable_asset_symlink", "fileAccess"},
    CodeKey{"portable_full_asset_unavailable", "fileAccess"},
    CodeKey{"insufficient_space", "fileAccess"},
    // Another operation holds the data.
    CodeKey{"busy", "busy"},
    CodeKey{"local_backup_running", "busy"},
    CodeKey{"operation_in_progress", "busy"},
    CodeKey{"portable_busy", "busy"},
    // Settings.
    CodeKey{"invalid_settings", "invalidSettings"},
    CodeKey{"settings_damaged", "settingsDamaged"},
    // The transfer or the drive failed: retrying over a working connection is the advice.
    CodeKey{"download_size_mismatch", "failed"},
    CodeKey{"download_failed", "failed"},
    CodeKey{"upload_session_expired", "failed"},
    CodeKey{"upload_stalled", "failed"},
    CodeKey{"upload_response_invalid", "failed"},
    CodeKey{"network_failed", "failed"},
    CodeKey{"network_timeout", "failed"},
    CodeKey{"rate_limited", "failed"},
    CodeKey{"provider_failed", "failed"},
    CodeKey{"provider_response_invalid", "failed"},
    CodeKey{"object_not_found", "failed"},
    CodeKey{"object_changed", "failed"},
    CodeKey{"object_conflict", "failed"},
    CodeKey{"invalid_page", "failed"},
    CodeKey{"invalid_page_token", "failed"},
    CodeKey{"not_initialized", "failed"},
    CodeKey{"restart_required", "failed"},
    CodeKey{"failed", "failed"},
};

struct SubstringRule {
    std::array<std::string_view, 5> parts;
    std::string_view key;
};

// For codes the table lacks, in this order.
constexpr std::array kSubstringRules = {
    SubstringRule{{"cancel"}, "cancelled"},
    SubstringRule{{"mismatch"}, "keyMismatch"},
    SubstringRule{{"invalid_recovery_key"}, "invalidKey"},
    SubstringRule{{"authentication", "invalid_backup", "invalid_format", "unsupported_format", "verification_failed"},
                  "invalidBackup"},
    SubstringRule{{"key_required"}, "keyRequired"},
    SubstringRule{{"connection_required", "disconnected"}, "connectionRequired"},
    SubstringRule{{"expired", "unauthorized"}, "expired"},
    SubstringRule{{"missing_configuration", "unsupported"}, "unavailable"},
    SubstringRule{{"permission"}, "permissionRequired"},
    SubstringRule{{"file", "io_error"}, "fileAccess"},
    SubstringRule{{"busy", "local_backup_running"}, "busy"},
    SubstringRule{{"settings"}, "invalidSettings"},
};

}  // namespace

std::string cloudBackupTextKeyForCode(std::string_view code) {
    for (const auto& [known, key] : kFailureTextKeys) {
        if (known == code) return std::string(key);
    }
    for (const SubstringRule& rule : kSubstringRules) {
        for (std::string_view part : rule.parts) {
            if (!part.empty() && code.find(part) != std::string_view::npos) return std::string(rule.key);
        }
    }
    return "failed";
}

}  // namespace shelvora
