#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/services/credential_store.h"

namespace shelvora::testing {

// A credential store held in memory. `secure` decides what isSecureStore() answers; failAll()
// makes every operation throw CredentialStoreError, as a store that cannot be reached does.
class MemoryCredentialStore final : public CredentialStore {
public:
    explicit MemoryCredentialStore(bool secure = true) : _secure(secure) {}

    std::optional<std::string> read(const std::string& name) override;
    void write(const std::string& name, const std::string& secret) override;
    void remove(const std::string& name) override;
    bool isSecureStore() const override { return _secure; }

    void failAll(bool fail);
    std::map<std::string, std::string> entries() const;

private:
    void throwIfFailing() const;

    bool _secure;
    bool _failing = false;
    mutable std::mutex _mutex;
    std::map<std::string, std::string> _entries;
};

}  // namespace shelvora::testing
