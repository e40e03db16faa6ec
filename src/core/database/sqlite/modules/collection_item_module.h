#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The catalogue store (collection_item_module) is split by responsibility under
// modules/collection_items/: the schema step (collection_schema, one full run per store, shared by
// concurrent callers), then internal steps as free functions on the caller's connection (record
// layers, copy rows/events/identifiers, numbering, derived copy summary and search index) and the
// public writes as small classes that open their own transaction, check the actor's permission key
// and library access, and mark the store dirty (creation, copy-table save, record update, batch
// actions, item deletion, acquisition hand-off). Every catalogue write refreshes the derived rows
// of the holdings it touched before its transaction ends (one read of the holding's copies,
// holding_copy_scan, serves both rows). Whether an identifier is taken is answered one value at a
// time by index probes (copy_identifier_probe: the history's normalised value and expression
// indexes on the copies' comparison keys), never by reading a library's copies; numbering probes
// each candidate. History columns name the session's staff member (SessionActorScope, opened by
// each public write); only the schema step, with its repairs and backfills, falls back to the
// first user. Tests derive from CollectionStoreTest, whose expectNoPartialRows fails each
// statement in turn.

#include <memory>

#include "core/database/sqlite/modules/collection_items/record_matching.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"

namespace shelvora {

class SqliteDatabase;
class CatalogRepairs;
class TenantNormalization;

namespace collection {
class AccessionRegister;
class AccessionRegisterAnalysis;
class AcquisitionHandoff;
class CirculationStore;
class CategoryOptions;
class CollectionImportJobs;
class CollectionListQuery;
class LocalCoverStorage;
class PeriodicalRegister;
class CopyPageQuery;
class CatalogRecordUpdate;
class CopyBatchActions;
class CopyTableSave;
class ItemBatchDeletion;
class ItemCreation;
class SearchTextIdleMerges;
}  // namespace collection

// The catalogue store: catalogue records in their three layers, copies with their identifiers,
// events, relations and batches, accession and barcode numbering, the derived copy summary and
// search index, and the catalogue's circulation and import-job tables. Its parts live in
// modules/collection_items (the internal steps there are free functions on the caller's
// connection); this module owns the schema step they share, wires the repairs and backfills into
// it, and hands out the parts that keep state or open their own transactions.
class CollectionItemModule {
public:
    explicit CollectionItemModule(SqliteDatabase& database);
    ~CollectionItemModule();
    CollectionItemModule(const CollectionItemModule&) = delete;
    CollectionItemModule& operator=(const CollectionItemModule&) = delete;

    SqliteDatabase& database() { return _database; }
    CollectionSchema& schema() { return *_schema; }

    // The catalogue's reads: the collections list, an item's copy pages, category options and the
    // accession register with its analysis.
    collection::CollectionListQuery& itemList() { return *_itemList; }
    collection::CopyPageQuery& copyPages() { return *_copyPages; }
    collection::CategoryOptions& categoryOptions() { return *_categoryOptions; }
    collection::AccessionRegister& accessionRegister() { return *_accessionRegister; }
    collection::AccessionRegisterAnalysis& accessionAnalysis() { return *_accessionAnalysis; }
    // Received periodical copies, one row per issue.
    collection::PeriodicalRegister& periodicalRegister() { return *_periodicalRegister; }
    // Local cover files: resolution, normalisation and the background caching of found covers.
    collection::LocalCoverStorage& covers() { return *_covers; }
    // Import jobs: rows sent in chunks, then processed through item creation.
    collection::CollectionImportJobs& importJobs() { return *_importJobs; }

    collection::ItemCreation& creation() { return *_creation; }
    collection::CopyTableSave& copyTable() { return *_copyTable; }
    collection::CatalogRecordUpdate& recordUpdate() { return *_recordUpdate; }
    collection::CopyBatchActions& copyBatches() { return *_copyBatches; }
    collection::ItemBatchDeletion& itemDeletion() { return *_itemDeletion; }
    collection::AcquisitionHandoff& acquisitionHandoff() { return *_acquisitionHandoff; }
    // Issue, renewal, return, reservations, borrowing rules and the policy preview.
    collection::CirculationStore& circulation() { return *_circulation; }
    CatalogRepairs& repairs() { return *_repairs; }
    // The search indexes' merges, apart from the writes that add to them.
    collection::SearchTextIdleMerges& searchTextMerges() { return *_searchTextMerges; }
    TenantNormalization& tenantNormalization() { return *_tenantNormalization; }

    // Public entry of the full schema step on the open database (legacy migration and the
    // navigation counts use it).
    void ensureCollectionSchemaForLegacyMigration();

private:
    SqliteDatabase& _database;
    std::unique_ptr<CollectionSchema> _schema;
    std::unique_ptr<CatalogRepairs> _repairs;
    std::unique_ptr<TenantNormalization> _tenantNormalization;
    // Before the reads and writes: they resolve and normalise covers through it.
    std::unique_ptr<collection::LocalCoverStorage> _covers;
    // Before the writes: they answer full item rows through its read hooks.
    std::unique_ptr<collection::CollectionListQuery> _itemList;
    std::unique_ptr<collection::CopyPageQuery> _copyPages;
    std::unique_ptr<collection::CategoryOptions> _categoryOptions;
    std::unique_ptr<collection::AccessionRegister> _accessionRegister;
    std::unique_ptr<collection::AccessionRegisterAnalysis> _accessionAnalysis;
    std::unique_ptr<collection::PeriodicalRegister> _periodicalRegister;
    std::unique_ptr<collection::ItemCreation> _creation;
    std::unique_ptr<collection::CopyTableSave> _copyTable;
    std::unique_ptr<collection::CatalogRecordUpdate> _recordUpdate;
    std::unique_ptr<collection::CopyBatchActions> _copyBatches;
    std::unique_ptr<collection::ItemBatchDeletion> _itemDeletion;
    std::unique_ptr<collection::AcquisitionHandoff> _acquisitionHandoff;
    std::unique_ptr<collection::CirculationStore> _circulation;
    std::unique_ptr<collection::CollectionImportJobs> _importJobs;
    std::unique_ptr<collection::SearchTextIdleMerges> _searchTextMerges;

    // The item-row hooks of the list query with the cover normalisation (never downloading).
    collection::CollectionItemReadHooks writeHooks();
    // Stored cover values to existing files inside the data folder.
    collection::LocalCoverPathResolver coverResolver();
};

}  // namespace shelvora
