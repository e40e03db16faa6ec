#include "features/collection_manager/data/collection_item_repository.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/copy_page_query.h"
#include "core/database/sqlite/modules/collection_items/copy_table_save.h"
#include "core/database/sqlite/modules/collection_items/local_cover_storage.h"
#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/background_executor.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"
#include "features/collection_manager/data/cloud_collection_cover_cache.h"
#include "features/collection_manager/data/collection_repository_filters.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using namespace collection_repository;

namespace {

constexpr const char* kCollectionRepositorySource = "CollectionItemRepository";
constexpr std::size_t kCollectionCoverCachingBatch = 5;

std::string collectionFlag(bool value) { return value ? "1" : "0"; }

}  // namespace

CollectionRepositoryBackend CollectionRepositoryBackend::forAppConfig(AppConfig& config,
                                                                      std::shared_ptr<BackgroundExecutor> background) {
    CollectionRepositoryBackend backend;
    backend.mode = [&config] { return config.mode(); };
    backend.tenantId = [&config] { return config.tenantId(); };
    backend.localDatabase = []() -> SqliteDatabase& { return SqliteDatabase::instance(); };
    backend.cloudApi = [&config]() -> std::shared_ptr<SecureApiClient> {
        if (auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager())) {
            return services->cloudApi();
        }
        return nullptr;
    };
    backend.hasPermission = [&config](std::string_view key) { return config.hasPermission(key); };
    backend.organizationTimeZone = [&config] { return config.timezone(); };
    backend.background = std::move(background);
    backend.discoverCover = [&config](const std::string& isbn) -> std::optional<DiscoveredCover> {
        std::shared_ptr<SecureApiClient> api;
        if (auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager())) api = services->cloudApi();
        const CatalogDiscoveryService discovery(api, CatalogDiscoverySettings::fromEnvironment());
        const auto result = discovery.searchByIsbn(isbn);
        const auto& record = result.mergedRecord ? result.mergedRecord : result.primaryRecord;
        if (!record || trim(record->coverUrl).empty()) return std::nullopt;
        return DiscoveredCover{trim(record->coverUrl), record->provider};
    };
    backend.cloudDataDirectory = [] { return PathHelper::getCloudDataDirectory(); };
    backend.localDataDirectory = [] { return PathHelper::getLocalDataDirectory(); };
    backend.temporaryDirectory = [] { return std::filesystem::temp_directory_path(); };
    return backend;
}

CollectionItemRepository::CollectionItemRepository(CollectionRepositoryBackend backend,
                                                   std::shared_ptr<const Clock> clock)
    : _backend(std::move(backend)),
      _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      _coverCache(std::make_unique<CloudCollectionCoverCache>(
          _backend.cloudDataDirectory ? _backend.cloudDataDirectory
                                      : std::function<std::filesystem::path()>(PathHelper::getCloudDataDirectory))) {}

CollectionItemRepository::~CollectionItemRepository() = default;

bool CollectionItemRepository::isCloud() const { return _backend.mode && _backend.mode() == AppMode::Cloud; }

const char* CollectionItemRepository::modeName() const { return isCloud() ? "cloud" : "local"; }

std::string CollectionItemRepository::organizationId() const { return collectionRepositoryOrganizationId(_backend); }

SecureApiClient& CollectionItemRepository::cloud() const {
    auto api = _backend.cloudApi ? _backend.cloudApi() : nullptr;
    if (!api) throw refusalError(RefusalCode::cloud_unavailable);
    return *api;
}

SqliteDatabase& CollectionItemRepository::store() const { return _backend.localDatabase(); }

void CollectionItemRepository::normalizeLocalTenantIfNeeded() const { normalizeLocalCollectionTenant(_backend); }

Json CollectionItemRepository::cloudGet(const std::string& path, const char* fallback) const {
    auto result = cloud().get<Json>(path, [](const Json& body) { return body; });
    cloud::requireSuccess(result, fallback);
    return result.data ? *result.data : Json::object();
}

Json CollectionItemRepository::cloudPost(const std::string& path, const Json& body, const char* fallback,
                                         std::optional<int> timeoutSeconds) const {
    ApiPostOptions options;
    options.body = body;
    if (timeoutSeconds) options.timeout = std::chrono::seconds(*timeoutSeconds);
    auto result = cloud().post<Json>(path, options, [](const Json& answer) { return answer; });
    cloud::requireSuccess(result, fallback);
    return result.data ? *result.data : Json::object();
}

Json CollectionItemRepository::resolveCloudCovers(const Json& rows) {
    return _coverCache->resolveItems(organizationId(), rows);
}

