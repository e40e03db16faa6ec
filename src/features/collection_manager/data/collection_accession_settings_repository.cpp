#include "features/collection_manager/data/collection_accession_settings_repository.h"

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/library_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kAccessionSettingsPath = "/collection/items/accession-settings";
constexpr const char* kAccessionSettingsSource = "CollectionAccessionSettings";

std::string accessionAnswerText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null() || value.is_structured()) return {};
    return value.dump();
}

// The state in an answer of the store or the service; a missing answer reads as empty.
CollectionAccessionModeState accessionStateFrom(const Json& answer, const std::string& organization,
                                                const std::string& fallbackMode) {
    const Json map = answer.is_object() ? answer : Json::object();
    CollectionAccessionModeState state;
    state.tenantId = map.contains("tenant_id") && !map["tenant_id"].is_null()  ? accessionAnswerText(map["tenant_id"])
                     : map.contains("tenantId") && !map["tenantId"].is_null() ? accessionAnswerText(map["tenantId"])
                                                                               : organization;
    state.mode = normalizeAccessionMode(map.contains("mode") ? accessionAnswerText(map["mode"]) : fallbackMode);
    state.revision = collection::boundedInt(map.contains("revision") ? map["revision"] : Json(nullptr), INT64_MIN,
                                            INT64_MAX, 0);
    return state;
}

}  // namespace

CollectionAccessionModeChannel& CollectionAccessionModeChannel::shared() {
    static CollectionAccessionModeChannel channel;
    return channel;
}

