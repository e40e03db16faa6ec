#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace shelvora {

// The failure of an acquisition operation: a snake_case code that the screens turn into a text
// ("errors_" + code) and, from the cloud, the server's message. The local store sets only the code.
class AcquisitionException : public std::runtime_error {
public:
    explicit AcquisitionException(std::string code, std::optional<std::string> message = std::nullopt)
        : std::runtime_error(describe(code, message)), _code(std::move(code)), _message(std::move(message)) {}

    const std::string& code() const { return _code; }
    const std::optional<std::string>& message() const { return _message; }

private:
    static std::string describe(const std::string& code, const std::optional<std::string>& message) {
        std::string text = "AcquisitionException: " + code;
        if (message) text += ": " + *message;
        return text;
    }

    std::string _code;
    std::optional<std::string> _message;
};

}  // namespace shelvora