void CollectionItemRepository::queueLocalCoverCaching(const Json& rows) {
    if (isCloud() || !rows.is_array()) return;
    Json batch = Json::array();
    {
        std::lock_guard lock(_queuedMutex);
        for (const auto& row : rows) {
            if (batch.size() >= kCollectionCoverCachingBatch) break;
            const std::string catalogId = textOf(field(row, "catalogId"));
            if (catalogId.empty() || _queuedCoverIds.count(catalogId) > 0) continue;
            if (!textOf(field(row, "imageUrl")).empty()) continue;
            if (textOf(field(row, "remoteCoverUrl")).empty()) continue;
            _queuedCoverIds.insert(catalogId);
            batch.push_back(row);
        }
    }
    if (batch.empty() || !_backend.background) return;
    auto databaseOf = _backend.localDatabase;
    _backend.background->post([databaseOf, batch] {
        for (const auto& row : batch) {
            try {
                databaseOf().collectionItems().covers().cacheCollectionItemCover(row);
            } catch (const std::exception& error) {
                SupportLogger::log("Collection cover cache failed: catalog=" + diagnosticText(field(row, "catalogId")) +
                                   " error=" + error.what());
            }
        }
    });
}

CollectionItemPageResult CollectionItemRepository::list(const std::string& libraryId, int limit, int offset,
                                                        const std::string& search, const ListOptions& options) {
    requireCategoryFilter(options.category, options.materialType);
    try {
        if (limit > 100) throw refusalError(RefusalCode::collection_page_limit);
        // A page is never the whole collection.
        limit = std::max(limit, 1);
        CollectionListFilters filters;
        filters.category = options.category;
        filters.libraryId = libraryId;
        filters.materialType = options.materialType;
        filters.materialTypeKeys = options.materialTypeKeys;
        filters.materialTypeMode = options.materialTypeMode;
        filters.search = search;
        filters.searchField = options.searchField;
        filters.smartList = options.smartList;
        filters.identifierState = options.identifierState;
        filters.searchMatch = options.searchMatch;
        filters.status = options.status;
        CollectionItemPageResult page;
        if (isCloud()) {
            cloud::CloudQuery query;
            query.add("tenant_id", organizationId()).number("limit", limit).number("offset", offset);
            addListFilterParams(query, filters)
                .add("sort_key", options.sortKey)
                .add("sort_asc", collectionFlag(options.sortAsc))
                .add("include_copy_rows", "0")
                .add("defer_total", collectionFlag(options.deferTotal));
            const Json answer = cloudGet(query.appendTo("/collection/items"), "Unable to load collection items.");
            page.items = resolveCloudCovers(pageItems(answer));
            const Json& total = field(answer, "total");
            page.total = total.is_null() ? -1 : readCount(total);
            return page;
        }
        normalizeLocalTenantIfNeeded();
        collection::CollectionItemPageRequest request;
        request.tenantId = organizationId();
        request.limit = limit;
        request.offset = offset;
        request.sortKey = options.sortKey;
        request.sortAsc = options.sortAsc;
        request.filter = listFilterOf(filters);
        auto& items = store().collectionItems().itemList();
        page.items = items.getCollectionItemRows(request);
        page.total = options.deferTotal ? -1 : items.countCollectionItemRows(request.tenantId, request.filter);
        queueLocalCoverCaching(page.items);
        return page;
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("Collection items load failed: ") + error.what());
        throw;
    }
}

CollectionItemCopyPageResult CollectionItemRepository::listCopies(const std::string& itemId, int offset) {
    const std::string id = trim(itemId);
    if (id.empty()) throw refusalError(RefusalCode::collection_item_required);
    Json answer;
    if (isCloud()) {
        const std::string path = cloud::CloudQuery()
                                     .add("tenant_id", organizationId())
                                     .number("limit", 500)
                                     .number("offset", offset)
                                     .add("search", "")
                                     .add("status", "")
                                     .add("sort_key", "createdAt")
                                     .add("sort_asc", "1")
                                     .appendTo(cloud::CloudPath("/collection/items").segment(id).literal("/copies").str());
        answer = cloudGet(path, "Unable to load collection copies.");
    } else {
        normalizeLocalTenantIfNeeded();
        collection::CopyPageRequest request;
        request.tenantId = organizationId();
        request.libraryCatalogId = id;
        request.limit = 500;
        request.offset = offset;
        answer = store().collectionItems().copyPages().getCollectionItemCopyRows(request);
    }
    return {pageItems(answer), readCount(field(answer, "total"))};
}

