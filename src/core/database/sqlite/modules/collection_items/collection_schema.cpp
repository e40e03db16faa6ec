#include "core/database/sqlite/modules/collection_items/collection_schema.h"

// Placeholder until the schema step lands.
namespace shelvora {
CollectionSchema::CollectionSchema(SqliteDatabase&) {}
CollectionSchema::~CollectionSchema() = default;
void CollectionSchema::setHooks(Hooks) {}
void CollectionSchema::setScheduler(Scheduler) {}
void CollectionSchema::ensureTables(sqlite::Connection&) {}
void CollectionSchema::ensureTablesForRead() {}
bool CollectionSchema::readTablesExist(sqlite::Connection&) { return false; }
bool CollectionSchema::needsSearchIndex(const std::optional<std::string>&, const std::optional<std::string>&) { return false; }
}  // namespace shelvora
