#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shelvora {

// The data of a result that carries none.
using NoData = std::monostate;

// Validation messages per field name.
using FieldErrors = std::map<std::string, std::vector<std::string>>;

// The one result shape of service operations and REST calls in both modes. Built with designated
// initialisers, naming only what is set.
template <typename T>
struct ServiceResult {
    bool success = false;
    // The user-facing text of a failure (some local services also confirm a success here).
    std::optional<std::string> message{};
    // Machine-readable: the server's "error_code", one of the REST client's codes, or for a local
    // failure the refusal code of the message catalogue.
    std::optional<std::string> errorCode{};
    std::optional<T> data{};
    // Only on failures built from an HTTP answer outside 200 to 299.
    std::optional<int> statusCode{};
    FieldErrors fieldErrors{};

    // This outcome without its data, as a result of another type (a failure passed on).
    template <typename U>
    ServiceResult<U> withoutData() const {
        return ServiceResult<U>{success, message, errorCode, std::nullopt, statusCode, fieldErrors};
    }
};

}  // namespace shelvora
