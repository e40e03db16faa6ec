#include "core/api/api_response.h"

#include <array>

#include "core/utils/text.h"

namespace shelvora::api {
namespace {

constexpr std::array<std::string_view, 15> kPublicPaths = {
    "/auth/login",
    "/auth/social-login",
    "/auth/social-login-code",
    "/auth/forgot-password",
    "/auth/password-reset/send-otp",
    "/auth/password-reset/verify-otp",
    "/auth/password-reset/complete",
    "/otp/send-email",
    "/otp/resend-email",
    "/otp/verify-email",
    "/otp/validate-email",
    "/otp/consume-email",
    "/test-api-connection",
    "/branding",
    "/public/collection/discovery/isbn/central",
};

std::optional<std::string> nonBlankText(const nlohmann::ordered_json& value) {
    auto text = valueText(value);
    if (!text) return std::nullopt;
    std::string trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

bool requiresAuth(std::string_view path) {
    const std::string_view bare = path.substr(0, path.find('?'));
    for (const auto publicPath : kPublicPaths) {
        if (bare == publicPath) return false;
    }
    return true;
}

std::string friendlyErrorMessage(int status) {
    switch (status) {
    case 401:
        return "The entry is incorrect or invalid. Please check and try again.";
    case 403:
        return "Access denied.";
    case 404:
        return "Service endpoint not found.";
    case 429:
        return "Too many requests. Please wait a moment.";
    case 500:
    case 502:
    case 503:
        return "Server error. Our team is working on it.";
    default:
        return "An unexpected error occurred (Status: " + std::to_string(status) + ").";
    }
}

std::optional<std::string> valueText(const nlohmann::ordered_json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<std::string> extractErrorMessage(const nlohmann::ordered_json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto errors = object.find("errors");
    if (errors != object.end() && errors->is_object()) {
        for (const auto& [field, value] : errors->items()) {
            if (value.is_array()) {
                for (const auto& item : value) {
                    if (auto text = nonBlankText(item)) return text;
                }
            } else if (auto text = nonBlankText(value)) {
                return text;
            }
        }
    }
    for (const char* key : {"message", "error"}) {
        const auto found = object.find(key);
        if (found == object.end()) continue;
        if (auto text = nonBlankText(*found)) return text;
    }
    return std::nullopt;
}

FieldErrors extractFieldErrors(const nlohmann::ordered_json& object) {
    FieldErrors result;
    if (!object.is_object()) return result;
    const auto errors = object.find("errors");
    if (errors == object.end() || !errors->is_object()) return result;
    for (const auto& [key, value] : errors->items()) {
        const std::string field = trim(key);
        if (field.empty()) continue;
        std::vector<std::string> messages;
        if (value.is_array()) {
            for (const auto& item : value) {
                if (auto text = nonBlankText(item)) messages.push_back(std::move(*text));
            }
        } else if (auto text = nonBlankText(value)) {
            messages.push_back(std::move(*text));
        }
        result[field] = std::move(messages);
    }
    return result;
}

ErrorDetails readErrorBody(std::string_view body, bool plainTextAsMessage) {
    ErrorDetails details;
    if (body.empty()) return details;
    const auto decoded = nlohmann::ordered_json::parse(body, nullptr, false);
    const auto code = decoded.is_object() ? decoded.find("error_code") : decoded.end();
    const bool codeIsUsable = !decoded.is_object() || code == decoded.end() || code->is_null() || code->is_string();
    if (decoded.is_discarded() || !codeIsUsable) {
        if (plainTextAsMessage) {
            std::string text = trim(body);
            if (!text.empty()) details.message = std::move(text);
        }
        return details;
    }
    if (!decoded.is_object()) return details;
    details.message = extractErrorMessage(decoded);
    if (code != decoded.end() && code->is_string()) details.errorCode = code->get<std::string>();
    details.fieldErrors = extractFieldErrors(decoded);
    return details;
}

}  // namespace shelvora::api
