#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace shelvora {

// A refused interlibrary-loan operation: a snake_case code the screens branch on and, for a
// refusal that came from the cloud service, the server's message (none for the local store's).
class IllException : public std::runtime_error {
public:
    explicit IllException(std::string code, std::optional<std::string> message = std::nullopt)
        : std::runtime_error(message ? *message : code), _code(std::move(code)), _message(std::move(message)) {}

    const std::string& code() const { return _code; }
    const std::optional<std::string>& message() const { return _message; }

private:
    std::string _code;
    std::optional<std::string> _message;
};

}  // namespace shelvora
