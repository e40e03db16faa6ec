#include "core/services/preferences_store.h"

#include "core/config/paths.h"
#include "core/utils/atomic_file.h"
#include "core/utils/debug_print.h"

namespace shelvora {

std::optional<std::string> PreferencesStore::getString(const std::string& key) {
    auto value = get(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<nlohmann::json> MemoryPreferencesStore::get(const std::string& key) {
    std::lock_guard lock(_mutex);
    const auto found = _values.find(key);
    if (found == _values.end()) return std::nullopt;
    return found->second;
}

void MemoryPreferencesStore::set(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(_mutex);
    _values[key] = value;
}

void MemoryPreferencesStore::remove(const std::string& key) {
    std::lock_guard lock(_mutex);
    _values.erase(key);
}

JsonFilePreferencesStore::JsonFilePreferencesStore(std::filesystem::path file) : _file(std::move(file)) {}

// Every change reads the whole file, edits it and writes it back, and several services keep a
// store on the same file: one lock for all of them keeps two changes from losing one another.
std::mutex& JsonFilePreferencesStore::fileLock() {
    static std::mutex lock;
    return lock;
}

std::filesystem::path JsonFilePreferencesStore::defaultFile() {
    return PathHelper::getUserConfigDirectory() / "preferences.json";
}

nlohmann::ordered_json JsonFilePreferencesStore::load() {
    auto text = readWholeFile(_file);
    if (!text) return nlohmann::ordered_json::object();
    auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!parsed.is_object()) {
        debugPrint("Preferences: ignoring unreadable file " + _file.string());
        return nlohmann::ordered_json::object();
    }
    return parsed;
}

void JsonFilePreferencesStore::save(const nlohmann::ordered_json& values) {
    PathHelper::ensureDirectory(_file.parent_path());
    writeFileAtomically(_file, values.dump(2), FilePermissions::OwnerOnly);
}

std::optional<nlohmann::json> JsonFilePreferencesStore::get(const std::string& key) {
    std::lock_guard lock(fileLock());
    auto values = load();
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return nlohmann::json(*it);
}

void JsonFilePreferencesStore::set(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(fileLock());
    auto values = load();
    values[key] = value;
    save(values);
}

void JsonFilePreferencesStore::remove(const std::string& key) {
    std::lock_guard lock(fileLock());
    auto values = load();
    if (values.erase(key) > 0) save(values);
}

}  // namespace shelvora
