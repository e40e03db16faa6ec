#pragma once

#include <stdexcept>
#include <string>

namespace shelvora {

// A provider or mail server that did not take a message. `transient` tells whether trying again
// later may succeed (a dropped connection, a time-out, a busy server) or not (a refused login).
// The message is for the support log only; screens never show it.
class NotificationSendError : public std::runtime_error {
public:
    NotificationSendError(const std::string& message, bool transient)
        : std::runtime_error(message), _transient(transient) {}
    bool transient() const { return _transient; }

private:
    bool _transient;
};

}  // namespace shelvora
