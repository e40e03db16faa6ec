#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/service_result.h"

namespace shelvora::cloud {

// Reads one object member of a success answer ("library", "role", ...): none when the member is
// absent or not an object, so that such an answer fails as the operation's own failure.
template <typename Model>
std::function<std::optional<Model>(const nlohmann::ordered_json&)> objectMember(std::string key) {
    return [key = std::move(key)](const nlohmann::ordered_json& answer) -> std::optional<Model> {
        const auto it = answer.find(key);
        if (it == answer.end() || !it->is_object()) return std::nullopt;
        return Model::fromJson(*it);
    };
}

// The decoded value of a result, or the service's error `Error` with the result's message or
// the operation's fixed sentence.
template <typename Error, typename T>
T requireValue(const ServiceResult<std::optional<T>>& result, std::string_view fallback) {
    if (!result.success || !result.data || !*result.data) {
        throw Error(failureMessage(result, fallback), result.errorCode, result.statusCode);
    }
    return **result.data;
}

template <typename Error, typename T>
T requireValue(const ServiceResult<T>& result, std::string_view fallback) {
    if (!result.success || !result.data)
        throw Error(failureMessage(result, fallback), result.errorCode, result.statusCode);
    return *result.data;
}

// Any success, or the service's error as above.
template <typename Error, typename T>
void requireOk(const ServiceResult<T>& result, std::string_view fallback) {
    if (!result.success) throw Error(failureMessage(result, fallback), result.errorCode, result.statusCode);
}

}  // namespace shelvora::cloud
