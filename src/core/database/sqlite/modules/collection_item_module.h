#pragma once

#include <memory>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"

namespace shelvora {

class SqliteDatabase;

// The catalogue store: catalogue records in their three layers, copies with their identifiers,
// events, relations and batches, accession and barcode numbering, the derived copy summary and
// search index, and the catalogue's circulation and import-job tables. Its parts live in
// modules/collection_items; this module owns the schema step they share and hands them out.
class CollectionItemModule {
public:
    explicit CollectionItemModule(SqliteDatabase& database);
    ~CollectionItemModule();

    SqliteDatabase& database() { return _database; }
    CollectionSchema& schema() { return *_schema; }

    // Public entry of the full schema step on the open database (legacy migration and the
    // navigation counts use it).
    void ensureCollectionSchemaForLegacyMigration();

private:
    SqliteDatabase& _database;
    std::unique_ptr<CollectionSchema> _schema;
};

}  // namespace shelvora
