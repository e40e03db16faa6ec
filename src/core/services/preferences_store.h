#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// Small key-value preferences of this machine and user (update-check state, dashboard snapshot,
// activity times). Never holds secrets: those go to the CredentialStore.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    virtual std::optional<nlohmann::json> get(const std::string& key) = 0;
    virtual void set(const std::string& key, const nlohmann::json& value) = 0;
    virtual void remove(const std::string& key) = 0;

    std::optional<std::string> getString(const std::string& key);
};

// One JSON object in "<user config>/preferences.json", rewritten whole through a temporary file.
// A damaged file reads as empty (and is replaced at the next write) so it never stops start-up.
class JsonFilePreferencesStore final : public PreferencesStore {
public:
    explicit JsonFilePreferencesStore(std::filesystem::path file);

    std::optional<nlohmann::json> get(const std::string& key) override;
    void set(const std::string& key, const nlohmann::json& value) override;
    void remove(const std::string& key) override;

    static std::filesystem::path defaultFile();

private:
    nlohmann::ordered_json load();
    void save(const nlohmann::ordered_json& values);

    static std::mutex& fileLock();

    std::filesystem::path _file;
};

// Preferences kept in memory only, for the life of the object: a session that must leave
// nothing behind in the application's files.
class MemoryPreferencesStore final : public PreferencesStore {
public:
    std::optional<nlohmann::json> get(const std::string& key) override;
    void set(const std::string& key, const nlohmann::json& value) override;
    void remove(const std::string& key) override;

private:
    std::mutex _mutex;
    std::map<std::string, nlohmann::json> _values;
};

}  // namespace shelvora
