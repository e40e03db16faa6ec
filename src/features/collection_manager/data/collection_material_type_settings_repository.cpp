#include "features/collection_manager/data/collection_material_type_settings_repository.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include "core/api/secure_api_client.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

constexpr const char* kResourcePath = "/collection/material-types";
constexpr const char* kActionSource = "CollectionMaterialTypesPage";
constexpr const char* kSaveRefusedAfterFailedLoad =
    "The material type settings could not be loaded. Reload them before saving.";

bool contains(const Keys& keys, const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

Keys withoutRepeats(const Keys& keys) {
    Keys unique;
    for (const auto& key : keys) {
        if (!contains(unique, key)) unique.push_back(key);
    }
    return unique;
}

Keys allowedOnly(const Keys& keys, const Keys& allowed) {
    Keys kept;
    for (const auto& key : keys) {
        if (contains(allowed, key)) kept.push_back(key);
    }
    return kept;
}

// The text of a scalar; nothing for null, lists and maps.
std::optional<std::string> scalarText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null() || value.is_structured()) return std::nullopt;
    return value.dump();
}

const Json& entry(const Json& map, const char* key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

// Stored types with a key and a name, read leniently from a list of objects.
std::vector<CollectionMaterialTypePreset> typesFrom(const Json& list) {
    std::vector<CollectionMaterialTypePreset> types;
    if (!list.is_array()) return types;
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        auto type = CollectionMaterialTypePreset::fromJson(element);
        if (!type.key.empty() && !type.name.empty()) types.push_back(std::move(type));
    }
    return types;
}

Keys builtInKeysAnd(const std::vector<CollectionMaterialTypePreset>& customTypes) {
    Keys keys;
    for (const auto& type : builtInCollectionMaterialTypes()) keys.push_back(type.key);
    for (const auto& type : customTypes) keys.push_back(type.key);
    return keys;
}

std::string errorText(const std::exception& error) { return error.what(); }

}  // namespace

CollectionMaterialTypeCreateException::CollectionMaterialTypeCreateException(CollectionMaterialTypeCreateFailure failure,
                                                                             std::optional<std::string> message,
                                                                             const std::string& detail)
    : std::runtime_error(message && !isBlank(*message) ? *message
                         : !detail.empty()             ? detail
                                                       : "Unable to create material type."),
      _failure(failure),
      _message(std::move(message)) {}

CollectionMaterialTypeCreateException classifyMaterialTypeCreateError(const std::exception& error) {
    static const re2::RE2 kPrefix(R"(^(Bad state|Exception):\s*)");
    std::string what = error.what();
    re2::RE2::Replace(&what, kPrefix, "");
    const std::string text = toLowerAscii(what);
    using Failure = CollectionMaterialTypeCreateFailure;
    Failure failure = Failure::unknown;
    if (text.find("material type with this name already exists") != std::string::npos) {
        failure = Failure::duplicateName;
    } else if (text.find("material type with this key already exists") != std::string::npos) {
        failure = Failure::duplicateKey;
    } else if (text.find("material type name is required") != std::string::npos) {
        failure = Failure::nameRequired;
    }
    return CollectionMaterialTypeCreateException(failure, std::nullopt, error.what());
}

CollectionMaterialTypeSettingsRepository::CollectionMaterialTypeSettingsRepository(MaterialTypeBackend backend)
    : _backend(std::move(backend)) {}

CollectionMaterialTypeSettingsRepository CollectionMaterialTypeSettingsRepository::forAppConfig(const AppConfig& config) {
    MaterialTypeBackend backend;
    backend.mode = config.mode();
    backend.tenantId = config.tenantId();
    backend.localDatabase = [] () -> SqliteDatabase& { return SqliteDatabase::instance(); };
    if (auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager())) {
        backend.cloudApi = services->cloudApi();
    }
    return CollectionMaterialTypeSettingsRepository(std::move(backend));
}

std::string CollectionMaterialTypeSettingsRepository::organizationId() const {
    if (!isCloud()) return std::string(kLocalOrganizationId);
    // Naming the mode instead of an organization would reach no organization's data.
    const std::string tenant = trim(_backend.tenantId.value_or(""));
    if (tenant.empty()) throw refusalError(RefusalCode::cloud_organization_not_selected);
    return tenant;
}

SecureApiClient& CollectionMaterialTypeSettingsRepository::cloud() const {
    if (!_backend.cloudApi) throw refusalError(RefusalCode::cloud_unavailable);
    return *_backend.cloudApi;
}

Json CollectionMaterialTypeSettingsRepository::readCloudResource() const {
    const std::string path = std::string(kResourcePath) + "?tenant_id=" + cloud::formEncode(organizationId());
    auto result = cloud().get<Json>(path, [](const Json& body) { return body; });
    // A failed read is a failure, not an organization without stored data.
    return cloud::requireData(std::move(result), "Unable to load material types.");
}

