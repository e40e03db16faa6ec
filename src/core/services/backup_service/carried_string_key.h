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
// database nor into a plaintext portable copy.
namespace carried_string_key {

inline constexpr const char* kTable = "backup_carried_keys";

// Writes the 32-byte key into the encrypted snapshot.
void seal(sqlite::Connection& snapshot, std::string_view key);

// In a restored database that is about to be installed: re-encrypts every gateway secret from
// the carried key to `currentKey` (this installation's) and removes the carried key. Nothing to
// do without a carried key. Throws PortableBackupException "portable_string_key_unavailable" when
// secrets must move but this installation has no usable key. Answers the secrets moved.
int adopt(sqlite::Connection& restored, const std::optional<std::string>& currentKey);

}  // namespace carried_string_key
}  // namespace shelvora
