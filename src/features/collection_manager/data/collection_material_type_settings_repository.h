#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config/app_settings.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

class AppConfig;
class SecureApiClient;
class SqliteDatabase;

// The default material type and the types offered for cataloguing.
struct CollectionMaterialTypeSettings {
    std::string defaultKey;
    std::vector<std::string> visibleKeys;
    // Set when these are the defaults shown after a failed read: saving them would overwrite
    // what is stored, so the saves refuse them until a load succeeds.
    bool loadFailed = false;

    CollectionMaterialTypeSettings copyWith(std::string newDefaultKey, std::vector<std::string> newVisibleKeys) const {
        return {std::move(newDefaultKey), std::move(newVisibleKeys), loadFailed};
    }
};

struct CollectionMaterialTypeLoadResult {
    CollectionMaterialTypeSettings settings;
    std::vector<CollectionMaterialTypePreset> customTypes;
    // The read failed; settings are the defaults and customTypes is empty.
    bool loadFailed = false;
};

enum class CollectionMaterialTypeCreateFailure { duplicateName, duplicateKey, nameRequired, remote, unknown };

// A failed create. message is set only for `remote` (the service's message, when it gave one);
// callers word the other kinds themselves. what() is that message, else the text of the error
// classified (a refusal's sentence, say), else a fixed sentence.
class CollectionMaterialTypeCreateException : public std::runtime_error {
public:
    CollectionMaterialTypeCreateException(CollectionMaterialTypeCreateFailure failure,
                                          std::optional<std::string> message = std::nullopt,
                                          const std::string& detail = "");
    CollectionMaterialTypeCreateFailure failure() const { return _failure; }
    const std::optional<std::string>& message() const { return _message; }

private:
    CollectionMaterialTypeCreateFailure _failure;
    std::optional<std::string> _message;
};

// The kind of a failed create, from the store's sentence in the error's text.
CollectionMaterialTypeCreateException classifyMaterialTypeCreateError(const std::exception& error);

// Where the repository sends its calls.
struct MaterialTypeBackend {
    AppMode mode = AppMode::Local;
    // The configured organization of cloud mode.
    std::optional<std::string> tenantId;
    std::function<SqliteDatabase&()> localDatabase;
    std::shared_ptr<SecureApiClient> cloudApi;
};

// The one front through which screens read and change the organization's material-type
// settings and stored types: in local mode through the store's material type module, in cloud
// mode through the cloud service's material-type resource. Answers are normalised against the
// keys that exist. Keeps nothing between calls. Calls are synchronous; screens run them off the
// UI thread.
//
// Loads never throw: a failed read logs and answers the defaults marked as failed. Saves, updates
// and deletes throw an error with the store's sentence, the service's message or a fixed
// sentence; creates throw only CollectionMaterialTypeCreateException.
class CollectionMaterialTypeSettingsRepository {
public:
    explicit CollectionMaterialTypeSettingsRepository(MaterialTypeBackend backend);
    // The mode, organization, store and REST client of the application state.
    static CollectionMaterialTypeSettingsRepository forAppConfig(const AppConfig& config);

    CollectionMaterialTypeLoadResult loadAll(const std::vector<std::string>& fallbackVisibleKeys);
    CollectionMaterialTypeSettings load(const std::vector<std::string>& allowedKeys,
                                        const std::vector<std::string>& fallbackVisibleKeys);
    std::vector<CollectionMaterialTypePreset> loadCustomTypes();

    CollectionMaterialTypeSettings saveVisible(const std::vector<std::string>& allowedKeys,
                                               const CollectionMaterialTypeSettings& current,
                                               const std::vector<std::string>& fallbackVisibleKeys,
                                               const std::vector<std::string>& newVisibleKeys);
    CollectionMaterialTypeSettings saveDefault(const std::vector<std::string>& allowedKeys,
                                               const CollectionMaterialTypeSettings& current,
                                               const std::vector<std::string>& fallbackVisibleKeys,
                                               const std::string& newDefaultKey);

    CollectionMaterialTypePreset createCustomType(const CollectionMaterialTypePreset& type, bool showInCataloging);
    CollectionMaterialTypePreset updateCustomType(const CollectionMaterialTypePreset& type, bool showInCataloging);
    void deleteCustomType(const CollectionMaterialTypePreset& type);

    // The settings from stored values (null where none): the stored default when allowed, else
    // "book" when allowed, else the first allowed key; the allowed stored visible keys without
    // repeats, else the allowed fallback keys; the default appended when missing.
    static CollectionMaterialTypeSettings normalizeSettings(const std::vector<std::string>& allowedKeys,
                                                            const std::vector<std::string>& fallbackVisibleKeys,
                                                            const nlohmann::ordered_json& storedDefault,
                                                            const nlohmann::ordered_json& storedVisible);

private:
    bool isCloud() const { return _backend.mode == AppMode::Cloud; }
    // "local-organization" locally; the trimmed configured organization in cloud mode, which must
    // be set.
    std::string organizationId() const;
    SecureApiClient& cloud() const;
    // The cloud resource's data object; throws when the read fails.
    nlohmann::ordered_json readCloudResource() const;
    std::vector<CollectionMaterialTypePreset> readCustomTypes() const;
    nlohmann::ordered_json readStoredSettings() const;
    nlohmann::ordered_json saveSettings(const std::string& defaultKey, const std::vector<std::string>& visibleKeys);
    nlohmann::ordered_json requestBody(const CollectionMaterialTypePreset& type, bool showInCataloging) const;

    MaterialTypeBackend _backend;
};

}  // namespace shelvora
