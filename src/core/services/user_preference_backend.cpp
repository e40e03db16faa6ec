#include "core/services/user_preference_backend.h"

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora {

LocalUserPreferenceBackend::LocalUserPreferenceBackend(UserModule& users) : _users(users) {}

UserPreferenceResult LocalUserPreferenceBackend::get(std::string_view userKey, std::string_view key) {
    UserPreferenceResult result;
    result.value = _users.getUserPreference(userKey, key);
    return result;
}

UserPreferenceResult LocalUserPreferenceBackend::save(std::string_view userKey, std::string_view key,
                                                      const nlohmann::ordered_json& value) {
    _users.saveUserPreference(userKey, key, value);
    return {};
}

void requirePreferenceSuccess(const UserPreferenceResult& result, std::string_view fallbackSentence) {
    if (result.success) return;
    if (result.message && !isBlank(*result.message)) throw StateError(*result.message);
    throw StateError(std::string(fallbackSentence));
}

std::string untrimmedCurrentUserKey(const AppConfig& config) {
    if (auto id = config.lastLoginUserId()) return *id;
    if (auto email = config.sessionEmail()) return *email;
    return config.adminEmail();
}

}  // namespace shelvora
