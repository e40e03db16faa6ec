#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/services/credential_store.h"

namespace shelvora {

// The OS credential store through QtKeychain (libsecret on Linux). Calls block until the
// keychain answers; they may run on any thread.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(std::string service = "Shelvora");

    std::optional<std::string> read(const std::string& name) override;
    void write(const std::string& name, const std::string& secret) override;
    void remove(const std::string& name) override;
    bool isSecureStore() const override { return true; }

    // True when a keychain backend answers on this machine.
    bool probe();

private:
    std::string _service;
};

// The keychain when one runs, else the owner-only key file in the per-user config folder.
std::shared_ptr<CredentialStore> createCredentialStore();

class InstallationKeyStore;
// The installation's keys: the keychain, with the owner-only key file where it does not answer.
std::shared_ptr<InstallationKeyStore> createInstallationKeyStore();

}  // namespace shelvora
