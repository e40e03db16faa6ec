#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"

#include <array>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_text_index.h"

namespace shelvora::collection {

namespace {

// The record's own searchable text, one value a line: every record value a virtual row's search
// compares appears verbatim (contributors of every role, a superset of the authors it reads).
constexpr const char* kCatalogSearchBodySelect =
    "SELECT cst_record.id, concat_ws(char(10), cst_record.primary_title, cst_record.subtitle, "
    "cst_record.publisher_name, cst_record.isbn_10, cst_record.isbn_13, (SELECT group_concat(cst_author.name, "
    "char(10)) FROM catalog_contributors cst_author WHERE cst_author.catalog_id = cst_record.id)) FROM catalogs "
    "cst_record";

struct CatalogSearchTrigger {
    std::string_view name;
    std::string_view event;
    // The ids of the records whose text is rewritten; empty for a deletion.
    std::string_view ids;
};

constexpr std::array<CatalogSearchTrigger, 6> kCatalogSearchTriggers = {{
    {"catalog_search_text_record_insert", "AFTER INSERT ON catalogs", "NEW.id"},
    {"catalog_search_text_record_update",
     "AFTER UPDATE OF id, primary_title, subtitle, publisher_name, isbn_10, isbn_13 ON catalogs",
     "OLD.id, NEW.id"},
    {"catalog_search_text_record_delete", "AFTER DELETE ON catalogs", ""},
    {"catalog_search_text_author_insert", "AFTER INSERT ON catalog_contributors",
     "NEW.catalog_id"},
    {"catalog_search_text_author_delete", "AFTER DELETE ON catalog_contributors",
     "OLD.catalog_id"},
    {"catalog_search_text_author_update", "AFTER UPDATE OF name, catalog_id ON catalog_contributors",
     "OLD.catalog_id, NEW.catalog_id"},
}};

bool catalogSearchSourcesExist(sqlite::Connection& db) {
    return db.tableExists("catalogs") && db.tableExists("catalog_contributors");
}

bool catalogSearchTriggersExist(sqlite::Connection& db) {
    for (const auto& trigger : kCatalogSearchTriggers) {
        if (!db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?", {trigger.name})) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool catalogSearchTextExists(sqlite::Connection& db) {
    return db.tableExists("catalog_search_text") && db.tableExists("catalog_search_fts") &&
           catalogSearchTriggersExist(db);
}

void dropCatalogSearchTriggersWithoutSources(sqlite::Connection& db) {
    // SQLite refuses to rename any table while a trigger names a table that is gone.
    if (catalogSearchSourcesExist(db)) return;
    for (const auto& trigger : kCatalogSearchTriggers) db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
}

void ensureCatalogSearchText(sqlite::Connection& db) {
    if (!catalogSearchSourcesExist(db)) return;
    if (catalogSearchTextExists(db)) return;
    // The integer key stays put through VACUUM, so the index's rowids keep naming their rows.
    db.execute(
        "CREATE TABLE IF NOT EXISTS catalog_search_text (id INTEGER PRIMARY KEY, catalog_id TEXT NOT NULL UNIQUE, "
        "body TEXT)");
    db.execute(
        "CREATE VIRTUAL TABLE IF NOT EXISTS catalog_search_fts USING fts5(body, content='catalog_search_text', "
        "content_rowid='id', tokenize='trigram case_sensitive 0')");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS catalog_search_fts_insert AFTER INSERT ON catalog_search_text BEGIN INSERT INTO "
        "catalog_search_fts (rowid, body) VALUES (NEW.id, NEW.body); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS catalog_search_fts_delete AFTER DELETE ON catalog_search_text BEGIN INSERT INTO "
        "catalog_search_fts (catalog_search_fts, rowid, body) VALUES ('delete', OLD.id, OLD.body); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS catalog_search_fts_update AFTER UPDATE ON catalog_search_text BEGIN INSERT INTO "
        "catalog_search_fts (catalog_search_fts, rowid, body) VALUES ('delete', OLD.id, OLD.body); INSERT INTO "
        "catalog_search_fts (rowid, body) VALUES (NEW.id, NEW.body); END");
    // Filled whole whenever a trigger was missing: a write made meanwhile may have left a stale row.
    db.execute("DELETE FROM catalog_search_text");
    db.execute(std::string("INSERT INTO catalog_search_text (catalog_id, body) ") + kCatalogSearchBodySelect);
    sqlite::mergeTextIndexSegments(db, "catalog_search_fts");
    for (const auto& trigger : kCatalogSearchTriggers) {
        std::string body;
        if (trigger.ids.empty()) {
            body = " BEGIN DELETE FROM catalog_search_text WHERE catalog_id = OLD.id; END";
        } else {
            const std::string ids(trigger.ids);
            body = " BEGIN DELETE FROM catalog_search_text WHERE catalog_id IN (" + ids +
                   "); INSERT INTO catalog_search_text (catalog_id, body) " + kCatalogSearchBodySelect +
                   " WHERE cst_record.id IN (" + ids + "); END";
        }
        db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(trigger.name) + " " + std::string(trigger.event) +
                   body);
    }
}

}  // namespace shelvora::collection