std::vector<CollectionMaterialTypePreset> CollectionMaterialTypeSettingsRepository::readCustomTypes() const {
    if (isCloud()) return typesFrom(entry(readCloudResource(), "material_types"));
    Json rows = Json::array();
    for (auto& row : _backend.localDatabase().materialTypes().getCollectionMaterialTypeRows(organizationId())) {
        rows.push_back(std::move(row));
    }
    return typesFrom(rows);
}

Json CollectionMaterialTypeSettingsRepository::readStoredSettings() const {
    Json settings = isCloud() ? entry(readCloudResource(), "settings")
                              : _backend.localDatabase().materialTypes().getCollectionMaterialTypeSettingsRow(
                                    organizationId());
    if (isCloud() && settings.is_null()) settings = Json::object();
    if (!settings.is_object()) throw FormatError("The stored material type settings are not an object.");
    return settings;
}

CollectionMaterialTypeLoadResult CollectionMaterialTypeSettingsRepository::loadAll(const Keys& fallbackVisibleKeys) {
    try {
        CollectionMaterialTypeLoadResult result;
        Json storedDefault;
        Json storedVisible;
        if (isCloud()) {
            const Json data = readCloudResource();
            result.customTypes = typesFrom(entry(data, "material_types"));
            const Json& settings = entry(data, "settings");
            storedDefault = entry(settings, "default_key");
            storedVisible = entry(settings, "visible_keys");
        } else {
            result.customTypes = readCustomTypes();
            const Json settings = readStoredSettings();
            storedDefault = entry(settings, "default_key");
            storedVisible = entry(settings, "visible_keys");
        }
        result.settings =
            normalizeSettings(builtInKeysAnd(result.customTypes), fallbackVisibleKeys, storedDefault, storedVisible);
        return result;
    } catch (const std::exception& error) {
        SupportLogger::log("Collection material types load failed: " + errorText(error));
        CollectionMaterialTypeLoadResult result;
        result.settings = normalizeSettings(builtInKeysAnd({}), fallbackVisibleKeys, nullptr, nullptr);
        result.settings.loadFailed = true;
        result.loadFailed = true;
        return result;
    }
}

CollectionMaterialTypeSettings CollectionMaterialTypeSettingsRepository::load(const Keys& allowedKeys,
                                                                              const Keys& fallbackVisibleKeys) {
    try {
        const Json settings = readStoredSettings();
        return normalizeSettings(allowedKeys, fallbackVisibleKeys, entry(settings, "default_key"),
                                 entry(settings, "visible_keys"));
    } catch (const std::exception& error) {
        SupportLogger::log("Collection material type settings load failed: " + errorText(error));
        auto settings = normalizeSettings(allowedKeys, fallbackVisibleKeys, nullptr, nullptr);
        settings.loadFailed = true;
        return settings;
    }
}

std::vector<CollectionMaterialTypePreset> CollectionMaterialTypeSettingsRepository::loadCustomTypes() {
    try {
        return readCustomTypes();
    } catch (const std::exception& error) {
        SupportLogger::log("Collection custom material types load failed: " + errorText(error));
        return {};
    }
}

Json CollectionMaterialTypeSettingsRepository::saveSettings(const std::string& defaultKey, const Keys& visibleKeys) {
    if (!isCloud()) {
        return _backend.localDatabase().materialTypes().saveCollectionMaterialTypeSettingsRow(defaultKey, organizationId(),
                                                                                               visibleKeys);
    }
    ApiPostOptions options;
    options.body = Json{{"tenant_id", organizationId()}, {"default_key", defaultKey}, {"visible_keys", visibleKeys}};
    const auto result =
        cloud().post<Json>(std::string(kResourcePath) + "/settings", options, [](const Json& body) { return body; });
    cloud::requireSuccess(result, "Unable to save material type settings.");
    const Json settings = entry(result.data.value_or(Json::object()), "settings");
    return settings.is_null() ? Json::object() : settings;
}

CollectionMaterialTypeSettings CollectionMaterialTypeSettingsRepository::saveVisible(
    const Keys& allowedKeys, const CollectionMaterialTypeSettings& current, const Keys& fallbackVisibleKeys,
    const Keys& newVisibleKeys) {
    if (current.loadFailed) throw StateError(kSaveRefusedAfterFailedLoad);
    Keys keys = withoutRepeats(newVisibleKeys);
    if (!contains(keys, current.defaultKey)) keys.push_back(current.defaultKey);
    keys = allowedOnly(keys, allowedKeys);
    const Json saved = saveSettings(current.defaultKey, keys);
    SupportLogger::action(kActionSource, "save_cataloging_visible:" + std::to_string(keys.size()));
    return normalizeSettings(allowedKeys, fallbackVisibleKeys, entry(saved, "default_key"),
                             entry(saved, "visible_keys"));
}

