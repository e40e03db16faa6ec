#include "features/collection_manager/data/periodical_register_repository.h"

#include <algorithm>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/collection_items/periodical_register.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"
#include "features/collection_manager/data/collection_repository_values.h"
#include "features/collection_manager/domain/periodical_register_row.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kRegisterPermissionKey = "periodical_register.view";
constexpr const char* kRegisterLoadFallback = "Unable to load the periodical register.";

// The answer's total read as an integer; the row count when it is missing or does not read.
long long registerTotal(const Json& answer, long long rows) {
    const Json& total = collection_repository::field(answer, "total");
    if (total.is_number_integer()) return total.get<long long>();
    if (total.is_number_unsigned()) return static_cast<long long>(total.get<unsigned long long>());
    return collection_repository::readCountOr(total, rows);
}

// The service answers arrivals as instants: each becomes the organization's day, as the local
// store answers it, so the table, details and export never show the UTC date of an evening arrival.
void arrivalAsOrganizationDay(Json& row, const std::string& zone) {
    if (!row.is_object() || !row.contains("arrivalDate") || !row["arrivalDate"].is_string()) return;
    row["arrivalDate"] = collection::organizationDateOfStamp(zone, row["arrivalDate"].get<std::string>());
}

}  // namespace

PeriodicalRegisterRepository::PeriodicalRegisterRepository(CollectionRepositoryBackend backend)
    : _backend(std::move(backend)) {}

PeriodicalRegisterPageResult PeriodicalRegisterRepository::list(const PeriodicalRegisterQuery& query) {
    const int limit = std::clamp(query.limit, 1, 100);
    const int offset = std::max(query.offset, 0);
    try {
        return load(query, limit, offset);
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("Periodical register load failed: ") + error.what());
        throw;
    }
}

PeriodicalRegisterPageResult PeriodicalRegisterRepository::load(const PeriodicalRegisterQuery& query, int limit,
                                                                int offset) {
    if (!_backend.hasPermission || !_backend.hasPermission(kRegisterPermissionKey)) {
        throw refusalError(RefusalCode::periodical_register_forbidden);
    }
    SupportLogger::action("PeriodicalRegisterRepository", "list");
    const std::string organization = collectionRepositoryOrganizationId(_backend);
    Json answer;
    std::optional<std::string> cloudZone;
    if (_backend.mode && _backend.mode() == AppMode::Cloud) {
        auto api = _backend.cloudApi ? _backend.cloudApi() : nullptr;
        if (!api) throw refusalError(RefusalCode::cloud_unavailable);
        cloud::CloudQuery params;
        params.add("tenant_id", organization)
            .add("limit", std::to_string(limit))
            .add("offset", std::to_string(offset))
            .add("search", trim(query.search))
            .add("search_field", query.searchField)
            .add("search_match", query.searchMatch)
            .add("library_id", trim(query.libraryId))
            .add("status", "received")
            .add("sort_key", query.sortKey)
            .add("sort_asc", query.sortAsc ? "1" : "0");
        auto result = api->get<Json>(params.appendTo("/collection/periodical-register"),
                                     [](const Json& body) { return body; });
        cloud::requireSuccess(result, kRegisterLoadFallback);
        answer = result.data && result.data->is_object() ? *result.data : Json::object();
        const std::string configured = _backend.organizationTimeZone ? trim(_backend.organizationTimeZone()) : "";
        cloudZone = configured.empty() ? "UTC" : TimezoneUtils::normalizeTimezone(configured);
    } else {
        normalizeLocalCollectionTenant(_backend);
        collection::PeriodicalRegisterRequest request;
        request.tenantId = organization;
        request.libraryId = query.libraryId;
        request.limit = limit;
        request.offset = offset;
        request.search = query.search;
        request.searchField = query.searchField;
        request.searchMatch = query.searchMatch;
        request.sortAsc = query.sortAsc;
        request.sortKey = query.sortKey;
        answer = _backend.localDatabase().collectionItems().periodicalRegister().getPeriodicalRegisterRows(request);
    }
    PeriodicalRegisterPageResult page;
    for (const auto& row : collection_repository::pageItems(answer)) {
        page.items.push_back(normalizePeriodicalRegisterRow(row));
        if (cloudZone) arrivalAsOrganizationDay(page.items.back(), *cloudZone);
    }
    const auto rows = static_cast<long long>(page.items.size());
    SupportLogger::log("Periodical register loaded: rows=" + std::to_string(rows) + " offset=" + std::to_string(offset) +
                       ".");
    page.total = registerTotal(answer, rows);
    return page;
}

}  // namespace shelvora
