#include "core/services/file_credential_store.h"

#include <nlohmann/json.hpp>

#include "core/config/paths.h"
#include "core/services/key_file_lock.h"
#include "core/utils/atomic_file.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

nlohmann::ordered_json loadEntries(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return nlohmann::ordered_json::object();
    auto text = readWholeFile(file);
    if (!text) throw CredentialStoreError("The credential file cannot be read.");
    auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!parsed.is_object()) throw CredentialStoreError("The credential file is damaged.");
    return parsed;
}

}  // namespace

FileCredentialStore::FileCredentialStore(fs::path file) : _file(std::move(file)) {}

fs::path FileCredentialStore::defaultFile() {
    return PathHelper::getUserConfigDirectory() / "credentials.json";
}

std::optional<std::string> FileCredentialStore::read(const std::string& name) {
    // No lock: every write replaces the file whole by rename.
    const auto entries = loadEntries(_file);
    auto it = entries.find(name);
    if (it == entries.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void FileCredentialStore::write(const std::string& name, const std::string& secret) {
    // Read-modify-write under the key file's lock, so a write of another name by another thread
    // or process is never lost.
    KeyFileLock lock(_file);
    auto entries = loadEntries(_file);
    entries[name] = secret;
    try {
        PathHelper::ensureDirectory(_file.parent_path());
        PathHelper::requirePrivateDirectory(_file.parent_path());
        writeFileAtomically(_file, entries.dump(2), FilePermissions::OwnerOnly);
    } catch (const std::exception& error) {
        throw CredentialStoreError(std::string("The credential file cannot be written: ") + error.what());
    }
}

void FileCredentialStore::remove(const std::string& name) {
    KeyFileLock lock(_file);
    auto entries = loadEntries(_file);
    if (entries.erase(name) == 0) return;
    try {
        writeFileAtomically(_file, entries.dump(2), FilePermissions::OwnerOnly);
    } catch (const std::exception& error) {
        throw CredentialStoreError(std::string("The credential file cannot be written: ") + error.what());
    }
}

}  // namespace shelvora
