#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "features/cloud_backup/crypto/recovery_key_text.h"

namespace shelvora {
namespace {

constexpr recovery_key_text::Form kCloudKeyForm{"CBK1", "Shelvora recovery key v1"};

}  // namespace

CloudBackupRecoveryKey CloudBackupRecoveryKey::generate() {
    SecureBytes bytes(kKeyBytes);
    if (RAND_bytes(bytes.data(), static_cast<int>(kKeyBytes)) != 1) {
        throw std::runtime_error("The secure random source failed.");
    }
    return CloudBackupRecoveryKey(std::move(bytes));
}

CloudBackupRecoveryKey CloudBackupRecoveryKey::fromBytes(std::string_view bytes) {
    if (bytes.size() != kKeyBytes) throw std::invalid_argument("A recovery key has 32 bytes.");
    return CloudBackupRecoveryKey(SecureBytes(bytes));
}

std::string CloudBackupRecoveryKey::exportText() const { return recovery_key_text::encode(_bytes, kCloudKeyForm); }

CloudBackupRecoveryKey CloudBackupRecoveryKey::parse(std::string_view text) {
    return CloudBackupRecoveryKey(recovery_key_text::decode(text, kCloudKeyForm));
}

bool CloudBackupRecoveryKey::operator==(const CloudBackupRecoveryKey& other) const {
    return CRYPTO_memcmp(_bytes.data(), other._bytes.data(), kKeyBytes) == 0;
}

std::ostream& operator<<(std::ostream& out, const CloudBackupRecoveryKey& key) {
    return out << key.toString();
}

}  // namespace shelvora
