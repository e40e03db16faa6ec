#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace shelvora {

// A refusal or failure of the cloud backup service, carrying one snake_case code. Its text form
// is "CloudBackupFailure(<code>)".
class CloudBackupFailure : public std::runtime_error {
public:
    explicit CloudBackupFailure(const std::string& code)
        : std::runtime_error("CloudBackupFailure(" + code + ")"), _code(code) {}
    const std::string& code() const { return _code; }

private:
    std::string _code;
};

// Reduces any failure to one code, the same way everywhere: the code of a CloudBackupFailure, a
// drive or container failure and a portable archive refusal; the key parser's
// "cloud_backup_invalid_recovery_key"; "invalid_backup_or_key" for other format errors;
// "file_access_failed" for a file system error; "failed" for anything else.
std::string cloudBackupFailureCode(const std::exception_ptr& failure);

}  // namespace shelvora
