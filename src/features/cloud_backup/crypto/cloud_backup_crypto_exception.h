#pragma once

#include <stdexcept>
#include <string>

namespace shelvora {

// A failure of the backup container or the recovery key, carrying one snake_case code. The
// message is the code alone: nothing of a key or a path ever goes into it.
class CloudBackupCryptoException : public std::runtime_error {
public:
    explicit CloudBackupCryptoException(const std::string& code) : std::runtime_error(code), _code(code) {}
    const std::string& code() const { return _code; }

private:
    std::string _code;
};

// The recovery key text could not be read; which check failed is never told.
class CloudBackupKeyFormatError : public std::runtime_error {
public:
    CloudBackupKeyFormatError() : std::runtime_error("cloud_backup_invalid_recovery_key") {}
};

}  // namespace shelvora
