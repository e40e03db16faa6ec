#pragma once

#include <memory>
#include <optional>
#include <string>

namespace shelvora {

class InstallationKeyStore;

// The keys a database file may be opened with.
struct DatabaseKeys {
    // What files are opened and encrypted with. Nothing means "unencrypted".
    std::optional<std::string> preferred;
    // The same secret in the form earlier builds keyed files with; a file that opens only with it
    // is re-keyed to the preferred form.
    std::optional<std::string> former;
};

// Supplies the key of the local database. A deployment may pin it with the environment value
// SHELVORA_DB_KEY, a passphrase that keeps the engine's key derivation. Otherwise each
// installation gets a random 256-bit key on first use, kept in the installation key store (the OS
// keychain, or the owner-only key file where no keychain runs) and handed to the engine as a raw
// key, which needs no derivation. The key is never built into the program nor kept in the data
// folder.
class DatabaseKeyProvider {
public:
    static constexpr const char* kCredentialName = "database-key";

    explicit DatabaseKeyProvider(std::shared_ptr<InstallationKeyStore> keys);
    virtual ~DatabaseKeyProvider() = default;
    DatabaseKeyProvider(const DatabaseKeyProvider&) = delete;
    DatabaseKeyProvider& operator=(const DatabaseKeyProvider&) = delete;

    // `databaseHoldsData`: a database that needs the existing key is on disk, so no key may be
    // minted. Throws CredentialStoreError when the key cannot be had (a sentence a screen can
    // show), and StateError when there is no setting and no store.
    virtual DatabaseKeys keys(bool databaseHoldsData);

    // The key for files of an open store (snapshots, portable copies): never mints.
    std::optional<std::string> preferredKey() { return keys(true).preferred; }

    // The engine's key text for an installation secret: "base64:" + 32 bytes becomes the raw-key
    // form x'<64 hex digits>' (given through sqlite3_key, never SQL text); any other text is a
    // passphrase.
    static std::string engineKeyFor(const std::string& secret);

protected:
    DatabaseKeyProvider() = default;

private:
    std::shared_ptr<InstallationKeyStore> _keys;
};

}  // namespace shelvora
