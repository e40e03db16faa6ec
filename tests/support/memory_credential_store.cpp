#include "support/memory_credential_store.h"

namespace shelvora::testing {

std::optional<std::string> MemoryCredentialStore::read(const std::string& name) {
    std::lock_guard lock(_mutex);
    throwIfFailing();
    auto it = _entries.find(name);
    if (it == _entries.end()) return std::nullopt;
    return it->second;
}

void MemoryCredentialStore::write(const std::string& name, const std::string& secret) {
    std::lock_guard lock(_mutex);
    throwIfFailing();
    _entries[name] = secret;
}

void MemoryCredentialStore::remove(const std::string& name) {
    std::lock_guard lock(_mutex);
    throwIfFailing();
    _entries.erase(name);
}

void MemoryCredentialStore::failAll(bool fail) {
    std::lock_guard lock(_mutex);
    _failing = fail;
}

std::map<std::string, std::string> MemoryCredentialStore::entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

void MemoryCredentialStore::throwIfFailing() const {
    if (_failing) throw CredentialStoreError("The credential store is not available.");
}

}  // namespace shelvora::testing
