// Read operations of the collection repository beside the list: count, select-all ids, category
// options, the accession register's analysis and the accession preview.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/accession_register_analysis.h"
#include "core/database/sqlite/modules/collection_items/category_options.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/collection_category_filter.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_repository_filters.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace collection_repository {

void requireCategoryFilter(const std::string& category, const std::string& materialType) {
    decodeCollectionCategoryFilter(category.empty() ? std::nullopt : std::optional<std::string_view>(category),
                                   std::optional<std::string_view>(materialType));
}

collection::CollectionListFilter listFilterOf(const CollectionListFilters& filters) {
    collection::CollectionListFilter filter;
    filter.search = filters.search;
    filter.searchField = filters.searchField;
    filter.searchMatch = filters.searchMatch;
    filter.smartList = filters.smartList;
    filter.materialType = nonEmptyText(filters.materialType);
    filter.materialTypeKeys = filters.materialTypeKeys;
    filter.materialTypeMode = nonEmptyText(filters.materialTypeMode);
    filter.category = nonEmptyText(filters.category);
    filter.libraryId = nonEmptyText(filters.libraryId);
    filter.status = nonEmptyText(filters.status);
    filter.identifierState = nonEmptyText(filters.identifierState);
    return filter;
}

cloud::CloudQuery& addListFilterParams(cloud::CloudQuery& query, const CollectionListFilters& filters) {
    return query.add("search", filters.search)
        .add("search_field", filters.searchField)
        .add("search_match", filters.searchMatch)
        .add("smart_list", filters.smartList)
        .add("material_type", filters.materialType)
        .add("category", filters.category)
        .add("material_type_keys", materialTypeKeysParam(filters.materialTypeKeys))
        .add("material_type_mode", filters.materialTypeMode)
        .add("library_id", filters.libraryId)
        .add("status", filters.status)
        .add("identifier_state", filters.identifierState);
}

}  // namespace collection_repository

using namespace collection_repository;

long long CollectionItemRepository::count(const Filters& filters) {
    requireCategoryFilter(filters.category, filters.materialType);
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().itemList().countCollectionItemRows(organizationId(), listFilterOf(filters));
    }
    cloud::CloudQuery query;
    query.add("tenant_id", organizationId()).add("limit", "1").add("offset", "0");
    addListFilterParams(query, filters).add("include_copy_rows", "0").add("count_only", "1");
    const Json answer = cloudGet(query.appendTo("/collection/items"), "Unable to count collection items.");
    return readCount(answer.contains("total") ? field(answer, "total") : field(answer, "matched"));
}

CollectionItemPageResult CollectionItemRepository::listIds(const Filters& filters, int offset,
                                                           const std::string& sortKey, bool sortAsc) {
    requireCategoryFilter(filters.category, filters.materialType);
    CollectionItemPageResult page;
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        auto& items = store().collectionItems().itemList();
        const auto filter = listFilterOf(filters);
        for (const auto& id : items.getCollectionItemIds(organizationId(), filter, 5000, offset)) {
            page.items.push_back(Json{{"id", id}});
        }
        page.total = items.countCollectionItemRows(organizationId(), filter);
        return page;
    }
    cloud::CloudQuery query;
    query.add("tenant_id", organizationId()).number("limit", 5000).number("offset", offset);
    addListFilterParams(query, filters)
        .add("sort_key", sortKey)
        .add("sort_asc", sortAsc ? "1" : "0")
        .add("include_copy_rows", "0")
        .add("select_ids", "1");
    const Json answer = cloudGet(query.appendTo("/collection/items"), "Unable to load matching collection items.");
    for (const auto& item : pageItems(answer)) {
        const std::string id = textOf(field(item, "id"));
        if (!id.empty()) page.items.push_back(Json{{"id", id}});
    }
    page.total = readCount(field(answer, "total"));
    return page;
}

