#include "core/services/credential_store.h"

#include "core/services/security_service.h"
#include "core/utils/base64.h"

namespace shelvora {

std::string getOrCreateInstallationSecret(CredentialStore& store, const std::string& name) {
    if (auto existing = store.read(name); existing && !existing->empty()) return *existing;
    const std::string secret = "base64:" + base64Encode(SecurityService::randomBytes(32));
    store.write(name, secret);
    // Read back so a store that silently drops writes is caught now, not after data depends on it.
    auto stored = store.read(name);
    if (!stored || *stored != secret) {
        throw CredentialStoreError("The credential store did not keep the secret " + name + ".");
    }
    return secret;
}

}  // namespace shelvora
