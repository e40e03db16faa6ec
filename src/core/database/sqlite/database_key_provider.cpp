#include "core/database/sqlite/database_key_provider.h"

#include "core/config/env.h"
#include "core/errors/errors.h"
#include "core/services/credential_store.h"

namespace shelvora {

DatabaseKeyProvider::DatabaseKeyProvider(std::shared_ptr<CredentialStore> credentials)
    : _credentials(std::move(credentials)) {}

std::optional<std::string> DatabaseKeyProvider::preferredKey() {
    if (auto setting = env::setting(env::kDatabaseKey)) return setting;
    // Without a store there is nowhere safe to keep a generated key; opening without one would
    // leave the data unencrypted, so refuse instead.
    if (!_credentials) throw StateError("No credential store is available for the database key.");
    return getOrCreateInstallationSecret(*_credentials, kCredentialName);
}

}  // namespace shelvora
