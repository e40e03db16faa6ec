#include "core/database/sqlite/modules/collection_items/unlisted_holding_candidates.h"

#include <array>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

constexpr std::array<const char*, 3> kUnlistedHoldingSources = {"catalogs", "library_catalogs", "copies"};

// A holding id names a listable holding: its row is there and so is its record (deleted or not).
std::string holdingListable(const std::string& id) {
    return "EXISTS (SELECT 1 FROM library_catalogs hlb_lc INNER JOIN catalogs hlb_c ON hlb_c.id = hlb_lc.catalog_id "
           "WHERE hlb_lc.id = " +
           id + ")";
}

struct UnlistedHoldingTrigger {
    std::string_view name;
    std::string event;
    std::string body;
};

std::array<UnlistedHoldingTrigger, 6> unlistedHoldingTriggers() {
    const std::string note = "INSERT OR IGNORE INTO holding_listing_breaks (library_catalog_id) ";
    return {{
        {"holding_listing_breaks_holding_delete", "AFTER DELETE ON library_catalogs",
         "BEGIN " + note + "VALUES (OLD.id); END"},
        {"holding_listing_breaks_holding_insert", "AFTER INSERT ON library_catalogs WHEN NOT " +
                                                      holdingListable("NEW.id"),
         "BEGIN " + note + "VALUES (NEW.id); END"},
        {"holding_listing_breaks_holding_update",
         "AFTER UPDATE OF id, catalog_id ON library_catalogs WHEN OLD.id IS NOT NEW.id OR NOT " +
             holdingListable("NEW.id"),
         "BEGIN " + note + "VALUES (OLD.id); " + note + "VALUES (NEW.id); END"},
        {"holding_listing_breaks_record_change", "AFTER DELETE ON catalogs",
         "BEGIN " + note + "SELECT id FROM library_catalogs WHERE catalog_id = OLD.id; END"},
        {"holding_listing_breaks_record_key", "AFTER UPDATE OF id ON catalogs WHEN OLD.id IS NOT NEW.id",
         "BEGIN " + note + "SELECT id FROM library_catalogs WHERE catalog_id = OLD.id; END"},
        {"holding_listing_breaks_copy_holding",
         "AFTER UPDATE OF library_catalog_id ON copies WHEN NEW.library_catalog_id IS NOT NULL AND NOT " +
             holdingListable("NEW.library_catalog_id"),
         "BEGIN " + note + "VALUES (NEW.library_catalog_id); END"},
    }};
}

// The deleted holdings, and only they.
constexpr const char* kDeletedHoldingsIndex = "idx_library_catalogs_deleted";

// A new copy under a holding that cannot be listed; kept apart so that its check stays one probe.
constexpr const char* kUnlistedCopyInsertTrigger = "holding_listing_breaks_copy_insert";

bool unlistedHoldingSourcesExist(sqlite::Connection& db) {
    for (const auto* table : kUnlistedHoldingSources) {
        if (!db.tableExists(table)) return false;
    }
    return true;
}

// Every holding of a copy that is deleted or lacks its row or record: the full read.
constexpr const char* kEveryUnlistedHolding =
    "SELECT held.id FROM (SELECT DISTINCT library_catalog_id AS id FROM copies WHERE deleted_at IS NULL) held WHERE "
    "NOT EXISTS (SELECT 1 FROM library_catalogs lc INNER JOIN catalogs c ON c.id = lc.catalog_id WHERE lc.id = "
    "held.id AND lc.deleted_at IS NULL)";

}  // namespace

void dropUnlistedHoldingTriggersWithoutSources(sqlite::Connection& db) {
    if (unlistedHoldingSourcesExist(db)) return;
    for (const auto& trigger : unlistedHoldingTriggers()) {
        db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
    }
    db.execute(std::string("DROP TRIGGER IF EXISTS ") + kUnlistedCopyInsertTrigger);
}

void ensureUnlistedHoldingCandidates(sqlite::Connection& db) {
    if (!unlistedHoldingSourcesExist(db)) return;
    db.execute(std::string("CREATE INDEX IF NOT EXISTS ") + kDeletedHoldingsIndex +
               " ON library_catalogs(id) WHERE deleted_at IS NOT NULL");
    if (!db.tableExists("holding_listing_breaks")) {
        db.execute("CREATE TABLE holding_listing_breaks (library_catalog_id TEXT PRIMARY KEY) WITHOUT ROWID");
        // Every copy's holding that lacks its row or record, deleted copies too (they may come back).
        db.execute(
            "INSERT OR IGNORE INTO holding_listing_breaks (library_catalog_id) SELECT DISTINCT library_catalog_id "
            "FROM copies cp WHERE library_catalog_id IS NOT NULL AND NOT " +
            holdingListable("cp.library_catalog_id"));
    }
    for (const auto& trigger : unlistedHoldingTriggers()) {
        db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(trigger.name) + " " + trigger.event + " " +
                   trigger.body);
    }
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS ") + kUnlistedCopyInsertTrigger +
               " AFTER INSERT ON copies WHEN NEW.library_catalog_id IS NOT NULL AND NOT " +
               holdingListable("NEW.library_catalog_id") +
               " BEGIN INSERT OR IGNORE INTO holding_listing_breaks (library_catalog_id) VALUES "
               "(NEW.library_catalog_id); END");
}

std::vector<std::string> unlistedHoldingsWithLiveCopies(sqlite::Connection& db) {
    std::vector<std::string> unlisted;
    // The schema's names are remembered until the schema changes: a search of the stored schema by
    // name reads all of it (60 pages at 250k holdings), once per read after any write.
    const bool candidatesKept = db.tableExists("holding_listing_breaks") &&
                                db.schemaObjectExists("trigger", kUnlistedCopyInsertTrigger);
    // The deleted holdings are read from their own index by name: without statistics the engine
    // would rather walk a covering index of every holding, which holds the deletion time too.
    const bool deletedIndexKept = candidatesKept && db.schemaObjectExists("index", kDeletedHoldingsIndex);
    sqlite::Statement held(
        db, candidatesKept
                ? std::string("SELECT lc.id FROM library_catalogs lc ") +
                      (deletedIndexKept ? "INDEXED BY " + std::string(kDeletedHoldingsIndex) + " " : std::string()) +
                      "WHERE lc.deleted_at IS NOT NULL AND EXISTS (SELECT 1 FROM copies cp WHERE "
                      "cp.library_catalog_id = lc.id AND cp.deleted_at IS NULL) UNION SELECT "
                      "b.library_catalog_id FROM holding_listing_breaks b WHERE EXISTS (SELECT 1 FROM copies "
                      "cp WHERE cp.library_catalog_id = b.library_catalog_id AND cp.deleted_at IS NULL) AND "
                      "NOT EXISTS (SELECT 1 FROM library_catalogs lc INNER JOIN catalogs c ON c.id = "
                      "lc.catalog_id WHERE lc.id = b.library_catalog_id AND lc.deleted_at IS NULL)"
                : std::string(kEveryUnlistedHolding));
    while (held.step()) unlisted.push_back(held.columnText(0));
    return unlisted;
}

}  // namespace shelvora::collection