Json CollectionItemRepository::fetchCategoryOptions(const std::string& libraryId, int limit,
                                                    const std::string& materialType, int offset,
                                                    const std::string& search, bool forReport) {
    try {
        requireCategoryFilter("\"\"", materialType);
        const char* permission = forReport ? "collection_reports.view" : "collections.view";
        if (!_backend.hasPermission || !_backend.hasPermission(permission)) {
            throw refusalError(RefusalCode::category_options_forbidden);
        }
        SupportLogger::action("CollectionItemRepository", "categoryOptions");
        limit = std::clamp(limit, 1, 100);
        offset = std::max(offset, 0);
        Json answer;
        if (isCloud()) {
            const std::string path = cloud::CloudQuery()
                                         .add("tenant_id", organizationId())
                                         .add("material_type", materialType)
                                         .add("library_id", libraryId)
                                         .add("search", search)
                                         .number("limit", limit)
                                         .number("offset", offset)
                                         .add("for_report", forReport ? "1" : "0")
                                         .appendTo("/collection/category-options");
            answer = cloudGet(path, "Unable to load categories.");
        } else {
            normalizeLocalTenantIfNeeded();
            collection::CategoryOptionsRequest request;
            request.tenantId = organizationId();
            request.materialType = materialType;
            request.libraryId = nonEmptyText(trim(libraryId));
            request.forReport = forReport;
            request.search = search;
            request.limit = limit;
            request.offset = offset;
            answer = store().collectionItems().categoryOptions().getCollectionCategoryOptions(request);
        }
        SupportLogger::log("Collection category options loaded.");
        return answer;
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("Collection category options failed: ") + error.what());
        throw;
    }
}

Json CollectionItemRepository::accessionTimeline(const std::string& copyId) {
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().accessionAnalysis().getAccessionRegisterTimeline(organizationId(), copyId);
    }
    const std::string path =
        cloud::CloudQuery()
            .add("tenant_id", organizationId())
            .appendTo(cloud::CloudPath("/collection/accession-register").segment(copyId).literal("/timeline").str());
    return cloudGet(path, "Unable to load Accession 360.");
}

Json CollectionItemRepository::accessionRegisterDuplicates(const std::string& libraryId) {
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().accessionAnalysis().getAccessionRegisterDuplicates(organizationId(),
                                                                                           libraryId, 100);
    }
    const std::string path = cloud::CloudQuery()
                                 .add("tenant_id", organizationId())
                                 .add("library_id", libraryId)
                                 .number("limit", 100)
                                 .appendTo("/collection/accession-register/duplicates");
    return cloudGet(path, "Unable to load duplicate accessions.");
}

Json CollectionItemRepository::accessionRegisterGaps(const std::string& libraryId, const std::string& prefix,
                                                     const std::optional<std::string>& start,
                                                     const std::optional<std::string>& end) {
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        collection::AccessionGapsRequest request;
        request.tenantId = organizationId();
        request.libraryId = libraryId;
        request.prefix = prefix;
        request.start = start;
        request.end = end;
        request.limit = 500;
        return store().collectionItems().accessionAnalysis().getAccessionRegisterGaps(request);
    }
    const std::string path = cloud::CloudQuery()
                                 .add("tenant_id", organizationId())
                                 .add("library_id", libraryId)
                                 .add("prefix", prefix)
                                 .number("limit", 500)
                                 .optional("start", start)
                                 .optional("end", end)
                                 .appendTo("/collection/accession-register/gaps");
    return cloudGet(path, "Unable to check accession gaps.");
}

std::vector<std::string> CollectionItemRepository::previewAccessionNumbers(const std::string& libraryId,
                                                                           const Json& accessionSettings,
                                                                           const Json& values) {
    Json safe = jsonSafeItem(values);
    Json copies = Json::array();
    if (field(safe, "copyRows").is_array()) {
        for (const auto& row : field(safe, "copyRows")) {
            if (row.is_object()) copies.push_back(row);
        }
    }
    const long long copyCount =
        std::clamp(readCountOr(field(safe, "copyCount"), static_cast<long long>(copies.size())), 0LL, 1000LL);
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        Json request = safe;
        request["tenant_id"] = organizationId();
        request["library_id"] = libraryId;
        request["copyCount"] = copyCount;
        request["accessionSettings"] = accessionSettings;
        return collection::previewCollectionAccessionNumbers(store(), request);
    }
    Json body = Json::object();
    body["tenant_id"] = organizationId();
    body["library_id"] = libraryId;
    body["copyCount"] = copyCount;
    body["copyRows"] = copies;
    body["dataFields"] = jsonSafeItem(field(values, "dataFields"));
    body["accessionSettings"] = jsonSafeItem(accessionSettings);
    const Json answer = cloudPost("/collection/items/accessions/preview", body, "Unable to preview accession numbers.");
    std::vector<std::string> accessions;
    if (field(answer, "accessions").is_array()) {
        for (const auto& value : field(answer, "accessions")) {
            const std::string text = textOf(value);
            if (!text.empty()) accessions.push_back(text);
        }
    }
    return accessions;
}

}  // namespace shelvora