Json CollectionItemRepository::updateCopies(const std::string& itemId, const CopyTableUpdate& update) {
    const std::string id = trim(itemId);
    if (id.empty()) throw refusalError(RefusalCode::collection_item_required);
    Json rows = Json::array();
    if (update.copyRows.is_array()) {
        for (const auto& row : update.copyRows) rows.push_back(jsonSafeItem(row));
    }
    if (rows.size() > 1000) throw refusalError(RefusalCode::copy_table_rows_limit);
    const Json copyFields = jsonSafeItem(update.copyFields);
    const std::string tenant = organizationId();
    SupportLogger::action(kCollectionRepositorySource, "updateCopies",
                          "mode=" + std::string(modeName()) + " tenant=" + tenant + " item=" + id +
                              " rows=" + std::to_string(rows.size()));
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        collection::CopyTableSaveRequest request;
        request.tenantId = tenant;
        request.libraryCatalogId = id;
        request.accessionSettings = jsonSafeItem(update.accessionSettings);
        request.barcodeSettings = jsonSafeItem(update.barcodeSettings);
        request.copyCount = rows.size();
        request.copyDeletionConfirmationCode = update.copyDeletionConfirmationCode;
        request.copyDeletionConfirmationInput = update.copyDeletionConfirmationInput;
        request.copyDeletionReason = update.copyDeletionReason;
        request.copyFields = copyFields;
        request.copyRows = rows;
        request.deletedCopyIds = update.deletedCopyIds;
        request.item = jsonSafeItem(update.item);
        Json saved = store().collectionItems().copyTable().updateCollectionItemCopiesRow(request);
        queueLocalCoverCaching(Json::array({saved}));
        return saved;
    }
    const Json& dataFields = field(update.item, "dataFields");
    Json body = Json::object();
    body["tenant_id"] = tenant;
    body["copyRows"] = rows;
    body["copyFields"] = copyFields;
    body["copyCount"] = rows.size();
    body["accessionSettings"] = jsonSafeItem(update.accessionSettings);
    body["barcodeSettings"] = jsonSafeItem(update.barcodeSettings);
    body["dataFields"] = jsonSafeItem(dataFields);
    body["category"] = collectionCategoryValue(field(update.item, "category"));
    body["deletedCopyIds"] = update.deletedCopyIds;
    body["copyDeletionReason"] = trim(update.copyDeletionReason);
    body["copyDeletionConfirmationCode"] = trim(update.copyDeletionConfirmationCode);
    body["copyDeletionConfirmationInput"] = trim(update.copyDeletionConfirmationInput);
    auto result = cloud().put<Json>(cloud::CloudPath("/collection/items").segment(id).literal("/copies").str(), body,
                                    [](const Json& answer) { return answer; });
    if (!result.success) {
        const std::string message = cloud::failureMessage(result, "Unable to update collection copies.");
        auto failure = copyValidationException(message, rows, result.fieldErrors);
        if (!failure.fieldErrors.empty() || failure.field) throw failure;
        throw cloud::CloudServiceError(message, result.errorCode, result.statusCode);
    }
    // The item is read from the answer itself: a reference into a temporary copy would dangle.
    if (!result.data) return Json::object();
    const Json& item = field(*result.data, "item");
    return item.is_object() ? item : Json::object();
}

