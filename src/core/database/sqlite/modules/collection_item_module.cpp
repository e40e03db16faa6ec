#include "core/database/sqlite/modules/collection_item_module.h"

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/accession_register_analysis.h"
#include "core/database/sqlite/modules/collection_items/acquisition_handoff.h"
#include "core/database/sqlite/modules/collection_items/category_options.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/local_cover_storage.h"
#include "core/database/sqlite/modules/collection_items/periodical_register.h"
#include "core/database/sqlite/modules/collection_items/copy_page_query.h"
#include "core/database/sqlite/modules/collection_items/catalog_backfills.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/catalog_repairs.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/copy_table_save.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/collection_items/search_text_idle_merges.h"
#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"
#include "core/config/paths.h"
#include "core/domain/collection/collection_import_payload_validation.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

CollectionItemModule::CollectionItemModule(SqliteDatabase& database)
    : _database(database),
      _schema(std::make_unique<CollectionSchema>(database)),
      _repairs(std::make_unique<CatalogRepairs>(database)),
      _tenantNormalization(std::make_unique<TenantNormalization>(database)),
      _covers(std::make_unique<collection::LocalCoverStorage>(database, *_schema, PathHelper::getLocalDataDirectory)),
      _itemList(std::make_unique<collection::CollectionListQuery>(database, *_schema, nullptr, coverResolver())),
      _copyPages(std::make_unique<collection::CopyPageQuery>(database, *_schema)),
      _categoryOptions(std::make_unique<collection::CategoryOptions>(database, *_schema)),
      _accessionRegister(std::make_unique<collection::AccessionRegister>(database, *_schema)),
      _accessionAnalysis(std::make_unique<collection::AccessionRegisterAnalysis>(database, *_schema, *_accessionRegister)),
      _periodicalRegister(std::make_unique<collection::PeriodicalRegister>(database, *_schema)),
      _creation(std::make_unique<collection::ItemCreation>(database, *_schema, writeHooks(), coverResolver())),
      _copyTable(std::make_unique<collection::CopyTableSave>(database, writeHooks())),
      _recordUpdate(std::make_unique<collection::CatalogRecordUpdate>(database, writeHooks())),
      _copyBatches(std::make_unique<collection::CopyBatchActions>(database, *_schema)),
      _itemDeletion(std::make_unique<collection::ItemBatchDeletion>(database, *_schema)),
      _acquisitionHandoff(std::make_unique<collection::AcquisitionHandoff>(database, *_schema, *_creation)),
      _circulation(std::make_unique<collection::CirculationStore>(database, *_schema)),
      _importJobs(std::make_unique<collection::CollectionImportJobs>(database, *_schema, *_creation)),
      _searchTextMerges(std::make_unique<collection::SearchTextIdleMerges>(database)) {
    CollectionSchema::Hooks hooks;
    hooks.moveLibraryCatalogAcquisitionDefaults = collection::moveLibraryCatalogAcquisitionDefaults;
    hooks.runBackfillsIfNeeded = collection::runCollectionAdrBackfillsIfNeeded;
    hooks.repairOrphanedCatalogRows = [this](sqlite::Connection& executor) {
        _repairs->repairOrphanedLocalCollectionCatalogRows(executor);
    };
    hooks.repairStaleCopyRows = [this](sqlite::Connection& executor) {
        _repairs->repairStaleLocalCollectionCopyRows(executor);
    };
    _schema->setHooks(std::move(hooks));
    _creation->setImportPayloadValidator(validateCollectionImportPayload);
}

CollectionItemModule::~CollectionItemModule() = default;

collection::LocalCoverPathResolver CollectionItemModule::coverResolver() {
    return [covers = _covers.get()](const std::optional<std::string>& value) {
        return covers->localCoverPathFromValue(value);
    };
}

collection::CollectionItemReadHooks CollectionItemModule::writeHooks() {
    auto hooks = _itemList->readHooks();
    hooks.normalizeCoverWithoutDownload = [covers = _covers.get()](sqlite::Connection&, const collection::Json& dataFields,
                                                                   const std::string& catalogId,
                                                                   const std::string& materialTypeKey) {
        return covers->normalizeLocalCatalogCover(dataFields, catalogId, materialTypeKey, false);
    };
    return hooks;
}

void CollectionItemModule::ensureCollectionSchemaForLegacyMigration() { _schema->ensureTables(); }

}  // namespace shelvora
