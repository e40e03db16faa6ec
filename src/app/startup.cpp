#include "app/startup.h"

#include "core/config/env.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/password_hash_salt.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/credential_store.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "platform/keychain_credential_store.h"

namespace shelvora {

std::shared_ptr<CredentialStore> prepareFoundation() {
    SupportLogger::init();
    SupportLogger::log("App starting: Universal Logger initialized.");

    auto credentials = createCredentialStore();

    SqliteDatabaseOptions storeOptions;
    storeOptions.keyProvider = std::make_shared<DatabaseKeyProvider>(credentials);
    SqliteDatabase::configure(std::move(storeOptions));

    SecurityKeySources keys;
    keys.stringEncryptionKey = [credentials]() -> std::string {
        if (auto setting = env::setting(env::kStringEncryptionKey)) return *setting;
        return getOrCreateInstallationSecret(*credentials, "string-encryption-key");
    };
    // The password salt lives with the organization's data in the local store; a deployment may
    // pin it instead.
    keys.passwordHashSalt = []() -> std::string {
        if (auto salt = env::setting(env::kPasswordHashSalt)) return *salt;
        return getOrCreatePasswordHashSalt(SqliteDatabase::instance());
    };
    SecurityService::configureKeys(std::move(keys));
    return credentials;
}

void openLocalStore() {
    try {
        SqliteDatabase::instance().init();
    } catch (const std::exception& error) {
        SupportLogger::error("Startup", "Local database could not be opened", error.what());
    }
}

}  // namespace shelvora
