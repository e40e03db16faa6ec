#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services/service_result.h"

namespace shelvora::api {

// Whether a path needs a signed-in session. Only the part before the first "?" counts, compared
// exactly (letter case and trailing slash included) with the short list of public paths.
bool requiresAuth(std::string_view path);

// The message of a failed answer that brought none of its own.
std::string friendlyErrorMessage(int status);

// The first message of a decoded error object: the first non-blank text among the values of
// "errors" (a list gives its first non-blank item), else "message", else "error".
std::optional<std::string> extractErrorMessage(const nlohmann::ordered_json& object);

// The per-field messages of "errors", trimmed, blank ones dropped; a field without messages is
// still listed.
FieldErrors extractFieldErrors(const nlohmann::ordered_json& object);

// The text form of a loose value; nothing for null.
std::optional<std::string> valueText(const nlohmann::ordered_json& value);

// What a failed answer says about itself.
struct ErrorDetails {
    std::optional<std::string> message;
    std::optional<std::string> errorCode;
    FieldErrors fieldErrors;
};

// Reads an error answer's body. A JSON object gives its message, "error_code" and field errors;
// another JSON value gives nothing. A body that is not JSON, or whose "error_code" is not text,
// gives its trimmed text as the message when `plainTextAsMessage` is set, else nothing.
ErrorDetails readErrorBody(std::string_view body, bool plainTextAsMessage);

}  // namespace shelvora::api
