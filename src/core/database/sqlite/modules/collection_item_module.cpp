#include "core/database/sqlite/modules/collection_item_module.h"

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

CollectionItemModule::CollectionItemModule(SqliteDatabase& database)
    : _database(database), _schema(std::make_unique<CollectionSchema>(database)) {}

CollectionItemModule::~CollectionItemModule() = default;

void CollectionItemModule::ensureCollectionSchemaForLegacyMigration() {
    _database.withConnection([this](sqlite::Connection& db) { _schema->ensureTables(db); });
}

}  // namespace shelvora
