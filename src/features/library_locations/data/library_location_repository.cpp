#include "features/library_locations/data/library_location_repository.h"

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/library_locations/data/location_picture_store.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = LibraryLocationRepository::Json;

constexpr const char* kLocationSource = "LibraryLocationRepository";
constexpr const char* kLoadLocationsFailed = "Unable to load locations.";
constexpr const char* kSaveLocationFailed = "Unable to save the location.";
constexpr const char* kDeleteLocationFailed = "Unable to delete the location.";
constexpr const char* kInventoryFailed = "Inventory action failed.";

// Query values in form encoding, in the order given.
class LocationFormQuery {
public:
    LocationFormQuery& add(const char* name, const std::string& value) {
        _text += (_text.empty() ? "" : "&") + std::string(name) + "=" + cloud::formEncode(value);
        return *this;
    }
    const std::string& str() const { return _text; }

private:
    std::string _text;
};

// The answer's payload: its "data" member when that is a map, else the whole answer.
Json locationPayload(const std::optional<Json>& answer) {
    const Json map = answer && answer->is_object() ? *answer : Json::object();
    const auto data = map.find("data");
    if (data != map.end() && data->is_object()) return *data;
    return map;
}

Json locationAnswer(const Json& body) { return body; }

// Runs the operation and logs any failure under its name before passing it on.
template <typename Fn>
auto locationGuarded(const char* operation, Fn&& fn) {
    try {
        return fn();
    } catch (const std::exception& error) {
        SupportLogger::error(kLocationSource, operation, error.what());
        throw;
    }
}