Json CollectionItemRepository::batchCopyAction(const std::string& action, const std::vector<std::string>& copyIds,
                                               const CopyBatchOptions& options) {
    const std::vector<std::string> ids = cleanIds(copyIds, false);
    const std::string trimmedAction = trim(action);
    const Json criteria = jsonSafeItem(options.criteria);
    if (trimmedAction.empty() || (ids.empty() && criteria.empty())) {
        return Json{{"affected", 0}, {"batchId", nullptr}, {"copies", Json::array()}, {"skippedCopyIds", ids}};
    }
    if (ids.size() > 1000) throw refusalError(RefusalCode::copy_batch_selection_limit);
    const Json& catalogIds = field(criteria, "libraryCatalogIds");
    if (catalogIds.is_array() && catalogIds.size() > 1000) {
        throw refusalError(RefusalCode::copy_batch_record_criteria_limit);
    }
    if (readCount(field(criteria, "limit")) > 5000) {
        throw refusalError(RefusalCode::copy_batch_copy_criteria_limit);
    }
    const std::string tenant = organizationId();
    SupportLogger::action(kCollectionRepositorySource, "batchCopyAction",
                          "mode=" + std::string(modeName()) + " tenant=" + tenant + " action=" + trimmedAction +
                              " copies=" + std::to_string(ids.size()));
    const Json updates = jsonSafeItem(options.updates);
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        collection::CopyBatchRequest request;
        request.tenantId = tenant;
        request.action = trimmedAction;
        request.copyIds = ids;
        request.criteria = criteria;
        request.preview = options.preview;
        request.reason = options.reason;
        request.targetLibraryId = options.targetLibraryId;
        request.unusedOnly = options.unusedOnly;
        request.updates = updates;
        return store().collectionItems().copyBatches().batchCollectionCopyRows(request);
    }
    Json body = Json::object();
    body["tenant_id"] = tenant;
    body["action"] = trimmedAction;
    body["copyIds"] = ids;
    body["criteria"] = criteria;
    body["updates"] = updates;
    body["rows"] = Json::array();
    if (options.preview) body["preview"] = true;
    if (options.unusedOnly) body["unusedOnly"] = true;
    if (!trim(options.targetLibraryId).empty()) body["targetLibraryId"] = trim(options.targetLibraryId);
    if (!trim(options.reason).empty()) body["reason"] = trim(options.reason);
    return cloudPost("/collection/copies/batch-action", body, "Unable to update selected copies.");
}

CollectionItemPageResult CollectionItemRepository::listAccessionRegister(
    bool includeBlank, const std::string& libraryId, int limit, int offset, const std::string& search,
    const std::string& shelfLocation, const std::string& sortKey, const RegisterOptions& options) {
    requireCategoryFilter(options.category, options.materialType);
    if (limit > 100) throw refusalError(RefusalCode::accession_register_page_limit);
    const std::string tenant = organizationId();
    SupportLogger::action(kCollectionRepositorySource, "listAccessionRegister",
                          "mode=" + std::string(modeName()) + " tenant=" + tenant + " limit=" + std::to_string(limit) +
                              " offset=" + std::to_string(offset));
    Json answer;
    CollectionItemPageResult page;
    if (isCloud()) {
        const std::string path = cloud::CloudQuery()
                                     .add("tenant_id", tenant)
                                     .number("limit", limit)
                                     .number("offset", offset)
                                     .add("search", search)
                                     .add("search_field", options.searchField)
                                     .add("search_match", options.searchMatch)
                                     .add("smart_list", options.smartList)
                                     .add("library_id", libraryId)
                                     .add("material_type", options.materialType)
                                     .add("category", options.category)
                                     .add("status", options.status)
                                     .add("shelf_location", shelfLocation)
                                     .add("shelf_location_match", options.shelfLocationMatch)
                                     .add("source", "")
                                     .add("vendor", options.vendor)
                                     .add("accession_prefix", options.accessionPrefix)
                                     .add("sort_key", sortKey)
                                     .add("sort_asc", collectionFlag(options.sortAsc))
                                     .add("include_blank", collectionFlag(includeBlank))
                                     .appendTo("/collection/accession-register");
        answer = cloudGet(path, "Unable to load Accession Register.");
        if (options.shelfLocationMatch == "exact" && textOf(field(answer, "shelf_location_match")) != "exact") {
            throw refusalError(RefusalCode::exact_shelf_lookup_unavailable);
        }
        page.items = resolveCloudCovers(pageItems(answer));
    } else {
        normalizeLocalTenantIfNeeded();
        collection::AccessionRegisterRequest request;
        request.tenantId = tenant;
        request.limit = limit;
        request.offset = offset;
        request.search = search;
        request.searchField = options.searchField;
        request.searchMatch = options.searchMatch;
        request.smartList = options.smartList;
        request.libraryId = nonEmptyText(libraryId);
        request.materialType = nonEmptyText(options.materialType);
        request.category = nonEmptyText(options.category);
        request.status = nonEmptyText(options.status);
        request.shelfLocation = nonEmptyText(shelfLocation);
        request.shelfLocationMatch = options.shelfLocationMatch;
        request.source = std::string();
        request.vendor = nonEmptyText(options.vendor);
        request.accessionPrefix = nonEmptyText(options.accessionPrefix);
        request.sortKey = nonEmptyText(sortKey);
        request.sortAsc = options.sortAsc;
        request.includeBlank = includeBlank;
        answer = store().collectionItems().accessionRegister().getAccessionRegisterRows(request);
        page.items = pageItems(answer);
    }
    const Json& total = field(answer, "total");
    page.total = readCount(total.is_null() ? field(answer, "matched") : total);
    return page;
}

}  // namespace shelvora
