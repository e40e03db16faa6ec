#pragma once

#include <memory>
#include <optional>
#include <string>

namespace shelvora {

class CredentialStore;

// Supplies the key of the local database. A deployment may pin it with the environment value
// SHELVORA_DB_KEY; otherwise each installation gets a random key on first use, kept in the
// credential store the application hands over (the OS keychain, or the owner-only key file where
// no keychain runs). The key is never built into the program nor kept in the data folder.
class DatabaseKeyProvider {
public:
    static constexpr const char* kCredentialName = "database-key";

    explicit DatabaseKeyProvider(std::shared_ptr<CredentialStore> credentials);
    virtual ~DatabaseKeyProvider() = default;
    DatabaseKeyProvider(const DatabaseKeyProvider&) = delete;
    DatabaseKeyProvider& operator=(const DatabaseKeyProvider&) = delete;

    // The key databases are opened and encrypted with. Nothing means "unencrypted", which only a
    // provider made for that answers. Throws CredentialStoreError when the store can be neither
    // read nor written, and StateError when there is no setting and no store.
    virtual std::optional<std::string> preferredKey();

protected:
    DatabaseKeyProvider() = default;

private:
    std::shared_ptr<CredentialStore> _credentials;
};

}  // namespace shelvora
