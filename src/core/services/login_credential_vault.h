#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/credential_store.h"
#include "core/utils/clock.h"

namespace shelvora {

struct RememberedLoginCredential {
    std::string userId;  // trimmed and lower-cased
    std::string password;

    bool operator==(const RememberedLoginCredential&) const = default;
};

// The passwords the login screen remembers, one per mode, scope and user, kept only in the
// operating system's secure credential store. Where the store is merely a plain file stand-in,
// the vault is unavailable: it keeps nothing and finds nothing.
//
// Mode is "local" or "cloud"; scope is "local" in local mode and the cloud endpoint otherwise.
// Mode, scope and user id are compared trimmed and lower-cased. Failures of the store reach the
// caller as CredentialStoreError.
class LoginCredentialVault {
public:
    static constexpr std::string_view kPasswordKeyPrefix = "shelvora.login.password.";
    static constexpr std::string_view kSavedAtSuffix = ".saved_at";
    // The secure store cannot list its entries, so the vault keeps the list of its password keys.
    static constexpr std::string_view kIndexKey = "shelvora.login.index";

    explicit LoginCredentialVault(CredentialStore& store);
    LoginCredentialVault(CredentialStore& store, const Clock& clock);

    bool isAvailable() const;

    // Does nothing when the user id is blank or the password empty.
    void save(std::string_view mode, std::string_view password, std::string_view scope,
              std::string_view userId);
    std::optional<RememberedLoginCredential> read(std::string_view mode, std::string_view scope,
                                                  std::string_view userId);
    void remove(std::string_view mode, std::string_view scope, std::string_view userId);
    // Forgets every local-mode password (a restored backup has made them invalid); cloud entries
    // stay.
    void clearLocalCredentials();

    // "shelvora.login.password." + URL-safe base64 of {"mode":..,"scope":..,"user":..}.
    static std::string passwordKey(std::string_view mode, std::string_view scope,
                                   std::string_view userId);

private:
    std::vector<std::string> readIndex();
    void writeIndex(const std::vector<std::string>& keys);

    CredentialStore& _store;
    const Clock& _clock;
    std::mutex _indexMutex;
};

}  // namespace shelvora
