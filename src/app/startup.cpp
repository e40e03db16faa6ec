#include "app/startup.h"

#include "core/config/env.h"
#include "core/services/credential_store.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "platform/keychain_credential_store.h"

namespace shelvora {

std::shared_ptr<CredentialStore> prepareFoundation() {
    SupportLogger::init();
    SupportLogger::log("App starting: Universal Logger initialized.");

    auto credentials = createCredentialStore();
    SecurityKeySources keys;
    keys.stringEncryptionKey = [credentials]() -> std::string {
        if (auto setting = env::setting(env::kStringEncryptionKey)) return *setting;
        return getOrCreateInstallationSecret(*credentials, "string-encryption-key");
    };
    // The password salt lives with the organization's data; the local store provides it once it
    // is open. A deployment may pin it instead.
    if (auto salt = env::setting(env::kPasswordHashSalt)) {
        keys.passwordHashSalt = [value = *salt] { return value; };
    }
    SecurityService::configureKeys(std::move(keys));
    return credentials;
}

}  // namespace shelvora
