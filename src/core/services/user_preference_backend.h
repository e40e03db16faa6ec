#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

class AppConfig;
class UserModule;

// What one read or write of a user preference answered.
struct UserPreferenceResult {
    bool success = true;
    // Why the cloud refused, as the server put it; may be absent.
    std::optional<std::string> message;
    // A read's stored value; none when the user has nothing under the key.
    std::optional<nlohmann::ordered_json> value;
};

// Where the signed-in user's view preferences live: the user's row of the local database in
// local mode, the cloud service ("/auth/preferences") in cloud mode. Keys are area, name and
// organization joined by points ("interface.theme", "notifications.inbox.<organization>");
// values are text or JSON objects.
class UserPreferenceBackend {
public:
    virtual ~UserPreferenceBackend() = default;

    // userKey names the user to the local store; the cloud knows the user from the session and
    // ignores it. Local failures are thrown; a refusal of the cloud answers success false.
    virtual UserPreferenceResult get(std::string_view userKey, std::string_view key) = 0;
    virtual UserPreferenceResult save(std::string_view userKey, std::string_view key,
                                      const nlohmann::ordered_json& value) = 0;
};

// Local mode: the users row that the key names. A key that names no user reads nothing and
// stores nothing, without an error.
class LocalUserPreferenceBackend final : public UserPreferenceBackend {
public:
    explicit LocalUserPreferenceBackend(UserModule& users);

    UserPreferenceResult get(std::string_view userKey, std::string_view key) override;
    UserPreferenceResult save(std::string_view userKey, std::string_view key,
                              const nlohmann::ordered_json& value) override;

private:
    UserModule& _users;
};

// Throws StateError with the result's message, or with fallbackSentence when it has none, unless
// the result succeeded.
void requirePreferenceSuccess(const UserPreferenceResult& result, std::string_view fallbackSentence);

// The owner of per-user preferences exactly as AppConfig holds it: the first of lastLoginUserId,
// sessionEmail and adminEmail that is set, not trimmed (AppConfig::currentUserKey is the trimmed
// form). Theme scopes and dashboard snapshots are keyed by this form.
std::string untrimmedCurrentUserKey(const AppConfig& config);

}  // namespace shelvora
