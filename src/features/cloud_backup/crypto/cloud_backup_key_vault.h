#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"

namespace shelvora {

class CredentialStore;

// Keeps the text form of the recovery key in the secure credential store, one entry per scope
// (the local data directory), so scheduled backups run without asking for the key. No cache and
// no delete: every call goes to the store, and refusing to replace a key is the caller's rule.
class CloudBackupKeyVault {
public:
    explicit CloudBackupKeyVault(CredentialStore& store) : _store(store) {}

    // "shelvora.cloud_backup.recovery.v1." + hex SHA-256 of the scope id. Throws
    // std::invalid_argument naming "scopeId" for a blank scope id.
    static std::string entryName(std::string_view scopeId);

    bool hasKey(std::string_view scopeId);
    // Nothing without an entry; a damaged entry throws CloudBackupKeyFormatError.
    std::optional<CloudBackupRecoveryKey> read(std::string_view scopeId);
    void write(std::string_view scopeId, const CloudBackupRecoveryKey& key);

private:
    CredentialStore& _store;
};

}  // namespace shelvora
