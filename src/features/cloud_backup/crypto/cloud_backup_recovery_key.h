#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "features/cloud_backup/crypto/secure_bytes.h"

namespace shelvora {

// The 32-byte key that every backup container is encrypted under. Only the user holds it, as
// the text "CBK1-XXXXX-...-XXX" (base32 of the key and a 4-byte checksum against typing errors).
// Printing it never shows the key.
class CloudBackupRecoveryKey {
public:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kTextLength = 74;
    static constexpr std::string_view kRedacted = "CloudBackupRecoveryKey([REDACTED])";

    // 32 bytes from the secure random source.
    static CloudBackupRecoveryKey generate();
    // Throws CloudBackupKeyFormatError for any text that is not a valid key. Whitespace and
    // hyphens anywhere are ignored, and lower case is accepted.
    static CloudBackupRecoveryKey parse(std::string_view text);
    // Exactly 32 bytes (throws std::invalid_argument otherwise).
    static CloudBackupRecoveryKey fromBytes(std::string_view bytes);

    // A copy of the key bytes; wiping the copy leaves the key as it is.
    SecureBytes exportBytes() const { return _bytes; }
    // The canonical 74-character text form.
    std::string exportText() const;
    std::string toString() const { return std::string(kRedacted); }

    // Constant time over the 32 bytes.
    bool operator==(const CloudBackupRecoveryKey& other) const;

private:
    explicit CloudBackupRecoveryKey(SecureBytes bytes) : _bytes(std::move(bytes)) {}
    SecureBytes _bytes;
};

std::ostream& operator<<(std::ostream& out, const CloudBackupRecoveryKey& key);

}  // namespace shelvora
