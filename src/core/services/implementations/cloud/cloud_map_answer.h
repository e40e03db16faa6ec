#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/services/implementations/cloud/cloud_request.h"

// Pieces of the cloud services whose answers are passed through as maps: the answer object,
// and queries form-encoded the way those endpoints read them.
namespace shelvora::cloud {

// The answer when it is an object; anything else counts as no answer.
inline std::optional<nlohmann::ordered_json> answerObject(const nlohmann::ordered_json& answer) {
    if (!answer.is_object()) return std::nullopt;
    return answer;
}

// The answer as it came; the caller decides whether it is usable.
inline nlohmann::ordered_json wholeAnswer(const nlohmann::ordered_json& answer) { return answer; }

// The answer's object member `key`; an answer without it fails the operation with `Error` and
// the operation's `fallback` sentence.
template <typename Error>
nlohmann::ordered_json requireObjectMember(const nlohmann::ordered_json& answer, const char* key,
                                           std::string_view fallback) {
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_object()) throw Error(std::string(fallback), std::nullopt, std::nullopt);
    return *it;
}

// `map` (an empty object when it is not one) with "tenant_id" set to the organization.
inline nlohmann::ordered_json withTenant(const nlohmann::ordered_json& map, const std::string& organizationId) {
    nlohmann::ordered_json body = map.is_object() ? map : nlohmann::ordered_json::object();
    body["tenant_id"] = organizationId;
    return body;
}

// The text, or null when there is none.
inline nlohmann::ordered_json textOrNull(const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// A success must carry an answer object; otherwise the failure carries the server's message or
// `fallback`.
template <typename Error>
nlohmann::ordered_json requireAnswer(ServiceResult<std::optional<nlohmann::ordered_json>> result,
                                     std::string_view fallback) {
    if (!result.success || !result.data || !*result.data) {
        throw Error(failureMessage(result, fallback), result.errorCode, result.statusCode);
    }
    return std::move(**result.data);
}

// "name=value" pairs, both form-encoded, joined by "&" in the order added.
class FormQuery {
public:
    FormQuery& add(std::string_view name, std::string_view value) {
        _pairs.push_back(formEncode(name) + "=" + formEncode(value));
        return *this;
    }
    std::string str() const {
        std::string out;
        for (size_t i = 0; i < _pairs.size(); ++i) out += (i == 0 ? "" : "&") + _pairs[i];
        return out;
    }

private:
    std::vector<std::string> _pairs;
};

// The text form of a value as it goes into a path or a query: text as it is, anything else as
// JSON; none for null.
inline std::optional<std::string> textForm(const nlohmann::ordered_json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

}  // namespace shelvora::cloud
