#pragma once

#include <functional>
#include <optional>
#include <string>

namespace shelvora {

// What the backup settings show as this installation's recovery key once the administrator's
// password is confirmed.
struct RecoveryKeyView {
    enum class Source {
        Installation,       // `text` is the key in its grouped form
        DeploymentSetting,  // the key is the value of the deployment's SHELVORA_DB_KEY setting
    };
    Source source = Source::Installation;
    std::string text;
};

// Shows the recovery key only to the signed-in administrator who types their password again.
// Synchronous; belongs on a worker.
class RecoveryKeyReveal {
public:
    struct Sources {
        // The stored password hash of a user id; none when there is no such user.
        std::function<std::optional<std::string>(const std::string& userId)> passwordHash;
        // Whether the deployment pins the database key with its setting.
        std::function<bool()> keyFromSetting;
        // The installation's stored database secret; none when no key store holds one.
        std::function<std::optional<std::string>()> storedSecret;
    };

    explicit RecoveryKeyReveal(Sources sources) : _sources(std::move(sources)) {}

    // Throws StateError "recovery_key_wrong_password" for a wrong password or unknown user, and
    // "recovery_key_unavailable" when no key can be read.
    RecoveryKeyView reveal(const std::string& userId, const std::string& password) const;

private:
    Sources _sources;
};

}  // namespace shelvora
