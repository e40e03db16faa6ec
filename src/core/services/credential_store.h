#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace shelvora {

class CredentialStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system's secure credential store (or its stand-in): installation keys,
// remembered login passwords, the cloud-backup recovery key, the cloud bearer token.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Nothing when no secret is stored under the name; throws CredentialStoreError when the store
    // cannot be read at all.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    virtual void write(const std::string& name, const std::string& secret) = 0;
    virtual void remove(const std::string& name) = 0;
    // False for a stand-in that is not a real OS store ("remember password" needs a real one).
    virtual bool isSecureStore() const = 0;
};

}  // namespace shelvora
