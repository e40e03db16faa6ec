#pragma once

#include <string>
#include <string_view>

#include "features/cloud_backup/crypto/secure_bytes.h"

// The printable form of a 32-byte key that people write down and type back: a prefix, then 58
// base32 characters (the key and a 4-byte checksum against typing errors) in groups of five
// joined by hyphens. Each kind of key has its own prefix and checksum label, so one kind is never
// taken for another.
namespace shelvora::recovery_key_text {

struct Form {
    std::string_view prefix;         // four characters, e.g. "CBK1"
    std::string_view checksumLabel;  // hashed in front of the key for the checksum
};

// The canonical text of a 32-byte key.
std::string encode(const SecureBytes& key, const Form& form);
// The 32 key bytes of a text. White space and hyphens anywhere are ignored and lower case is
// accepted; any other fault throws CloudBackupKeyFormatError, never saying which check failed.
SecureBytes decode(std::string_view text, const Form& form);

}  // namespace shelvora::recovery_key_text
