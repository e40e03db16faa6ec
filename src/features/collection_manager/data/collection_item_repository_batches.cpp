// Batch operations of the collection repository: item deletion (with the id-by-id retry of a
// failed slice) and the batch cover fetch.
#include <set>

#include "core/services/caller_failure_text.h"

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using namespace collection_repository;

namespace {

constexpr std::size_t kBatchDeleteSlice = 100;
constexpr std::size_t kCoverFetchSlice = 10;

std::vector<std::string> deleteAnswerIds(const Json& value) {
    std::vector<std::string> ids;
    if (!value.is_array()) return ids;
    for (const auto& entry : value) ids.push_back(textOf(entry));
    return cleanIds(ids, true);
}

// The running totals of a whole selection.
class BatchDeleteTotals {
public:
    void add(const CollectionBatchDeleteResult& part) {
        _result.deleted += part.deleted;
        _result.copiesDeleted += part.copiesDeleted;
        _result.skipped += part.skipped;
        for (const auto& id : part.deletedIds) {
            if (_deleted.insert(id).second) _result.deletedIds.push_back(id);
        }
        for (const auto& id : part.skippedIds) {
            if (_skipped.insert(id).second) _result.skippedIds.push_back(id);
        }
        for (const auto& [reason, count] : part.skipReasonCounts) _result.skipReasonCounts[reason] += count;
    }
    void fail(const std::string& id, const std::string& message) {
        _result.failedIds.push_back(id);
        if (!_result.message) _result.message = message;
    }
    void processed(std::size_t count) { _result.processed += static_cast<long long>(count); }
    const CollectionBatchDeleteResult& snapshot() const { return _result; }

private:
    CollectionBatchDeleteResult _result;
    std::set<std::string> _deleted;
    std::set<std::string> _skipped;
};

}  // namespace

CollectionBatchDeleteResult CollectionItemRepository::batchDelete(const std::vector<std::string>& ids) {
    const std::vector<std::string> cleaned = cleanIds(ids, false);
    if (cleaned.empty()) return {};
    if (cleaned.size() > 500) throw refusalError(RefusalCode::collection_batch_items_limit);
    const std::string tenant = organizationId();
    SupportLogger::action("CollectionItemRepository", "batchDelete",
                          "mode=" + std::string(modeName()) + " tenant=" + tenant +
                              " items=" + std::to_string(cleaned.size()));
    Json answer;
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        answer = store().collectionItems().itemDeletion().batchDeleteCollectionItemRows(tenant, cleaned);
    } else {
        answer = cloudPost("/collection/items/batch-delete", Json{{"tenant_id", tenant}, {"ids", cleaned}},
                           "Unable to delete collection items.", 60);
    }
    CollectionBatchDeleteResult result;
    result.deleted = readCount(field(answer, "deleted"));
    result.copiesDeleted = readCount(field(answer, "copies_deleted"));
    result.skipped = readCount(field(answer, "skipped"));
    result.deletedIds = deleteAnswerIds(field(answer, "deleted_ids"));
    result.skippedIds = deleteAnswerIds(field(answer, "skipped_ids"));
    if (!isCloud()) {
        if (result.skipped > 0) result.skipReasonCounts[CollectionBatchDeleteResult::kUnavailableReason] = result.skipped;
    } else if (const Json& reasons = field(answer, "skip_reason_counts"); reasons.is_object()) {
        for (const auto& [reason, count] : reasons.items()) {
            result.skipReasonCounts[reason] = readCount(count);
        }
    }
    return result;
}

CollectionBatchDeleteResult CollectionItemRepository::batchDeleteWithFallback(const std::vector<std::string>& ids,
                                                                              const DeleteProgress& onProgress) {
    const std::vector<std::string> cleaned = cleanIds(ids, true);
    BatchDeleteTotals totals;
    auto report = [&] {
        if (onProgress) onProgress(totals.snapshot());
    };
    for (std::size_t start = 0; start < cleaned.size(); start += kBatchDeleteSlice) {
        const std::vector<std::string> slice(cleaned.begin() + static_cast<std::ptrdiff_t>(start),
                                             cleaned.begin() + static_cast<std::ptrdiff_t>(
                                                                   std::min(cleaned.size(), start + kBatchDeleteSlice)));
        try {
            totals.add(batchDelete(slice));
            totals.processed(slice.size());
            report();
            continue;
        } catch (const std::exception& error) {
            SupportLogger::log(std::string("Collection item batch delete is retrying the failed batch item by item: ") +
                               error.what());
        }
        for (const auto& id : slice) {
            try {
                totals.add(batchDelete({id}));
            } catch (const std::exception& error) {
                totals.fail(id, callerFailureText(error, "CollectionItemRepository"));
                SupportLogger::log(std::string("Collection item batch delete continued after one item failed: ") +
                                   error.what());
            }
            totals.processed(1);
            report();
        }
    }
    return totals.snapshot();
}

