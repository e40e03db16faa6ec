#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

namespace sqlite {
class Connection;
}

// The string-encryption key (gateway secrets) travels with a local backup so that a restore on
// another computer can still read them. It is written into the backup's database snapshot, which
// is encrypted with the database key (the administrator's recovery key), never into the live
// database; a plaintext portable copy carries it only sealed under a recovery key.
namespace carried_string_key {

inline constexpr const char* kTable = "backup_carried_keys";

// Writes the 32-byte key into the encrypted snapshot.
void seal(sqlite::Connection& snapshot, std::string_view key);

// A portable archive's database is plaintext, so there the key (or the fact that there is none)
// is sealed with AES-GCM under a key derived from a recovery key that a restore must be given:
// `purpose` names which one ("installation": the database key, "cloud": the cloud backup key),
// `recoveryMaterial` is that key. A later seal of the same purpose replaces the earlier.
void sealUnder(sqlite::Connection& snapshot, const std::optional<std::string>& key, std::string_view purpose,
               std::string_view recoveryMaterial);

struct Unsealed {
    enum class State { Absent, Opened, WrongKey } state = State::Absent;
    std::optional<std::string> key;  // Opened: the carried key, when the archive had one
};
// Opens the seal of `purpose` with `recoveryMaterial`.
Unsealed unseal(sqlite::Connection& snapshot, std::string_view purpose, std::string_view recoveryMaterial);

// In a restored database that is about to be installed: re-encrypts every gateway secret from
// the carried key to `currentKey` (this installation's) and removes the carried key. Nothing to
// do without a carried key. Throws PortableBackupException "portable_string_key_unavailable" when
// secrets must move but this installation has no usable key. Answers the secrets moved.
// `carried` (from unseal) stands in for a key written by `seal`.
int adopt(sqlite::Connection& restored, const std::optional<std::string>& currentKey,
          const std::optional<std::string>& carried = std::nullopt);

}  // namespace carried_string_key
}  // namespace shelvora
