#include "core/services/installation_key_store.h"

#include <nlohmann/json.hpp>

#include "core/services/file_credential_store.h"
#include "core/services/key_file_lock.h"
#include "core/services/security_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/base64.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

constexpr const char* kKeychain = "keychain";
constexpr const char* kKeyFile = "file";

nlohmann::ordered_json readLocations(const fs::path& file) {
    auto text = readWholeFile(file);
    if (!text) return nlohmann::ordered_json::object();
    auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::ordered_json::object();
}

std::optional<std::string> recordedLocation(const fs::path& file, const std::string& name) {
    const auto locations = readLocations(file);
    auto it = locations.find(name);
    if (it == locations.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void recordLocation(const fs::path& file, const std::string& name, const char* location) {
    auto locations = readLocations(file);
    if (locations.value(name, std::string()) == location) return;
    locations[name] = location;
    writeFileAtomically(file, locations.dump(2), FilePermissions::OwnerOnly);
}

std::optional<std::string> nonEmpty(std::optional<std::string> value) {
    if (value && value->empty()) return std::nullopt;
    return value;
}

// Writes and reads back, so a store that silently drops writes is caught now, not after data
// depends on the key.
void writeVerified(CredentialStore& store, const std::string& name, const std::string& secret) {
    store.write(name, secret);
    if (store.read(name) != secret) {
        throw CredentialStoreError("The credential store did not keep the secret " + name + ".");
    }
}

}  // namespace

struct InstallationKeyStore::Lookup {
    std::optional<std::string> key;
    bool keychainAnswers = false;
    std::optional<std::string> recorded;
};

InstallationKeyStore::InstallationKeyStore(std::shared_ptr<CredentialStore> keychain,
                                           std::shared_ptr<FileCredentialStore> keyFile)
    : _keychain(std::move(keychain)), _keyFile(std::move(keyFile)) {
    if (!_keyFile) throw CredentialStoreError("No key file is configured for the installation keys.");
}

fs::path InstallationKeyStore::locationFile() const {
    return _keyFile->file().parent_path() / "key_locations.json";
}

// Caller holds the key file's lock.
InstallationKeyStore::Lookup InstallationKeyStore::lookUp(const std::string& name) {
    Lookup found;
    found.recorded = recordedLocation(locationFile(), name);
    const auto inFile = nonEmpty(_keyFile->read(name));  // a damaged key file is an error, not "no key"
    std::optional<std::string> inKeychain;
    if (_keychain) {
        try {
            inKeychain = nonEmpty(_keychain->read(name));
            found.keychainAnswers = true;
        } catch (const CredentialStoreError& error) {
            SupportLogger::log(std::string("InstallationKeyStore: the keychain did not answer: ") + error.what());
        }
    }
    // A key recorded in the keychain is never replaced by another copy while the keychain is away.
    if (found.recorded == kKeychain && !found.keychainAnswers) return found;
    // The recorded store wins; without a record (keys of older builds) the keychain does.
    const bool fileFirst = found.recorded == kKeyFile;
    found.key = fileFirst ? (inFile ? inFile : inKeychain) : (inKeychain ? inKeychain : inFile);
    if (!found.key) return found;
    if (inFile && inKeychain && inFile != inKeychain) {
        // Neither copy is overwritten or removed: data may need either.
        SupportLogger::log("InstallationKeyStore: the keychain and the key file hold different values of " + name +
                           "; both are kept.");
    }

    const char* source = fileFirst ? (inFile ? kKeyFile : kKeychain) : (inKeychain ? kKeychain : kKeyFile);
    const std::string target = found.recorded.value_or(source);
    if (target != source) {
        // Found outside the recorded store, which lacks it: move it in, so the store never flips.
        CredentialStore& into = target == kKeychain ? *_keychain : static_cast<CredentialStore&>(*_keyFile);
        CredentialStore& from = target == kKeychain ? static_cast<CredentialStore&>(*_keyFile) : *_keychain;
        writeVerified(into, name, *found.key);
        from.remove(name);
        SupportLogger::log("InstallationKeyStore: moved " + name + " into the " + target + " store.");
    }
    recordLocation(locationFile(), name, target == kKeychain ? kKeychain : kKeyFile);
    return found;
}

std::optional<std::string> InstallationKeyStore::find(const std::string& name) {
    KeyFileLock lock(_keyFile->file());
    return lookUp(name).key;
}

std::string InstallationKeyStore::getOrCreate(const std::string& name, bool mayMint) {
    KeyFileLock lock(_keyFile->file());
    const Lookup found = lookUp(name);
    if (found.key) return *found.key;

    if (found.recorded == kKeychain && !found.keychainAnswers) {
        throw CredentialStoreError(
            "The system keychain that holds Shelvora's keys did not answer. Unlock the keychain (or sign in to "
            "the desktop session) and start Shelvora again.");
    }
    if (!mayMint) {
        throw CredentialStoreError(
            "The key of the existing local database is not in the system keychain or the key file. A new key "
            "would lock its data away, so none was made. Restore the key (the recovery key), or move the "
            "database aside to start afresh.");
    }
    const std::string secret = "base64:" + base64Encode(SecurityService::randomBytes(32));
    // Written only here, under the lock, after both stores were found without it.
    const bool intoKeychain = found.keychainAnswers;
    writeVerified(intoKeychain ? *_keychain : static_cast<CredentialStore&>(*_keyFile), name, secret);
    recordLocation(locationFile(), name, intoKeychain ? kKeychain : kKeyFile);
    return secret;
}

}  // namespace shelvora
