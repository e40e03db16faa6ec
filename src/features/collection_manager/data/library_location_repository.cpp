#include "features/collection_manager/data/library_location_repository.h"

#include <algorithm>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The search text as a LIKE pattern that matches it literally.
std::string likePattern(const std::string& search) {
    std::string pattern = "%";
    for (char c : search) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

}  // namespace

LibraryLocationRepository::LibraryLocationRepository(CollectionRepositoryBackend backend) : _backend(std::move(backend)) {}

Json LibraryLocationRepository::page(const std::string& tenantId, const std::string& libraryId, int perPage,
                                     const std::string& search, int page) {
    try {
        return load(tenantId, libraryId, std::clamp(perPage, 1, 100), trim(search), std::max(page, 1));
    } catch (const std::exception& error) {
        SupportLogger::error("LibraryLocationRepository", "page", error.what());
        throw;
    }
}

Json LibraryLocationRepository::load(const std::string& tenantId, const std::string& libraryId, int perPage,
                                     const std::string& search, int page) {
    Json answer{{"locations", Json::array()}, {"page", page}, {"perPage", perPage}};
    if (_backend.mode && _backend.mode() == AppMode::Cloud) {
        auto api = _backend.cloudApi ? _backend.cloudApi() : nullptr;
        if (!api) throw StateError("Unable to load locations.");
        cloud::CloudQuery params;
        params.add("tenant_id", tenantId)
            .add("library_id", libraryId)
            .add("search", search)
            .add("page", std::to_string(page))
            .add("per_page", std::to_string(perPage));
        auto result = api->get<Json>(params.appendTo("/library-locations"), [](const Json& body) { return body; });
        cloud::requireSuccess(result, "Unable to load locations.");
        const Json body = result.data && result.data->is_object() ? *result.data : Json::object();
        for (const char* key : {"locations", "data", "items"}) {
            if (body.contains(key) && body[key].is_array()) {
                answer["locations"] = body[key];
                break;
            }
        }
        return answer;
    }
    auto& database = _backend.localDatabase();
    const int offset = (page - 1) * perPage;
    database.withConnection([&](sqlite::Connection& db) {
        if (!db.tableExists("library_locations")) return;
        for (auto& row : db.query("SELECT code, name FROM library_locations WHERE tenant_id = ? AND library_id = ? "
                                  "AND (code LIKE ? ESCAPE '\\' OR COALESCE(name, '') LIKE ? ESCAPE '\\') "
                                  "ORDER BY code COLLATE NOCASE LIMIT ? OFFSET ?",
                                  {tenantId, libraryId, likePattern(search), likePattern(search),
                                   static_cast<std::int64_t>(perPage), static_cast<std::int64_t>(offset)})) {
            answer["locations"].push_back(Json{{"code", row.value("code", Json(""))}, {"name", row.value("name", Json(""))}});
        }
    });
    return answer;
}

}  // namespace shelvora
