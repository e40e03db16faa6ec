#include "core/database/sqlite/modules/collection_item_module.h"

#include "core/database/sqlite/modules/collection_items/acquisition_handoff.h"
#include "core/database/sqlite/modules/collection_items/catalog_backfills.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/catalog_repairs.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/copy_table_save.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

CollectionItemModule::CollectionItemModule(SqliteDatabase& database)
    : _database(database),
      _schema(std::make_unique<CollectionSchema>(database)),
      _repairs(std::make_unique<CatalogRepairs>(database)),
      _tenantNormalization(std::make_unique<TenantNormalization>(database)),
      _creation(std::make_unique<collection::ItemCreation>(database, *_schema)),
      _copyTable(std::make_unique<collection::CopyTableSave>(database)),
      _recordUpdate(std::make_unique<collection::CatalogRecordUpdate>(database)),
      _copyBatches(std::make_unique<collection::CopyBatchActions>(database, *_schema)),
      _itemDeletion(std::make_unique<collection::ItemBatchDeletion>(database, *_schema)),
      _acquisitionHandoff(std::make_unique<collection::AcquisitionHandoff>(database, *_schema, *_creation)) {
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
}

CollectionItemModule::~CollectionItemModule() = default;

void CollectionItemModule::ensureCollectionSchemaForLegacyMigration() { _schema->ensureTables(); }

}  // namespace shelvora
