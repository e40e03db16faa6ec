#include "features/cloud_backup/crypto/cloud_backup_key_vault.h"

#include <stdexcept>

#include "core/services/credential_store.h"
#include "core/utils/text.h"
#include "core/utils/sha256_digest.h"

namespace shelvora {

std::string CloudBackupKeyVault::entryName(std::string_view scopeId) {
    if (trim(scopeId).empty()) throw std::invalid_argument("scopeId must not be blank.");
    return "shelvora.cloud_backup.recovery.v1." + sha256Hex(scopeId);
}

bool CloudBackupKeyVault::hasKey(std::string_view scopeId) {
    const std::string name = entryName(scopeId);
    auto value = _store.read(name);
    const bool present = value.has_value();
    if (value) wipeString(*value);
    return present;
}

std::optional<CloudBackupRecoveryKey> CloudBackupKeyVault::read(std::string_view scopeId) {
    const std::string name = entryName(scopeId);
    auto value = _store.read(name);
    if (!value) return std::nullopt;
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeString(text); }
    } wipe{*value};
    return CloudBackupRecoveryKey::parse(*value);
}

void CloudBackupKeyVault::write(std::string_view scopeId, const CloudBackupRecoveryKey& key) {
    const std::string name = entryName(scopeId);
    std::string text = key.exportText();
    try {
        _store.write(name, text);
    } catch (...) {
        wipeString(text);
        throw;
    }
    wipeString(text);
}

}  // namespace shelvora
