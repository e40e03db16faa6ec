#include "features/cloud_backup/crypto/installation_recovery_key.h"

#include "core/database/sqlite/database_key_provider.h"
#include "core/utils/base64.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/recovery_key_text.h"

namespace shelvora {
namespace {

constexpr recovery_key_text::Form kInstallationKeyForm{"SRK1", "Shelvora installation recovery key v1"};
constexpr std::string_view kStoredSecretPrefix = "base64:";

bool installationKeyBlank(char c) { return c == ' ' || c == '-' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

std::optional<std::string> InstallationRecoveryKey::textForSecret(const std::string& secret) {
    if (!secret.starts_with(kStoredSecretPrefix)) return std::nullopt;
    auto bytes = base64Decode(std::string_view(secret).substr(kStoredSecretPrefix.size()));
    if (!bytes || bytes->size() != 32) return std::nullopt;
    SecureBytes key(*bytes);
    wipeString(*bytes);
    return recovery_key_text::encode(key, kInstallationKeyForm);
}

bool InstallationRecoveryKey::looksLikeRecoveryKey(std::string_view typed) {
    std::string head;
    for (char c : typed) {
        if (installationKeyBlank(c)) continue;
        head += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (head.size() == kInstallationKeyForm.prefix.size()) break;
    }
    return head == kInstallationKeyForm.prefix;
}

std::string InstallationRecoveryKey::engineKeyForTyped(std::string_view typed) {
    if (looksLikeRecoveryKey(typed)) {
        const SecureBytes key = recovery_key_text::decode(typed, kInstallationKeyForm);
        std::string secret = std::string(kStoredSecretPrefix) + base64Encode(key.view());
        std::string engineKey = DatabaseKeyProvider::engineKeyFor(secret);
        wipeString(secret);
        return engineKey;
    }
    std::size_t first = 0;
    std::size_t last = typed.size();
    while (first < last && installationKeyBlank(typed[first]) && typed[first] != '-') ++first;
    while (last > first && installationKeyBlank(typed[last - 1]) && typed[last - 1] != '-') --last;
    if (first == last) throw CloudBackupKeyFormatError();
    return std::string(typed.substr(first, last - first));
}

}  // namespace shelvora
