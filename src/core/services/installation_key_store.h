#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/services/credential_store.h"

namespace shelvora {

class FileCredentialStore;

// Where the installation's keys (the database key, the string-encryption key) live: the OS
// keychain when it answers at the time a key is minted, else the owner-only key file. A keychain
// can answer at one start and not at the next (a locked keyring, no session bus), so the store
// that holds each key is recorded beside the key file (a location, not a secret) and the key
// stays there: both stores are searched before anything is minted, and a key found outside its
// recorded store is moved into it. A key kept in the file thus opens the data whether or not a
// keychain answers later; a key kept in a keychain that does not answer is refused with a clear
// message, never replaced.
//
// Every look-up and every minting runs under the key file's lock (threads and processes), so two
// first starts at once end with one key that both hold.
class InstallationKeyStore {
public:
    // `keychain` may be null where no OS store is built in.
    InstallationKeyStore(std::shared_ptr<CredentialStore> keychain, std::shared_ptr<FileCredentialStore> keyFile);

    // The key under `name`, or nothing when neither store holds it. Never mints.
    std::optional<std::string> find(const std::string& name);

    // The key under `name`; minted once (32 random bytes, "base64:<...>") when neither store holds
    // it and `mayMint`. Throws CredentialStoreError, with a sentence a screen can show, when the
    // key cannot be had: missing while data needs it (`mayMint` false), or recorded in a keychain
    // that does not answer now.
    std::string getOrCreate(const std::string& name, bool mayMint = true);

    // The file that records which store holds each key.
    std::filesystem::path locationFile() const;

private:
    struct Lookup;
    Lookup lookUp(const std::string& name);

    std::shared_ptr<CredentialStore> _keychain;
    std::shared_ptr<FileCredentialStore> _keyFile;
};

}  // namespace shelvora
