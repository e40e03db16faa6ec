#pragma once

#include <stdexcept>
#include <string>

namespace shelvora {

// The error of scheduled reporting: one snake_case code beginning "scheduled_" that the screens
// turn into a text. The message is the code itself.
class ScheduledReportingException : public std::runtime_error {
public:
    explicit ScheduledReportingException(std::string errorCode)
        : std::runtime_error(errorCode), _errorCode(std::move(errorCode)) {}
    const std::string& errorCode() const { return _errorCode; }

private:
    std::string _errorCode;
};

// The time-zone database does not hold the zone a schedule names.
class UnknownTimeZoneError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace shelvora
