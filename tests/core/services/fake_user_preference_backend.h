#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/services/user_preference_backend.h"

namespace shelvora::testing {

// User preferences in memory, by user key and preference key, with the failures of both modes: a
// refusal as the cloud answers it, or an error thrown as the local store does.
class FakeUserPreferenceBackend final : public UserPreferenceBackend {
public:
    using Key = std::pair<std::string, std::string>;

    std::map<Key, nlohmann::ordered_json> values;
    std::vector<Key> reads;
    std::vector<Key> writes;
    // Answered by every call instead of the stored values.
    std::optional<UserPreferenceResult> refusal;
    std::optional<std::string> throwMessage;
    // Runs while a read is in flight, after its answer is fixed and before it returns.
    std::function<void()> duringRead;

    UserPreferenceResult get(std::string_view userKey, std::string_view key) override {
        reads.emplace_back(userKey, key);
        const auto answer = answerRead(userKey, key);
        if (duringRead) std::exchange(duringRead, nullptr)();
        if (throwMessage) throw StateError(*throwMessage);
        return answer;
    }

    UserPreferenceResult save(std::string_view userKey, std::string_view key,
                              const nlohmann::ordered_json& value) override {
        writes.emplace_back(userKey, key);
        if (throwMessage) throw StateError(*throwMessage);
        if (refusal) return *refusal;
        values[{std::string(userKey), std::string(key)}] = value;
        return {};
    }

    // What a read answers, taken before duringRead runs: a read already on its way.
    UserPreferenceResult answerRead(std::string_view userKey, std::string_view key) const {
        if (refusal) return *refusal;
        const auto it = values.find({std::string(userKey), std::string(key)});
        UserPreferenceResult result;
        if (it != values.end()) result.value = it->second;
        return result;
    }

    std::optional<nlohmann::ordered_json> stored(const std::string& userKey, const std::string& key) const {
        const auto it = values.find({userKey, key});
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

inline UserPreferenceResult cloudRefusal(std::optional<std::string> message) {
    UserPreferenceResult result;
    result.success = false;
    result.message = std::move(message);
    return result;
}

}  // namespace shelvora::testing
