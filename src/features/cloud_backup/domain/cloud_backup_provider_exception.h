#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace shelvora {

// A failure of a cloud drive: one snake_case code and, where an HTTP answer caused it, its status.
// The message is "CloudBackupProviderException(<code>)"; no token, code or address goes into it.
class CloudBackupProviderException : public std::runtime_error {
public:
    explicit CloudBackupProviderException(const std::string& code, std::optional<int> status = std::nullopt)
        : std::runtime_error("CloudBackupProviderException(" + code + ")"), _code(code), _status(status) {}
    const std::string& code() const { return _code; }
    std::optional<int> status() const { return _status; }

private:
    std::string _code;
    std::optional<int> _status;
};

}  // namespace shelvora
