#include "core/database/sqlite/database_key_provider.h"

#include "core/config/env.h"
#include "core/errors/errors.h"
#include "core/services/installation_key_store.h"
#include "core/utils/base64.h"

namespace shelvora {

DatabaseKeyProvider::DatabaseKeyProvider(std::shared_ptr<InstallationKeyStore> keys) : _keys(std::move(keys)) {}

std::string DatabaseKeyProvider::engineKeyFor(const std::string& secret) {
    constexpr std::string_view kPrefix = "base64:";
    if (secret.rfind(kPrefix, 0) == 0) {
        const auto bytes = base64Decode(std::string_view(secret).substr(kPrefix.size()));
        if (bytes && bytes->size() == 32) return "x'" + hexEncodeLower(*bytes) + "'";
    }
    return secret;
}

DatabaseKeys DatabaseKeyProvider::keys(bool databaseHoldsData) {
    if (auto setting = env::setting(env::kDatabaseKey)) return {setting, std::nullopt};
    // Without a store there is nowhere safe to keep a generated key; opening without one would
    // leave the data unencrypted, so refuse instead.
    if (!_keys) throw StateError("No credential store is available for the database key.");
    const std::string secret = _keys->getOrCreate(kCredentialName, !databaseHoldsData);
    DatabaseKeys keys{engineKeyFor(secret), std::nullopt};
    // Earlier builds passed the secret text itself, which the engine took as a passphrase.
    if (*keys.preferred != secret) keys.former = secret;
    return keys;
}

}  // namespace shelvora
