#pragma once

#include <filesystem>

namespace shelvora {

// Holds the lock of a key file: one process-wide mutex for the threads of this process, and an
// flock on "<key file>.lock" for other processes. The lock sits on a file of its own because the
// key file itself is replaced by rename on every write, which would leave an flock on it guarding
// a file that is no longer the key file. Re-entrant on one thread, so a key store can hold it
// around a read-create-write while the key file takes it again for its own write.
class KeyFileLock {
public:
    explicit KeyFileLock(const std::filesystem::path& keyFile);
    ~KeyFileLock();
    KeyFileLock(const KeyFileLock&) = delete;
    KeyFileLock& operator=(const KeyFileLock&) = delete;

private:
    std::filesystem::path _lockFile;
};

}  // namespace shelvora
