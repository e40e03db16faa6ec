#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// This installation's database key as the administrator keeps it to restore backups on another
// computer: "SRK1-XXXXX-...-XXX", the 32 key bytes and a checksum against typing errors in
// grouped base32. A deployment that pins the key with SHELVORA_DB_KEY has no such text; its
// recovery key is that setting's value.
class InstallationRecoveryKey {
public:
    static constexpr std::size_t kTextLength = 74;

    // The text of a stored installation secret ("base64:" and 32 bytes); none for any other
    // secret (a deployment's passphrase).
    static std::optional<std::string> textForSecret(const std::string& secret);

    // Whether a typed text is meant as a recovery key of this form (it starts with the prefix,
    // ignoring case, spaces and hyphens), as opposed to a deployment's passphrase.
    static bool looksLikeRecoveryKey(std::string_view typed);

    // The key text the database engine takes for what the user typed: a recovery key becomes
    // the raw key it stands for; any other non-blank text is taken as a deployment's passphrase,
    // surrounding white space removed. Throws CloudBackupKeyFormatError for a mistyped recovery
    // key or a blank text.
    static std::string engineKeyForTyped(std::string_view typed);
};

}  // namespace shelvora