std::optional<DiscoveredCover> CollectionItemRepository::discoverCover(const std::string& isbn) const {
    if (!_backend.discoverCover) return std::nullopt;
    return _backend.discoverCover(isbn);
}

CollectionCoverFetchResult CollectionItemRepository::batchFetchCovers(const std::vector<std::string>& ids,
                                                                      const CoverProgress& onProgress) {
    const std::vector<std::string> cleaned = cleanIds(ids, true);
    CollectionCoverFetchResult totals;
    if (cleaned.empty()) return totals;
    const std::string tenant = organizationId();
    SupportLogger::action("CollectionItemRepository", "batchFetchCovers",
                          "mode=" + std::string(modeName()) + " tenant=" + tenant +
                              " items=" + std::to_string(cleaned.size()));
    const int total = static_cast<int>(cleaned.size());
    if (isCloud()) {
        for (std::size_t start = 0; start < cleaned.size(); start += kCoverFetchSlice) {
            const std::vector<std::string> slice(
                cleaned.begin() + static_cast<std::ptrdiff_t>(start),
                cleaned.begin() + static_cast<std::ptrdiff_t>(std::min(cleaned.size(), start + kCoverFetchSlice)));
            const Json answer = cloudPost("/collection/items/batch-fetch-covers",
                                          Json{{"tenant_id", tenant}, {"ids", slice}},
                                          "Unable to fetch collection covers.");
            totals.processed += readCountOr(field(answer, "processed"), static_cast<long long>(slice.size()));
            totals.updated += readCount(field(answer, "updated"));
            totals.notFound += readCount(field(answer, "notFound"));
            totals.missingIsbn += readCount(field(answer, "missingIsbn"));
            if (onProgress) onProgress(static_cast<int>(totals.processed), total);
        }
        return totals;
    }
    normalizeLocalTenantIfNeeded();
    for (const auto& id : cleaned) {
        collection::CollectionItemPageRequest request;
        request.tenantId = tenant;
        request.limit = 1;
        request.libraryCatalogId = id;
        const Json rows = store().collectionItems().itemList().getCollectionItemRows(request);
        if (!rows.is_array() || rows.empty()) {
            ++totals.notFound;
        } else {
            const Json& row = rows[0];
            Json dataFields = field(row, "dataFields").is_object() ? field(row, "dataFields") : Json::object();
            Json basic = field(dataFields, "basic").is_object() ? field(dataFields, "basic") : Json::object();
            const collection::IsbnPair isbns = collection::catalogIsbns(basic);
            const std::string isbn = isbns.isbn13.value_or(isbns.isbn10.value_or(""));
            if (isbn.empty()) {
                ++totals.missingIsbn;
            } else if (const auto cover = discoverCover(isbn); !cover || trim(cover->coverUrl).empty()) {
                ++totals.notFound;
            } else {
                basic["coverImage"] = Json{{"name", "catalog-cover.jpg"},
                                           {"url", cover->coverUrl},
                                           {"thirdPartyImageUrl", cover->coverUrl},
                                           {"provider", cover->provider},
                                           {"source", "isbn-cover-discovery"}};
                dataFields["basic"] = basic;
                // The row names its type under "typeKey"/"materialTypeKey"; keep the item's own.
                std::string typeKey = textOf(field(row, "typeKey"));
                if (typeKey.empty()) typeKey = textOf(field(row, "materialTypeKey"));
                if (typeKey.empty()) typeKey = "book";
                std::string typeName = textOf(field(row, "materialTypeName"));
                if (typeName.empty()) typeName = textOf(field(row, "type"));
                updateCatalog(id, typeKey, typeName.empty() ? std::optional<std::string>("Book") : typeName,
                              dataFields);
                ++totals.updated;
            }
        }
        ++totals.processed;
        if (onProgress) onProgress(static_cast<int>(totals.processed), total);
    }
    return totals;
}

}  // namespace shelvora
