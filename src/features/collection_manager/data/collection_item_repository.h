#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The collection repository (features/collection_manager/data/collection_item_repository*) is the
// collection screens' one door: it reads the mode, organization, store and REST client on every
// call (CollectionRepositoryBackend), refuses a cloud call without an organization, and hands work
// started without waiting (cover caching, contributions) to the BackgroundExecutor. Cloud rows
// pass the CloudCollectionCoverCache (digests of UTF-8 addresses, 8 MiB per image). Local covers
// live in modules/collection_items/local_cover_storage (WebP through ImageCodec; every stored path
// is canonicalised and kept inside the data folder); import jobs in collection_import_jobs.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/config/app_settings.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/data/collection_repository_results.h"
#include "features/collection_manager/data/collection_repository_values.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

class Clock;
class CloudCollectionCoverCache;
class SecureApiClient;
class SqliteDatabase;

// Named arguments of CollectionItemRepository::list.
struct CollectionListOptions {
    std::string category;
    std::string identifierState;
    std::string materialType;
    std::string materialTypeMode;
    std::string status;
    bool deferTotal = false;
    std::vector<std::string> materialTypeKeys;
    std::string searchField = "all";
    std::string searchMatch = "contains";
    std::string smartList = "all";
    bool sortAsc = true;
    std::string sortKey = "title";
};

// What the copy-table editor saves for one item.
struct CollectionCopyTableUpdate {
    nlohmann::ordered_json accessionSettings;
    nlohmann::ordered_json barcodeSettings;
    nlohmann::ordered_json copyRows;
    nlohmann::ordered_json copyFields;
    std::vector<std::string> deletedCopyIds;
    std::string copyDeletionReason;
    std::string copyDeletionConfirmationCode;
    std::string copyDeletionConfirmationInput;
    nlohmann::ordered_json item;
};

// Named arguments of CollectionItemRepository::batchCopyAction.
struct CollectionCopyBatchOptions {
    nlohmann::ordered_json criteria;
    bool preview = false;
    std::string reason;
    std::string targetLibraryId;
    bool unusedOnly = false;
    nlohmann::ordered_json updates;
};

// Named arguments of CollectionItemRepository::listAccessionRegister.
struct AccessionRegisterOptions {
    std::string accessionPrefix;
    std::string category;
    std::string materialType;
    std::string status;
    std::string vendor;
    std::string searchField = "all";
    std::string searchMatch = "contains";
    std::string shelfLocationMatch = "contains";
    std::string smartList = "all";
    bool sortAsc = true;
};

// The collections list filters shared by count and listIds.
struct CollectionListFilters {
    std::string category;
    std::string libraryId;
    std::string materialType;
    std::vector<std::string> materialTypeKeys;
    std::string materialTypeMode;
    std::string search;
    std::string searchField = "all";
    std::string smartList = "all";
    std::string identifierState;
    std::string searchMatch = "contains";
    std::string status;
};

// The collection screens' one door to the catalogue: each call runs against the local catalogue
// store in local mode or the cloud REST API in cloud mode, chosen when the call runs, and answers
// the same shapes either way. Calls are synchronous (screens run them off the UI thread); failures
// are thrown as errors carrying the sentence to show (cloud: CloudServiceError).
class CollectionItemRepository {
public:
    using Json = collection_repository::Json;
    using DeleteProgress = std::function<void(const CollectionBatchDeleteResult&)>;
    using CoverProgress = std::function<void(int processed, int total)>;

    using ListOptions = CollectionListOptions;
    using CopyTableUpdate = CollectionCopyTableUpdate;
    using CopyBatchOptions = CollectionCopyBatchOptions;
    using RegisterOptions = AccessionRegisterOptions;
    using Filters = CollectionListFilters;

    // `clock` stamps what the repository dates itself (a periodical copy's receipt); the system
    // clock when none is given.
    explicit CollectionItemRepository(CollectionRepositoryBackend backend, std::shared_ptr<const Clock> clock = nullptr);
    ~CollectionItemRepository();

    CollectionItemPageResult list(const std::string& libraryId, int limit, int offset, const std::string& search,
                                  const CollectionListOptions& options = {});
    CollectionItemCopyPageResult listCopies(const std::string& itemId, int offset);

    Json updateCopies(const std::string& itemId, const CollectionCopyTableUpdate& update);

    Json batchCopyAction(const std::string& action, const std::vector<std::string>& copyIds,
                         const CollectionCopyBatchOptions& options = {});

