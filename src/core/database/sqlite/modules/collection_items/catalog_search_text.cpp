#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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

// Whether a bulk write has put the per-row rewrite off (CatalogSearchTextDeferral).
constexpr const char* kCatalogSearchDeferred = "EXISTS (SELECT 1 FROM catalog_search_deferral)";

// Trigger body statements that rewrite the text of the records `ids` names, or, while a bulk
// write defers the rewrite, only note those records for one rewrite at its end.
std::string rewriteCatalogSearchText(const std::string& ids) {
    const std::string deferred(kCatalogSearchDeferred);
    std::string body = " BEGIN";
    std::size_t start = 0;
    while (start <= ids.size()) {
        const std::size_t comma = ids.find(',', start);
        const std::string id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t first = id.find_first_not_of(' ');
        const std::string name = first == std::string::npos ? std::string() : id.substr(first);
        if (!name.empty()) {
            body += " INSERT OR IGNORE INTO catalog_search_pending (catalog_id) SELECT " + name + " WHERE " + deferred +
                    " AND " + name + " IS NOT NULL;";
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return body + " DELETE FROM catalog_search_text WHERE NOT " + deferred + " AND catalog_id IN (" + ids +
           "); INSERT INTO catalog_search_text (catalog_id, body) " + kCatalogSearchBodySelect + " WHERE NOT " +
           deferred + " AND cst_record.id IN (" + ids + "); END";
}

// What follows the event in the trigger's statement.
std::string triggerBody(const CatalogSearchTrigger& trigger) {
    return trigger.ids.empty() ? std::string(" BEGIN DELETE FROM catalog_search_text WHERE catalog_id = OLD.id; END")
                               : rewriteCatalogSearchText(std::string(trigger.ids));
}

// Triggers made before bulk writes could defer them rewrite per row whatever a deferral says.
bool catalogSearchTriggersDefer(sqlite::Connection& db) {
    for (const auto& trigger : kCatalogSearchTriggers) {
        if (trigger.ids.empty()) continue;
        const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {trigger.name});
        const auto* text = sql ? std::get_if<std::string>(&sql->storage()) : nullptr;
        if (text == nullptr || text->find("catalog_search_pending") == std::string::npos) return false;
    }
    return db.tableExists("catalog_search_deferral") && db.tableExists("catalog_search_pending");
}

// The new terms a whole rewrite gathers in memory before it writes them: the records of a library
// of about 100k titles fit, so the rewrite writes one segment and the final merge has nothing to
// merge. The engine allocates about twice what it counts here; a larger library writes a segment
// at each 32 MiB, so the memory stays flat.
constexpr long long kWholeRewriteHashSize = 32LL * 1024 * 1024;

// Rewrites the text of every record a deferred bulk write noted, then ends the deferral.
void rewritePendingCatalogSearchText(sqlite::Connection& db) {
    const auto pending = db.queryValue("SELECT COUNT(*) FROM catalog_search_pending")->toJson().get<long long>();
    db.execute("DELETE FROM catalog_search_text WHERE catalog_id IN (SELECT catalog_id FROM catalog_search_pending)");
    // A rewrite of at least half the records (a whole library's import) is written as one pass:
    // with the usual settings the index would write and merge small segments all the way.
    const bool wholeRewrite = sqlite::rebuildIsWholeFill(db, "catalog_search_text", pending);
    std::optional<sqlite::TextIndexBulkFill> bulkFill;
    if (wholeRewrite) bulkFill.emplace(db, "catalog_search_fts", kWholeRewriteHashSize);
    db.execute(std::string("INSERT INTO catalog_search_text (catalog_id, body) ") + kCatalogSearchBodySelect + " WHERE " +
               sqlite::rebuildKeyCondition("cst_record.id", "SELECT catalog_id FROM catalog_search_pending", wholeRewrite));
    db.execute("DELETE FROM catalog_search_pending");
    db.execute("DELETE FROM catalog_search_deferral");
    if (!wholeRewrite) return;
    sqlite::mergeTextIndexSegments(db, "catalog_search_fts");
    bulkFill->restore();
}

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
    const bool ready = catalogSearchTextExists(db);
    if (ready && catalogSearchTriggersDefer(db)) {
        // A deferral left behind outside any transaction (a bulk write that committed without
        // its end) would keep every later edit from the index: its records are rewritten now.
        if (!db.inTransaction() && db.queryValue("SELECT 1 FROM catalog_search_deferral LIMIT 1")) {
            rewritePendingCatalogSearchText(db);
        }
        return;
    }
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
    // A row in catalog_search_deferral puts the per-row rewrite off; the records it touches wait
    // in catalog_search_pending. Both are empty outside a bulk write's transaction.
    db.execute("CREATE TABLE IF NOT EXISTS catalog_search_deferral (id INTEGER PRIMARY KEY CHECK (id = 1))");
    db.execute("CREATE TABLE IF NOT EXISTS catalog_search_pending (catalog_id TEXT PRIMARY KEY) WITHOUT ROWID");
    if (!ready) {
        // Filled whole whenever a trigger was missing: a write made meanwhile may have left a stale row.
        db.execute("DELETE FROM catalog_search_text");
        db.execute(std::string("INSERT INTO catalog_search_text (catalog_id, body) ") + kCatalogSearchBodySelect);
        sqlite::mergeTextIndexSegments(db, "catalog_search_fts");
    }
    // Triggers of the earlier form are replaced in the same step, so no write goes unseen.
    for (const auto& trigger : kCatalogSearchTriggers) {
        if (!trigger.ids.empty()) db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
    }
    for (const auto& trigger : kCatalogSearchTriggers) {
        db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(trigger.name) + " " + std::string(trigger.event) +
                   triggerBody(trigger));
    }
}

std::string catalogSearchTriggerSql(std::string_view name) {
    for (const auto& trigger : kCatalogSearchTriggers) {
        if (trigger.name == name) {
            return "CREATE TRIGGER " + std::string(trigger.name) + " " + std::string(trigger.event) + triggerBody(trigger);
        }
    }
    return {};
}

CatalogSearchTextDeferral::CatalogSearchTextDeferral(sqlite::Connection& db)
    : SearchTextDeferral(db, "catalog_search_deferral", &rewritePendingCatalogSearchText) {}

}  // namespace shelvora::collection