CollectionMaterialTypeSettings CollectionMaterialTypeSettingsRepository::saveDefault(
    const Keys& allowedKeys, const CollectionMaterialTypeSettings& current, const Keys& fallbackVisibleKeys,
    const std::string& newDefaultKey) {
    if (current.loadFailed) throw StateError(kSaveRefusedAfterFailedLoad);
    Keys keys = current.visibleKeys;
    if (!contains(keys, newDefaultKey)) keys.push_back(newDefaultKey);
    keys = allowedOnly(withoutRepeats(keys), allowedKeys);
    const Json saved = saveSettings(newDefaultKey, keys);
    SupportLogger::action(kActionSource, "set_default:" + newDefaultKey);
    return normalizeSettings(allowedKeys, fallbackVisibleKeys, entry(saved, "default_key"),
                             entry(saved, "visible_keys"));
}

Json CollectionMaterialTypeSettingsRepository::requestBody(const CollectionMaterialTypePreset& type,
                                                           bool showInCataloging) const {
    Json body = type.toJson();
    body["showInCataloging"] = showInCataloging;
    body["tenant_id"] = organizationId();
    return body;
}

CollectionMaterialTypePreset CollectionMaterialTypeSettingsRepository::createCustomType(
    const CollectionMaterialTypePreset& type, bool showInCataloging) {
    Json saved;
    try {
        const Json body = requestBody(type, showInCataloging);
        if (isCloud()) {
            ApiPostOptions options;
            options.body = body;
            auto result = cloud().post<Json>(kResourcePath, options, [](const Json& answer) { return answer; });
            if (!result.success) {
                throw CollectionMaterialTypeCreateException(CollectionMaterialTypeCreateFailure::remote, result.message);
            }
            saved = entry(result.data.value_or(Json::object()), "material_type");
        } else {
            saved = _backend.localDatabase().materialTypes().createCollectionMaterialTypeRow(body);
        }
    } catch (const CollectionMaterialTypeCreateException&) {
        throw;
    } catch (const std::exception& error) {
        throw classifyMaterialTypeCreateError(error);
    }
    SupportLogger::action(kActionSource, "create_custom_type:" + type.key);
    return CollectionMaterialTypePreset::fromJson(saved.is_object() ? saved : Json::object());
}

CollectionMaterialTypePreset CollectionMaterialTypeSettingsRepository::updateCustomType(
    const CollectionMaterialTypePreset& type, bool showInCataloging) {
    const std::string id = trim(type.id.value_or(""));
    if (id.empty()) throw refusalError(RefusalCode::material_type_update_id_required);
    const Json body = requestBody(type, showInCataloging);
    Json saved;
    if (isCloud()) {
        const auto result = cloud().put<Json>(cloud::CloudPath(kResourcePath).segment(id).str(), body,
                                              [](const Json& answer) { return answer; });
        cloud::requireSuccess(result, "Unable to update material type.");
        saved = entry(result.data.value_or(Json::object()), "material_type");
    } else {
        saved = _backend.localDatabase().materialTypes().updateCollectionMaterialTypeRow(id, body);
    }
    SupportLogger::action(kActionSource, "update_custom_type:" + type.key);
    return CollectionMaterialTypePreset::fromJson(saved.is_object() ? saved : Json::object());
}

void CollectionMaterialTypeSettingsRepository::deleteCustomType(const CollectionMaterialTypePreset& type) {
    const std::string id = trim(type.id.value_or(""));
    if (id.empty()) throw refusalError(RefusalCode::material_type_delete_id_required);
    if (isCloud()) {
        organizationId();  // refuses before anything is sent when no organization is known
        cloud::requireSuccess(cloud().del(cloud::CloudPath(kResourcePath).segment(id).str()),
                              "Unable to delete material type.");
    } else {
        _backend.localDatabase().materialTypes().deleteCollectionMaterialTypeRow(id);
    }
    SupportLogger::action(kActionSource, "delete_custom_type:" + type.key);
}

CollectionMaterialTypeSettings CollectionMaterialTypeSettingsRepository::normalizeSettings(
    const Keys& allowedKeys, const Keys& fallbackVisibleKeys, const Json& storedDefault, const Json& storedVisible) {
    CollectionMaterialTypeSettings settings;
    settings.defaultKey = contains(allowedKeys, "book") || allowedKeys.empty() ? "book" : allowedKeys.front();
    if (const auto stored = scalarText(storedDefault); stored && contains(allowedKeys, *stored)) {
        settings.defaultKey = *stored;
    }
    Keys candidates;
    if (storedVisible.is_array()) {
        for (const auto& element : storedVisible) candidates.push_back(scalarText(element).value_or(""));
    } else if (storedVisible.is_string() && !isBlank(storedVisible.get<std::string>())) {
        for (const auto& piece : split(storedVisible.get<std::string>(), ',')) candidates.push_back(trim(piece));
    }
    settings.visibleKeys = withoutRepeats(allowedOnly(candidates, allowedKeys));
    if (settings.visibleKeys.empty()) settings.visibleKeys = withoutRepeats(allowedOnly(fallbackVisibleKeys, allowedKeys));
    if (!contains(settings.visibleKeys, settings.defaultKey)) settings.visibleKeys.push_back(settings.defaultKey);
    return settings;
}

}  // namespace shelvora
