#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/http_client.h"
#include "core/services/service_result.h"

// Small pieces every cloud service uses to build a request and read its outcome, so each
// operation is a few lines: a path with encoded segments, a query in a fixed order, and one rule
// for turning a failed result into the error the screens show.
namespace shelvora::cloud {

// Form encoding of a query value: percent-encoded, a space written as "+" ("+" itself is "%2B"
// and a literal "%" is "%25", so every "%20" stands for a space).
inline std::string formEncode(std::string_view value) {
    const std::string encoded = HttpClient::encodeQueryValue(std::string(value));
    std::string out;
    out.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded.compare(i, 3, "%20") == 0) {
            out += '+';
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

// "/members/<id>/renew": literal parts as written, dynamic parts encoded as one path segment each.
class CloudPath {
public:
    explicit CloudPath(std::string_view root) : _text(root) {}
    CloudPath& literal(std::string_view part) {
        _text += part;
        return *this;
    }
    CloudPath& segment(std::string_view value) {
        if (_text.empty() || _text.back() != '/') _text += '/';
        _text += HttpClient::encodePathSegment(std::string(value));
        return *this;
    }
    const std::string& str() const { return _text; }

private:
    std::string _text;
};

// Query parameters in the order they are added; values are percent-encoded. `optional` skips an
// absent value; `nonBlank` also skips an empty or blank one.
class CloudQuery {
public:
    CloudQuery& add(std::string_view name, std::string_view value) {
        _parts.push_back(std::string(name) + "=" + HttpClient::encodeQueryValue(std::string(value)));
        return *this;
    }
    CloudQuery& optional(std::string_view name, const std::optional<std::string>& value) {
        if (value) add(name, *value);
        return *this;
    }
    CloudQuery& nonBlank(std::string_view name, const std::optional<std::string>& value) {
        if (value && value->find_first_not_of(" \t\r\n") != std::string::npos) add(name, *value);
        return *this;
    }
    CloudQuery& number(std::string_view name, long long value) { return add(name, std::to_string(value)); }
    bool empty() const { return _parts.empty(); }
    // "" when empty, else "?a=1&b=2".
    std::string str() const {
        std::string out;
        for (size_t i = 0; i < _parts.size(); ++i) out += (i == 0 ? "?" : "&") + _parts[i];
        return out;
    }
    std::string appendTo(const std::string& path) const { return path + str(); }

private:
    std::vector<std::string> _parts;
};

// A failed cloud call as the screens see it: the server's message (or the operation's fixed
// "Unable to ..." sentence), with the error code and status kept for callers that branch on them.
class CloudServiceError : public std::runtime_error {
public:
    CloudServiceError(std::string message, std::optional<std::string> errorCode, std::optional<int> statusCode)
        : std::runtime_error(std::move(message)), _errorCode(std::move(errorCode)), _statusCode(statusCode) {}
    const std::optional<std::string>& errorCode() const { return _errorCode; }
    const std::optional<int>& statusCode() const { return _statusCode; }

private:
    std::optional<std::string> _errorCode;
    std::optional<int> _statusCode;
};

// The failure message of a result: the server's text when it has one, else the fixed sentence.
template <typename T>
std::string failureMessage(const ServiceResult<T>& result, std::string_view fallback) {
    if (result.message && result.message->find_first_not_of(" \t\r\n") != std::string::npos) return *result.message;
    return std::string(fallback);
}

// Throws the service's error `Error` (CloudServiceError unless named) with the server's message
// or `fallback`, keeping the result's error code and status.
template <typename Error = CloudServiceError, typename T>
[[noreturn]] void throwFailure(const ServiceResult<T>& result, std::string_view fallback) {
    throw Error(failureMessage(result, fallback), result.errorCode, result.statusCode);
}

// The data of a successful result, or the service's error as above.
template <typename Error = CloudServiceError, typename T>
T requireData(ServiceResult<T> result, std::string_view fallback) {
    if (!result.success || !result.data) throwFailure<Error>(result, fallback);
    return std::move(*result.data);
}

// Success without data, or the service's error as above.
template <typename Error = CloudServiceError, typename T>
void requireSuccess(const ServiceResult<T>& result, std::string_view fallback) {
    if (!result.success) throwFailure<Error>(result, fallback);
}

// "?tenant_id=<id>", percent-encoded; an id is always sent, even an empty one.
inline std::string tenantQuery(std::string_view tenantId) { return CloudQuery().add("tenant_id", tenantId).str(); }

// The text without leading and trailing blanks, tabs and line breaks.
inline std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace shelvora::cloud