std::uint64_t CollectionAccessionModeChannel::addListener(Listener listener) {
    std::lock_guard lock(_mutex);
    const auto id = _nextId++;
    _listeners.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void CollectionAccessionModeChannel::removeListener(std::uint64_t id) {
    std::lock_guard lock(_mutex);
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void CollectionAccessionModeChannel::publish(const CollectionAccessionModeState& state) {
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(_mutex);
        for (const auto& entry : _listeners) listeners.push_back(entry.second);
    }
    for (const auto& listener : listeners) (*listener)(state);
}

CollectionAccessionModeSubscription::CollectionAccessionModeSubscription(
    CollectionAccessionModeSubscription&& other) noexcept
    : _id(std::exchange(other._id, 0)) {}

CollectionAccessionModeSubscription& CollectionAccessionModeSubscription::operator=(
    CollectionAccessionModeSubscription&& other) noexcept {
    if (this != &other) {
        cancel();
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void CollectionAccessionModeSubscription::cancel() {
    if (_id != 0) CollectionAccessionModeChannel::shared().removeListener(std::exchange(_id, 0));
}

AccessionSettingsBackend AccessionSettingsBackend::forAppConfig(AppConfig& config) {
    AccessionSettingsBackend backend;
    backend.collection = CollectionRepositoryBackend::forAppConfig(config, nullptr);
    backend.organizationIds = [&config] {
        std::vector<std::string> ids;
        auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager());
        if (!services || !services->library()) throw refusalError(RefusalCode::organization_list_unavailable);
        for (const auto& tenant : services->library()->getTenants()) ids.push_back(tenant.id);
        return ids;
    };
    backend.pickOrganization = [&config](const std::vector<std::string>& ids) {
        return config.tenantIdForCurrentMode(ids);
    };
    return backend;
}

CollectionAccessionSettingsRepository::CollectionAccessionSettingsRepository(AccessionSettingsBackend backend)
    : _backend(std::move(backend)) {}

bool CollectionAccessionSettingsRepository::isCloud() const {
    return _backend.collection.mode && _backend.collection.mode() == AppMode::Cloud;
}

std::string CollectionAccessionSettingsRepository::fallbackOrganization() const {
    if (isCloud() && _backend.collection.tenantId) {
        const std::string configured = trim(_backend.collection.tenantId().value_or(""));
        if (!configured.empty()) return configured;
    }
    return std::string(kLocalOrganizationId);
}

std::string CollectionAccessionSettingsRepository::resolveOrganization() {
    std::string organization;
    try {
        organization = _backend.pickOrganization(_backend.organizationIds ? _backend.organizationIds()
                                                                          : std::vector<std::string>{});
    } catch (const std::exception&) {
        // An unreadable organization list falls back quietly, as the screens expect.
        organization = fallbackOrganization();
    }
    std::lock_guard lock(_resolved->mutex);
    _resolved->organization = organization;
    return organization;
}

CollectionAccessionModeState CollectionAccessionSettingsRepository::readState(const std::string& organization) {
    if (isCloud()) {
        // Naming no organization would reach none of its settings.
        if (trim(organization).empty()) throw refusalError(RefusalCode::cloud_organization_not_selected);
        auto api = _backend.collection.cloudApi ? _backend.collection.cloudApi() : nullptr;
        if (!api) throw refusalError(RefusalCode::cloud_unavailable);
        auto result = api->get<Json>(std::string(kAccessionSettingsPath) + cloud::tenantQuery(organization),
                                     [](const Json& body) { return body; });
        cloud::requireSuccess(result, "Unable to load accession settings.");
        return accessionStateFrom(result.data ? *result.data : Json::object(), organization, "manual");
    }
    const Json answer = collection::getCollectionAccessionSettings(_backend.collection.localDatabase(), organization);
    return accessionStateFrom(answer, organization, "manual");
}

CollectionAccessionModeState CollectionAccessionSettingsRepository::loadState() {
    const std::string organization = resolveOrganization();
    try {
        return readState(organization);
    } catch (const std::exception& error) {
        SupportLogger::error(kAccessionSettingsSource, "load", error.what());
        throw;
    }
}

CollectionAccessionModeState CollectionAccessionSettingsRepository::saveState(const std::string& mode,
                                                                              std::int64_t revision) {
    const std::string requested = normalizeAccessionMode(mode);
    const std::string organization = resolveOrganization();
    try {
        const CollectionAccessionModeState current = readState(organization);
        if (current.revision != revision) throw StateError(collection::kAccessionSettingsStaleMessage);
        if (current.mode == requested) return current;
        const auto& permitted = _backend.collection.hasPermission;
        if (!permitted || !permitted("organization.update")) throw StateError(kAccessionModePermissionMessage);
        Json answer;
        if (isCloud()) {
            auto api = _backend.collection.cloudApi ? _backend.collection.cloudApi() : nullptr;
            if (!api) throw refusalError(RefusalCode::cloud_unavailable);
            const Json body{{"tenant_id", organization}, {"mode", requested}, {"expected_revision", revision}};
            auto result = api->put<Json>(kAccessionSettingsPath, body, [](const Json& data) { return data; });
            cloud::requireSuccess(result, "Unable to save accession settings.");
            answer = result.data ? *result.data : Json::object();
        } else {
            // The store names the session's actor as the updater; no user key or e-mail is passed.
            answer = collection::saveCollectionAccessionSettings(_backend.collection.localDatabase(), revision, requested,
                                                                 organization, std::nullopt);
        }
        const CollectionAccessionModeState saved = accessionStateFrom(answer, organization, requested);
        CollectionAccessionModeChannel::shared().publish(saved);
        SupportLogger::action(kAccessionSettingsSource, "saveMode:" + saved.mode);
        return saved;
    } catch (const std::exception& error) {
        SupportLogger::error(kAccessionSettingsSource, "save", error.what());
        throw;
    }
}

CollectionAccessionModeSubscription CollectionAccessionSettingsRepository::listen(
    CollectionAccessionModeChannel::Listener listener) {
    auto resolved = _resolved;
    const std::string fallback = fallbackOrganization();
    return CollectionAccessionModeSubscription(CollectionAccessionModeChannel::shared().addListener(
        [resolved, fallback, listener = std::move(listener)](const CollectionAccessionModeState& state) {
            std::string organization;
            {
                std::lock_guard lock(resolved->mutex);
                organization = resolved->organization.value_or(fallback);
            }
            if (state.tenantId == organization) listener(state);
        }));
}

}  // namespace shelvora