    CollectionItemPageResult listAccessionRegister(bool includeBlank, const std::string& libraryId, int limit,
                                                   int offset, const std::string& search,
                                                   const std::string& shelfLocation, const std::string& sortKey,
                                                   const AccessionRegisterOptions& options = {});

    // Catalogue records.
    Json create(const Json& payload);
    Json updateCatalog(const std::string& itemId, const std::string& materialTypeKey,
                       const std::optional<std::string>& materialTypeName, const Json& dataFields);
    Json fetchExactCatalog(const std::string& libraryCatalogId, const std::string& libraryId);
    // The cover an ISBN lookup finds (the shared catalogue, then the outside services); none when
    // no record has one.
    std::optional<DiscoveredCover> discoverCover(const std::string& isbn) const;

    // Digital files of copies: every newly chosen file of the payload's shared copy values and copy
    // rows stored (uploaded in cloud mode, copied into the data folder locally) and the payload
    // answered with the stored paths. Throws DigitalResourceError with `failureMessage`.
    Json storeDigitalResources(const CollectionMaterialTypePreset& materialType, const std::string& defaultLibraryId,
                               const Json& payload, const std::string& failureMessage);

    // Counts, ids, category options, register analysis, accession preview.
    long long count(const CollectionListFilters& filters);
    CollectionItemPageResult listIds(const CollectionListFilters& filters, int offset, const std::string& sortKey, bool sortAsc);
    Json fetchCategoryOptions(const std::string& libraryId, int limit, const std::string& materialType, int offset,
                              const std::string& search, bool forReport = false);
    Json accessionTimeline(const std::string& copyId);
    Json accessionRegisterDuplicates(const std::string& libraryId);
    Json accessionRegisterGaps(const std::string& libraryId, const std::string& prefix,
                               const std::optional<std::string>& start, const std::optional<std::string>& end);
    std::vector<std::string> previewAccessionNumbers(const std::string& libraryId, const Json& accessionSettings,
                                                     const Json& values);

    // Import jobs.
    Json createImportJob(std::optional<long long> expectedTotal = std::nullopt, const std::string& idempotencyKey = "");
    Json appendImportJobRows(const std::string& jobId, const Json& rows, std::optional<long long> startRow = std::nullopt);
    Json startImportJob(const std::string& jobId);
    Json processImportJob(const std::string& jobId, int limit);
    Json fetchImportJob(const std::string& jobId);
    Json fetchImportJobRows(const std::string& jobId);
    Json cancelImportJob(const std::string& jobId);
    Json uploadImportCoverZip(const std::string& zipPath, const std::string& materialTypeKey);
    // The periodical master-row rule of an appended row (public for its callers' previews).
    static Json normalizePeriodicalImportMasterRow(const Json& row, const std::string& now);

    // Batches.
    CollectionBatchDeleteResult batchDelete(const std::vector<std::string>& ids);
    CollectionBatchDeleteResult batchDeleteWithFallback(const std::vector<std::string>& ids,
                                                        const DeleteProgress& onProgress = {});
    CollectionCoverFetchResult batchFetchCovers(const std::vector<std::string>& ids,
                                                const CoverProgress& onProgress = {});

    // The organization of a call: "local-organization" locally, the configured one in cloud mode
    // (refused when none is configured).
    std::string organizationId() const;

private:
    bool isCloud() const;
    const char* modeName() const;
    SecureApiClient& cloud() const;
    SqliteDatabase& store() const;
    // Local mode: moves the configured organization's catalogue rows to the local organization.
    void normalizeLocalTenantIfNeeded() const;
    // Hands up to five rows with an outside cover to the background cover caching, once each.
    void queueLocalCoverCaching(const Json& rows);
    Json resolveCloudCovers(const Json& rows);
    void queueCommonCatalogContribution(const Json& payload);
    Json uploadCloudCatalogImages(const std::string& itemId, const std::string& materialTypeKey,
                                  const Json& dataFields);
    // The server's record of one uploaded image value; null when the value carries no bytes.
    Json uploadCatalogImage(const std::string& itemId, const std::string& materialTypeKey, const Json& image);

    // Cloud calls answering the JSON object (an empty map without body); failures throw
    // CloudServiceError with the server's message or `fallback`.
    Json cloudGet(const std::string& path, const char* fallback) const;
    Json cloudPost(const std::string& path, const Json& body, const char* fallback,
                   std::optional<int> timeoutSeconds = std::nullopt) const;

    CollectionRepositoryBackend _backend;
    std::shared_ptr<const Clock> _clock;
    std::unique_ptr<CloudCollectionCoverCache> _coverCache;
    std::mutex _queuedMutex;
    std::set<std::string> _queuedCoverIds;
};

}  // namespace shelvora