std::string locationAnswerText(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

LibraryLocationRepository::LibraryLocationRepository(CollectionRepositoryBackend backend,
                                                     std::shared_ptr<const Clock> clock)
    : _backend(std::move(backend)), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

LibraryLocationRepository LibraryLocationRepository::forAppConfig(AppConfig& config) {
    return LibraryLocationRepository(CollectionRepositoryBackend::forAppConfig(config, nullptr));
}

bool LibraryLocationRepository::isLocal() const { return !_backend.mode || _backend.mode() == AppMode::Local; }

std::shared_ptr<SecureApiClient> LibraryLocationRepository::api() const {
    auto client = _backend.cloudApi ? _backend.cloudApi() : nullptr;
    if (!client) throw refusalError(RefusalCode::cloud_unavailable);
    return client;
}

Json LibraryLocationRepository::page(const std::string& organizationId, const std::string& libraryId,
                                     long long perPage, const std::string& search, long long page) {
    return locationGuarded("page", [&] {
        if (isLocal()) {
            return _backend.localDatabase().libraryLocations().getLibraryLocationPage(organizationId, libraryId, page,
                                                                                       perPage, search);
        }
        LocationFormQuery query;
        query.add("tenant_id", organizationId)
            .add("library_id", libraryId)
            .add("search", trim(search))
            .add("page", std::to_string(page))
            .add("per_page", std::to_string(perPage));
        auto result = api()->get<Json>("/library-locations?" + query.str(), locationAnswer);
        cloud::requireSuccess(result, kLoadLocationsFailed);
        return locationPayload(result.data);
    });
}

std::vector<Json> LibraryLocationRepository::list(const std::string& organizationId, const std::string& libraryId) {
    return locationGuarded("list", [&] {
        if (isLocal()) {
            return _backend.localDatabase().libraryLocations().getLibraryLocationRows(organizationId, libraryId, "");
        }
        LocationFormQuery query;
        query.add("tenant_id", organizationId).add("library_id", libraryId);
        auto result = api()->get<Json>("/library-locations?" + query.str(), locationAnswer);
        cloud::requireSuccess(result, kLoadLocationsFailed);
        std::vector<Json> locations;
        const Json payload = locationPayload(result.data);
        const auto found = payload.find("locations");
        if (found != payload.end() && found->is_array()) {
            for (const auto& location : *found) {
                if (location.is_object()) locations.push_back(location);
            }
        }
        return locations;
    });
}

std::vector<std::string> LibraryLocationRepository::shelfCodeSuggestions(const std::string& organizationId,
                                                                         const std::string& libraryId,
                                                                         const std::string& text) {
    std::vector<std::string> codes;
    const Json answer = page(organizationId, libraryId, 20, text);
    const auto locations = answer.find("locations");
    if (locations == answer.end() || !locations->is_array()) return codes;
    for (const auto& location : *locations) {
        const std::string code = location.is_object() ? locationAnswerText(location, "code") : std::string();
        if (!trim(code).empty()) codes.push_back(code);
    }
    return codes;
}

Json LibraryLocationRepository::save(const LocationSaveRequest& request) {
    return locationGuarded("save", [&] { return isLocal() ? saveLocal(request) : saveCloud(request); });
}

Json LibraryLocationRepository::saveLocal(const LocationSaveRequest& request) {
    const auto dataDirectory = _backend.localDataDirectory ? _backend.localDataDirectory() : std::filesystem::path();
    std::optional<std::string> stored;
    if (request.newPicturePath && !trim(*request.newPicturePath).empty()) {
        stored = location_pictures::storePicture(dataDirectory, request.organizationId, request.libraryId,
                                                 request.locationId, *request.newPicturePath, _clock->now())
                     .string();
    }
    Json values{{"tenant_id", request.organizationId},
                {"library_id", request.libraryId},
                {"code", request.code},
                {"name", request.name},
                {"description", request.description}};
    const bool sendsPicture = stored.has_value() || request.removePicture;
    if (sendsPicture) values["image_path"] = stored.value_or("");
    const bool creating = !request.locationId || trim(*request.locationId).empty();
    Json saved;
    try {
        auto& store = _backend.localDatabase().libraryLocations();
        saved = creating ? store.createLibraryLocationRow(values) : store.updateLibraryLocationRow(*request.locationId, values);
    } catch (...) {
        // The store kept nothing of this save: neither does the picture folder.
        if (stored) location_pictures::removeStoredPicture(dataDirectory, *stored);
        throw;
    }
    if (sendsPicture && request.currentPicturePath && !trim(*request.currentPicturePath).empty() &&
        *request.currentPicturePath != stored.value_or("")) {
        location_pictures::removeStoredPicture(dataDirectory, *request.currentPicturePath);
    }
    SupportLogger::log(std::string(kLocationSource) + ": " + (creating ? "create" : "update") +
                       " SUCCESS location=" + locationAnswerText(saved, "id"));
    return saved;
}

Json LibraryLocationRepository::saveCloud(const LocationSaveRequest& request) {
    const bool creating = !request.locationId || trim(*request.locationId).empty();
    SecureApiClient::FormFields fields{{"tenant_id", request.organizationId},
                                       {"library_id", request.libraryId},
                                       {"code", request.code},
                                       {"name", request.name},
                                       {"description", request.description}};
    if (request.removePicture) fields.emplace_back("remove_image", "1");
    SecureApiClient::FormFiles files;
    if (request.newPicturePath && !trim(*request.newPicturePath).empty()) {
        files.emplace_back("image", *request.newPicturePath);
    }
    const std::string path =
        creating ? std::string("/library-locations")
                 : cloud::CloudPath("/library-locations").segment(*request.locationId).str();
    auto result = api()->postMultipart<Json>(path, fields, files, locationAnswer);
    cloud::requireSuccess(result, kSaveLocationFailed);
    const Json payload = locationPayload(result.data);
    const auto location = payload.find("location");
    if (location == payload.end() || !location->is_object()) {
        throw refusalError(RefusalCode::shelf_location_save_failed);
    }
    SupportLogger::log(std::string(kLocationSource) + ": " + (creating ? "create" : "update") +
                       " SUCCESS location=" + locationAnswerText(*location, "id"));
    return *location;
}

void LibraryLocationRepository::deleteLocation(const std::string& locationId,
                                               const std::optional<std::string>& currentPicturePath) {
    locationGuarded("delete", [&] {
        if (isLocal()) {
            _backend.localDatabase().libraryLocations().deleteLibraryLocationRow(locationId);
            if (currentPicturePath && _backend.localDataDirectory) {
                location_pictures::removeStoredPicture(_backend.localDataDirectory(), *currentPicturePath);
            }
        } else {
            auto result = api()->del(cloud::CloudPath("/library-locations").segment(locationId).str());
            cloud::requireSuccess(result, kDeleteLocationFailed);
        }
        SupportLogger::log(std::string(kLocationSource) + ": delete SUCCESS location=" + locationId);
        return 0;
    });
}

template <typename Fn>
Json LibraryLocationRepository::localInventory(const char* operation, const char* successLine, Fn&& action) {
    return locationGuarded(operation, [&] {
        Json answer = action(_backend.localDatabase().libraryLocations());
        SupportLogger::log(std::string(kLocationSource) + ": " + successLine);
        return answer;
    });
}

Json LibraryLocationRepository::postInventory(const std::string& path, const Json& body, const char* member) {
    return locationGuarded("inventoryAction", [&] {
        SecureApiClient::PostOptions options;
        options.body = body;
        auto result = api()->post<Json>(path, options, locationAnswer);
        cloud::requireSuccess(result, kInventoryFailed);
        Json payload = locationPayload(result.data);
        if (member) {
            const auto found = payload.find(member);
            if (found != payload.end()) {
                if (!found->is_object()) throw refusalError(RefusalCode::inventory_action_failed);
                payload = *found;
            }
        }
        SupportLogger::log(std::string(kLocationSource) + ": inventory action SUCCESS path=" + path);
        return payload;
    });
}

Json LibraryLocationRepository::createInventorySession(bool allLocations, const std::string& libraryId,
                                                       const std::vector<std::string>& locationCodes,
                                                       const std::string& name, const std::string& organizationId) {
    if (locationCodes.empty() && !allLocations) {
        throw refusalError(RefusalCode::shelf_location_before_verification);
    }
    if (isLocal()) {
        Json values{{"tenant_id", organizationId}, {"library_id", libraryId}};
        if (!locationCodes.empty()) values["location_codes"] = locationCodes;
        values["all_locations"] = allLocations;
        values["name"] = name;
        return localInventory("startVerification", "inventory session created locally",
                              [&](LibraryLocationModule& store) { return store.createInventorySessionRow(values); });
    }
    Json body{{"tenant_id", organizationId}, {"library_id", libraryId}, {"name", name}};
    if (!locationCodes.empty()) body["location_codes"] = locationCodes;
    body["all_locations"] = allLocations;
    return postInventory("/inventory-sessions", body, "session");
}

Json LibraryLocationRepository::scanInventory(const std::string& identifier, const std::string& libraryId,
                                              const std::string& method, const std::string& observedLocation,
                                              const std::string& sessionId, const std::string& organizationId) {
    if (isLocal()) {
        return localInventory("verifyItem", "inventory scan recorded locally", [&](LibraryLocationModule& store) {
            return store.scanInventorySessionItem(organizationId, libraryId, sessionId, identifier, method,
                                                  observedLocation);
        });
    }
    return postInventory(cloud::CloudPath("/inventory-sessions").segment(sessionId).literal("/scan").str(),
                         Json{{"tenant_id", organizationId},
                              {"library_id", libraryId},
                              {"identifier", identifier},
                              {"observed_location", observedLocation},
                              {"method", method}},
                         nullptr);
}

Json LibraryLocationRepository::resolveInventory(const std::string& action, const std::string& itemId,
                                                 const std::string& libraryId, const std::string& sessionId,
                                                 const std::string& organizationId) {
    if (isLocal()) {
        return localInventory("reconcileVerification", "inventory discrepancy reconciled locally",
                              [&](LibraryLocationModule& store) {
                                  return store.resolveInventorySessionItem(organizationId, libraryId, sessionId,
                                                                           itemId, action, "");
                              });
    }
    return postInventory(cloud::CloudPath("/inventory-sessions")
                             .segment(sessionId)
                             .literal("/items")
                             .segment(itemId)
                             .literal("/resolve")
                             .str(),
                         Json{{"tenant_id", organizationId}, {"library_id", libraryId}, {"action", action}, {"note", ""}},
                         "item");
}

Json LibraryLocationRepository::completeInventory(const std::string& libraryId, const std::string& sessionId,
                                                  const std::string& organizationId) {
    if (isLocal()) {
        return localInventory("completeVerification", "inventory session completed locally",
                              [&](LibraryLocationModule& store) {
                                  return store.completeInventorySessionRow(organizationId, libraryId, sessionId);
                              });
    }
    return postInventory(cloud::CloudPath("/inventory-sessions").segment(sessionId).literal("/complete").str(),
                         Json{{"tenant_id", organizationId}, {"library_id", libraryId}}, "session");
}

Json LibraryLocationRepository::inventoryDetail(const std::string& libraryId, const std::string& locationCode,
                                                long long page, const std::string& result,
                                                const std::string& sessionId, const std::string& organizationId,
                                                long long perPage) {
    if (isLocal()) {
        return _backend.localDatabase().libraryLocations().getInventorySessionDetail(
            organizationId, libraryId, sessionId, locationCode, page, perPage, result, "");
    }
    LocationFormQuery query;
    query.add("tenant_id", organizationId)
        .add("library_id", libraryId)
        .add("result", result)
        .add("search", "")
        .add("location_code", locationCode)
        .add("page", std::to_string(page))
        .add("per_page", std::to_string(perPage));
    auto answer = api()->get<Json>(
        cloud::CloudPath("/inventory-sessions").segment(sessionId).str() + "?" + query.str(), locationAnswer);
    cloud::requireSuccess(answer, "Unable to load the inventory session.");
    return locationPayload(answer.data);
}

Json LibraryLocationRepository::inventorySessionPage(const std::string& organizationId, const std::string& libraryId,
                                                     long long page, const std::string& status) {
    if (isLocal()) {
        return _backend.localDatabase().libraryLocations().getInventorySessionPage(organizationId, libraryId, page,
                                                                                    status);
    }
    LocationFormQuery query;
    query.add("tenant_id", organizationId)
        .add("library_id", libraryId)
        .add("page", std::to_string(page))
        .add("status", status);
    auto answer = api()->get<Json>("/inventory-sessions?" + query.str(), locationAnswer);
    cloud::requireSuccess(answer, "Unable to load stock checks.");
    return locationPayload(answer.data);
}

}  // namespace shelvora
