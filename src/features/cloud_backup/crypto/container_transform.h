#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "features/cloud_backup/crypto/secure_bytes.h"

namespace shelvora::cloud_backup_container {

// The layout of the encrypted backup container ("SCBKAEAD", version 1): a 56-byte header (magic,
// version, chunk size, plaintext length, salt), then one AES-256-GCM sealed chunk per MiB of
// plaintext and a last empty chunk (its tag alone) that marks the end.
inline constexpr std::uint32_t kFormatVersion = 1;
inline constexpr std::uint32_t kChunkSize = 1048576;
inline constexpr std::size_t kHeaderSize = 56;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::uint64_t kMaxPlaintext = 4294967295ull * kChunkSize;

// The number of sealed chunks before the last, empty one.
inline std::uint64_t chunkCount(std::uint64_t plaintextLength) {
    return (plaintextLength + kChunkSize - 1) / kChunkSize;
}
inline std::uint64_t containerSize(std::uint64_t plaintextLength) {
    return plaintextLength + kTagSize * chunkCount(plaintextLength) + kHeaderSize + kTagSize;
}

using ProgressReporter = std::function<void(std::uint64_t done, std::uint64_t total)>;
using CancellationTest = std::function<bool()>;

// Encrypts (decrypt false) or decrypts the source into the target, which must not exist and
// whose folder must. The output is written inside a private temporary folder beside the target
// and moved into place by a rename that never replaces a file, so the target appears only
// complete and, when decrypting, fully authenticated. Throws CloudBackupCryptoException.
void transform(const std::filesystem::path& source, const std::filesystem::path& target,
               const SecureBytes& key, bool decrypt, const ProgressReporter& progress,
               const CancellationTest& isCancelled);

}  // namespace shelvora::cloud_backup_container
