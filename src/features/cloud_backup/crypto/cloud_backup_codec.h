#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "features/cloud_backup/crypto/secure_bytes.h"

namespace shelvora {

class CloudBackupRecoveryKey;

// Encrypts a file into the authenticated backup container and decrypts a container back into a
// file. Each operation runs on its own worker thread holding its own copy of the key bytes; the
// calling thread waits, asks `isCancelled` every 50 ms and after every progress report, and passes
// progress on. Failures are CloudBackupCryptoException with a snake_case code.
class CloudBackupCodec {
public:
    using CancellationTest = std::function<bool()>;
    using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

    std::filesystem::path encryptFile(const std::filesystem::path& source, const std::filesystem::path& target,
                                      const CloudBackupRecoveryKey& key, const CancellationTest& isCancelled = {},
                                      const ProgressCallback& onProgress = {}) const;
    std::filesystem::path decryptFile(const std::filesystem::path& source, const std::filesystem::path& target,
                                      const CloudBackupRecoveryKey& key, const CancellationTest& isCancelled = {},
                                      const ProgressCallback& onProgress = {}) const;
};

namespace cloud_backup_codec_worker {

// What crosses from the caller to the worker: the job, with the worker's own key copy.
struct Job {
    std::filesystem::path source;
    std::filesystem::path target;
    SecureBytes key;
    bool decrypt = false;
};

// What the worker answers: the target on success, else the failure code.
struct Outcome {
    bool done = false;
    std::string code;
};

// The worker's body: runs the transformation and wipes the job's key bytes on every outcome.
Outcome run(Job& job, const std::function<void(std::uint64_t, std::uint64_t)>& progress,
            const std::function<bool()>& isCancelled);

}  // namespace cloud_backup_codec_worker

}  // namespace shelvora
