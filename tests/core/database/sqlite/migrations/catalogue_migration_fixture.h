#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/sqlite_schema.h"

// Shared by the catalogue, backfill and shelf inventory migration tests: run registered
// migrations on an in-memory database and build the catalogue tables as an older build of the
// catalogue store left them.
namespace shelvora::testing::catalogue_fixture {

inline std::shared_ptr<const Migration> registeredMigration(const std::string& id) {
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() == id) return migration;
    }
    throw std::logic_error("No registered migration " + id);
}

// One registered migration, the way the manager runs it: in a transaction of its own.
inline void runMigration(sqlite::Connection& db, const std::string& id) {
    sqlite::Transaction transaction(db);
    registeredMigration(id)->up(db);
    transaction.commit();
}

// A new database with the baseline and every registered migration up to and including lastId.
inline sqlite::Connection migratedThrough(const std::string& lastId) {
    auto db = sqlite::Connection::openInMemory();
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() > lastId) break;
        sqlite::Transaction transaction(db);
        migration->up(db);
        transaction.commit();
    }
    return db;
}

// The baseline plus the catalogue tables of an older catalogue store: no derived category or
// department columns, no periodical issue cache.
inline sqlite::Connection olderCatalogueDatabase() {
    auto db = sqlite::Connection::openInMemory();
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    db.execute(R"sql(
        CREATE TABLE tenant_catalogs (
            id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, catalog_id TEXT,
            material_type_key TEXT DEFAULT 'book', local_metadata_json TEXT, detached_at TEXT,
            created_at TEXT, updated_at TEXT);
        CREATE TABLE library_catalogs (
            id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, library_id TEXT NOT NULL,
            tenant_catalog_id TEXT, catalog_id TEXT, material_type_key TEXT DEFAULT 'book',
            local_metadata_json TEXT, acquisition_defaults_json TEXT,
            created_at TEXT, updated_at TEXT, deleted_at TEXT);
        CREATE TABLE copies (
            id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, library_id TEXT NOT NULL,
            library_catalog_id TEXT NOT NULL, accession_number TEXT, shelf_location TEXT,
            status TEXT DEFAULT 'Available', copy_metadata_json TEXT, created_by TEXT,
            created_at TEXT, updated_at TEXT, deleted_at TEXT);
        CREATE TABLE library_catalog_copy_summary (
            library_catalog_id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT,
            total_copies INTEGER DEFAULT 0);
    )sql");
    return db;
}

// The text of a single value (NULL as "<null>"), for compact expectations.
inline std::string textOf(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params = {}) {
    const auto value = db.queryValue(sql, params);
    if (!value || value->isNull()) return "<null>";
    const auto json = value->toJson();
    return json.is_string() ? json.get<std::string>() : json.dump();
}

inline bool exists(sqlite::Connection& db, const std::string& type, const std::string& name) {
    return db.queryValue("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?", {type, name}).has_value();
}

// Every table, index and trigger with its SQL, to show that a second run changes nothing.
inline std::map<std::string, std::string> schemaSnapshot(sqlite::Connection& db) {
    std::map<std::string, std::string> snapshot;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master")) {
        snapshot[row["type"].get<std::string>() + ":" + row["name"].get<std::string>()] =
            row["sql"].is_null() ? "" : row["sql"].get<std::string>();
    }
    return snapshot;
}

}  // namespace shelvora::testing::catalogue_fixture
