#include "core/database/sqlite/modules/collection_items/holding_search_text.h"

#include <array>
#include <variant>
#include <string_view>

#include "core/database/sqlite/changed_page_pacing.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/rowid_ranges.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_text_index.h"

namespace shelvora::collection {

namespace {

// A value of the text, left out when the holding's search index row already holds it verbatim
// (most values are part of that row): a substring of it is then a substring of that row.
std::string unlessIndexed(const std::string& value) {
    return "CASE WHEN instr(hst_index.search_text, " + value + ") > 0 THEN NULL ELSE " + value + " END";
}

// The searchable text of each holding lc (with its record c), one value a line. Every value the
// list search compares appears verbatim, so a substring of any one of them is a substring here.
std::string holdingSearchBodySelect() {
    return "SELECT lc.id, concat_ws(char(10), " + unlessIndexed(ScopedCatalogSql::title()) + ", " +
           unlessIndexed(ScopedCatalogSql::subtitle()) + ", " + unlessIndexed(ScopedCatalogSql::publisher()) + ", " +
           unlessIndexed(ScopedCatalogSql::isbn10()) + ", " + unlessIndexed(ScopedCatalogSql::isbn13()) + ", " +
           unlessIndexed("CASE WHEN json_valid(lc.local_metadata_json) THEN json_extract(lc.local_metadata_json, "
                         "'$.dataFields.basic.author') END") +
           ", (SELECT group_concat(" + unlessIndexed("hst_author.name") +
           ", char(10)) FROM catalog_contributors hst_author WHERE hst_author.catalog_id = lc.catalog_id), "
           "(SELECT group_concat(" + unlessIndexed("hst_ident.value") +
           ", char(10)) FROM copy_identifiers hst_ident WHERE hst_ident.library_catalog_id = lc.id), " +
           unlessIndexed("hst_index.copy_identifier_text") +
           ", hst_index.search_text) FROM library_catalogs lc LEFT JOIN catalogs c ON c.id = lc.catalog_id "
           "LEFT JOIN copy_search_index hst_index ON hst_index.library_catalog_id = lc.id";
}

// The same text for a rebuild of many holdings, each value worked out once: the select above
// names each value twice (the test and the value kept), and a scoped value is several JSON reads
// of the holding's overrides. Here an inner select gives every value once and the outer one
// leaves out those the index row holds. OFFSET keeps the engine from folding the inner select
// into the outer one, which would copy each value's expression back into both places. The
// triggers keep the form above: stores in the field hold their text.
std::string holdingSearchRebuildSelect(const std::string& condition) {
    const auto unlessHeld = [](const char* value) {
        return std::string("CASE WHEN instr(hst.indexed, hst.") + value + ") > 0 THEN NULL ELSE hst." + value + " END";
    };
    return "SELECT hst.id, concat_ws(char(10), " + unlessHeld("title") + ", " + unlessHeld("subtitle") + ", " +
           unlessHeld("publisher") + ", " + unlessHeld("isbn10") + ", " + unlessHeld("isbn13") + ", " +
           unlessHeld("author") + ", hst.authors, hst.identifiers, " + unlessHeld("copy_identifiers") +
           ", hst.indexed) FROM (SELECT lc.id AS id, hst_index.search_text AS indexed, " + ScopedCatalogSql::title() +
           " AS title, " + ScopedCatalogSql::subtitle() + " AS subtitle, " + ScopedCatalogSql::publisher() +
           " AS publisher, " + ScopedCatalogSql::isbn10() + " AS isbn10, " + ScopedCatalogSql::isbn13() +
           " AS isbn13, CASE WHEN json_valid(lc.local_metadata_json) THEN json_extract(lc.local_metadata_json, "
           "'$.dataFields.basic.author') END AS author, (SELECT group_concat(" + unlessIndexed("hst_author.name") +
           ", char(10)) FROM catalog_contributors hst_author WHERE hst_author.catalog_id = lc.catalog_id) AS authors, "
           "(SELECT group_concat(" + unlessIndexed("hst_ident.value") +
           ", char(10)) FROM copy_identifiers hst_ident WHERE hst_ident.library_catalog_id = lc.id) AS identifiers, "
           "hst_index.copy_identifier_text AS copy_identifiers FROM library_catalogs lc LEFT JOIN catalogs c ON c.id = "
           "lc.catalog_id LEFT JOIN copy_search_index hst_index ON hst_index.library_catalog_id = lc.id WHERE " +
           condition + " LIMIT -1 OFFSET 0) hst";
}

// Whether a bulk write has put the per-row rebuild off (HoldingSearchTextDeferral).
constexpr const char* kSearchTextDeferred = "EXISTS (SELECT 1 FROM holding_search_deferral)";

// Trigger body statements that rewrite the text of the holdings lc matching the condition, or,
// while a bulk write defers the rebuild, only note those holdings for one rebuild at its end.
std::string refreshHoldingSearchText(const std::string& condition) {
    const std::string deferred(kSearchTextDeferred);
    return " BEGIN INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM "
           "library_catalogs lc WHERE " +
           deferred + " AND (" + condition +
           "); DELETE FROM holding_search_text WHERE NOT " + deferred +
           " AND library_catalog_id IN (SELECT lc.id FROM library_catalogs lc WHERE " + condition +
           "); INSERT INTO holding_search_text (library_catalog_id, body) " + holdingSearchBodySelect() +
           " WHERE NOT " + deferred + " AND (" + condition + "); END";
}

struct HoldingSearchTrigger {
    std::string_view name;
    std::string_view event;
    std::string_view condition;
    // The id of the one holding the change touches, when it touches one.
    std::string_view holding = {};
};

// Skips a one-holding trigger while a bulk write has already noted its holding: the rebuild at
// its end reads whatever the holding holds by then. Outside a bulk write nothing is noted, so the
// trigger always runs.
std::string unlessNoted(std::string_view holding) {
    if (holding.empty()) return "";
    return " WHEN NOT EXISTS (SELECT 1 FROM holding_search_pending WHERE library_catalog_id = " + std::string(holding) +
           ")";
}

// What changes a holding's text, and which holdings it touches.
constexpr std::array<HoldingSearchTrigger, 14> kHoldingSearchTriggers = {{
    {"holding_search_text_holding_insert", "AFTER INSERT ON library_catalogs", "lc.rowid = NEW.rowid", "NEW.id"},
    {"holding_search_text_holding_update", "AFTER UPDATE OF id, local_metadata_json, catalog_id ON library_catalogs",
     "lc.rowid = NEW.rowid"},
    {"holding_search_text_record_insert", "AFTER INSERT ON catalogs", "lc.catalog_id = NEW.id"},
    {"holding_search_text_record_update",
     "AFTER UPDATE OF id, primary_title, subtitle, publisher_name, isbn_10, isbn_13 ON catalogs",
     "lc.catalog_id IN (OLD.id, NEW.id)"},
    {"holding_search_text_author_insert", "AFTER INSERT ON catalog_contributors", "lc.catalog_id = NEW.catalog_id"},
    {"holding_search_text_author_delete", "AFTER DELETE ON catalog_contributors", "lc.catalog_id = OLD.catalog_id"},
    {"holding_search_text_author_update", "AFTER UPDATE OF name, catalog_id ON catalog_contributors",
     "lc.catalog_id IN (OLD.catalog_id, NEW.catalog_id)"},
    {"holding_search_text_identifier_insert", "AFTER INSERT ON copy_identifiers", "lc.id = NEW.library_catalog_id",
     "NEW.library_catalog_id"},
    {"holding_search_text_identifier_delete", "AFTER DELETE ON copy_identifiers", "lc.id = OLD.library_catalog_id",
     "OLD.library_catalog_id"},
    {"holding_search_text_identifier_update", "AFTER UPDATE OF value, library_catalog_id ON copy_identifiers",
     "lc.id IN (OLD.library_catalog_id, NEW.library_catalog_id)"},
    {"holding_search_text_index_insert", "AFTER INSERT ON copy_search_index", "lc.id = NEW.library_catalog_id",
     "NEW.library_catalog_id"},
    {"holding_search_text_index_delete", "AFTER DELETE ON copy_search_index", "lc.id = OLD.library_catalog_id",
     "OLD.library_catalog_id"},
    {"holding_search_text_index_update",
     "AFTER UPDATE OF library_catalog_id, copy_identifier_text, search_text ON copy_search_index",
     "lc.id IN (OLD.library_catalog_id, NEW.library_catalog_id)"},
    {"holding_search_text_holding_delete", "AFTER DELETE ON library_catalogs", ""},
}};

// What follows the event in the trigger's statement.
std::string triggerBody(const HoldingSearchTrigger& trigger) {
    if (trigger.condition.empty()) {
        return " BEGIN DELETE FROM holding_search_text WHERE library_catalog_id = OLD.id; END";
    }
    return unlessNoted(trigger.holding) + refreshHoldingSearchText(std::string(trigger.condition));
}

}  // namespace

bool holdingSearchTextExists(sqlite::Connection& db) {
    return db.tableExists("holding_search_text") && db.tableExists("holding_search_fts");
}

std::string holdingSearchTriggerSql(std::string_view name) {
    for (const auto& trigger : kHoldingSearchTriggers) {
        if (trigger.name == name) {
            return "CREATE TRIGGER " + std::string(trigger.name) + " " + std::string(trigger.event) + triggerBody(trigger);
        }
    }
    return {};
}

namespace {

constexpr std::array<const char*, 5> kHoldingSearchSources = {"catalogs", "library_catalogs", "catalog_contributors",
                                                              "copy_identifiers", "copy_search_index"};

bool holdingSearchSourcesExist(sqlite::Connection& db) {
    for (const auto* table : kHoldingSearchSources) {
        if (!db.tableExists(table)) return false;
    }
    return true;
}

}  // namespace

void dropHoldingSearchTriggersWithoutSources(sqlite::Connection& db) {
    // SQLite refuses to rename any table while a trigger names a table that is gone, so the
    // triggers go until their sources are back (ensureHoldingSearchText makes them again).
    if (holdingSearchSourcesExist(db)) return;
    for (const auto& trigger : kHoldingSearchTriggers) db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
}

namespace {

// The new terms a whole fill gathers in memory before it writes them. The engine counts the terms'
// bytes, not what it allocated for them: the fill takes about twice this, on top of the page cache
// (128 MiB took 270 MiB at 300k holdings, the publication's peak). A larger library writes a
// segment at each 32 MiB, so the memory stays flat; the final merge reads them once.
constexpr long long kWholeFillHashSize = 32LL * 1024 * 1024;

// How many holdings one statement of a whole fill writes at most. Inside the bulk write's
// transaction a statement keeps a copy of each page it changes until it ends, which for a whole
// library in one statement grows with the library.
constexpr std::size_t kHoldingsPerFillStatement = 25000;

void rebuildPendingHoldingSearchText(sqlite::Connection& db) {
    rebuildNotedHoldingSearchText(db, kHoldingsPerFillStatement);
}

}  // namespace

namespace {

// The rebuild of the one noted holding of a store holding the text of at least two others (a
// book typed in or edited): its row is written in place by one statement, so the index takes its
// old terms out and its new ones in within one segment (as a delete and an insert its next
// statement would first write the old terms' removal as a segment of its own), and a text that
// did not change is not written at all. False, writing nothing, in a smaller store, where the
// rebuild fills the index whole.
bool rewritesOneHoldingInPlace(sqlite::Connection& db) {
    const std::string pendingIds = "SELECT library_catalog_id FROM holding_search_pending";
    const auto others = db.queryValue("SELECT COUNT(*) FROM (SELECT 1 FROM holding_search_text WHERE library_catalog_id "
                                      "NOT IN (" + pendingIds + ") LIMIT 2)");
    if (!others || others->toJson().get<long long>() < 2) return false;
    // A holding removed since it was noted leaves no text (its deletion's trigger took it already).
    db.execute("DELETE FROM holding_search_text WHERE library_catalog_id IN (SELECT p.library_catalog_id FROM "
               "holding_search_pending p WHERE NOT EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.id = "
               "p.library_catalog_id))");
    db.execute("INSERT INTO holding_search_text (library_catalog_id, body) " +
               holdingSearchRebuildSelect(sqlite::rebuildKeyCondition("lc.id", pendingIds, false)) +
               " WHERE true ON CONFLICT (library_catalog_id) DO UPDATE SET body = excluded.body WHERE body IS NOT "
               "excluded.body");
    return true;
}

}  // namespace

// Rewrites the text of every holding a deferred bulk write noted, then ends the deferral.
void rebuildNotedHoldingSearchText(sqlite::Connection& db, std::size_t holdingsPerStatement) {
    const auto pending = db.queryValue("SELECT COUNT(*) FROM holding_search_pending")->toJson().get<long long>();
    if (pending == 1 && rewritesOneHoldingInPlace(db)) {
        db.execute("DELETE FROM holding_search_pending");
        db.execute("DELETE FROM holding_search_deferral");
        return;
    }
    db.execute(
        "DELETE FROM holding_search_text WHERE library_catalog_id IN (SELECT library_catalog_id FROM "
        "holding_search_pending)");
    // A rebuild of at least half the holdings writes large segments without merging them on the
    // way and ends with one merge, which costs about what the rebuild wrote. Smaller rebuilds keep
    // the index's own merging.
    const bool wholeFill = sqlite::rebuildIsWholeFill(db, "holding_search_text", pending);
    std::optional<sqlite::TextIndexBulkFill> bulkFill;
    if (wholeFill) bulkFill.emplace(db, "holding_search_fts", kWholeFillHashSize);
    const std::string insert = "INSERT INTO holding_search_text (library_catalog_id, body) ";
    const std::string pendingIds = "SELECT library_catalog_id FROM holding_search_pending";
    if (wholeFill) {
        // One statement per range of the holdings' rowids, in their order: the rows come in the
        // order one pass gives them, and each statement's journal of changed pages stays bounded.
        const auto ranges = sqlite::rowidRanges(
            db, "SELECT rowid FROM library_catalogs WHERE id IN (" + pendingIds + ")", holdingsPerStatement);
        // The texts written outgrow the cache in a large library, while each holding's record,
        // contributors and identifiers are read by key: between statements the cache is paced.
        sqlite::ChangedPagePacer pacer(db);
        for (const auto& range : ranges) {
            db.execute(insert + holdingSearchRebuildSelect(sqlite::rowidBetween("lc.rowid", range) + " AND " +
                                                           sqlite::rebuildKeyCondition("lc.id", pendingIds, true)));
            pacer.check();
        }
    } else {
        db.execute(insert + holdingSearchRebuildSelect(sqlite::rebuildKeyCondition("lc.id", pendingIds, false)));
    }
    db.execute("DELETE FROM holding_search_pending");
    db.execute("DELETE FROM holding_search_deferral");
    if (!wholeFill) return;
    sqlite::mergeTextIndexSegments(db, "holding_search_fts");
    bulkFill->restore();
}

namespace {

// Triggers of an earlier form are made again: those made before bulk writes could defer them
// rebuild per row whatever the deferral says, those made before a noted holding could be skipped
// run for every row of a bulk write, and older ones write an older form of the text.
void dropHoldingSearchTriggersOfEarlierForms(sqlite::Connection& db) {
    for (const auto& trigger : kHoldingSearchTriggers) {
        if (trigger.condition.empty()) continue;
        const auto sql =
            db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {trigger.name});
        if (!sql || sql->isNull()) continue;
        const auto* text = std::get_if<std::string>(&sql->storage());
        if (text == nullptr) continue;
        if (text->find(triggerBody(trigger)) == std::string::npos) {
            db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
        }
    }
}

}  // namespace

void ensureHoldingSearchText(sqlite::Connection& db) {
    if (!holdingSearchSourcesExist(db)) return;
    const bool fill = !holdingSearchTextExists(db);
    // The integer key stays put through VACUUM, so the index's rowids keep naming their rows.
    db.execute(
        "CREATE TABLE IF NOT EXISTS holding_search_text (id INTEGER PRIMARY KEY, library_catalog_id TEXT NOT NULL "
        "UNIQUE, body TEXT)");
    db.execute(
        "CREATE VIRTUAL TABLE IF NOT EXISTS holding_search_fts USING fts5(body, content='holding_search_text', "
        "content_rowid='id', tokenize='trigram case_sensitive 0')");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS holding_search_fts_insert AFTER INSERT ON holding_search_text BEGIN INSERT INTO "
        "holding_search_fts (rowid, body) VALUES (NEW.id, NEW.body); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS holding_search_fts_delete AFTER DELETE ON holding_search_text BEGIN INSERT INTO "
        "holding_search_fts (holding_search_fts, rowid, body) VALUES ('delete', OLD.id, OLD.body); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS holding_search_fts_update AFTER UPDATE ON holding_search_text BEGIN INSERT INTO "
        "holding_search_fts (holding_search_fts, rowid, body) VALUES ('delete', OLD.id, OLD.body); INSERT INTO "
        "holding_search_fts (rowid, body) VALUES (NEW.id, NEW.body); END");
    // A row in holding_search_deferral puts the per-row rebuild off; the holdings it touches wait
    // in holding_search_pending. Both are empty outside a bulk write's transaction.
    db.execute("CREATE TABLE IF NOT EXISTS holding_search_deferral (id INTEGER PRIMARY KEY CHECK (id = 1))");
    db.execute("CREATE TABLE IF NOT EXISTS holding_search_pending (library_catalog_id TEXT PRIMARY KEY) WITHOUT ROWID");
    if (fill) {
        db.execute("DELETE FROM holding_search_text");
        db.execute("INSERT INTO holding_search_text (library_catalog_id, body) " + holdingSearchBodySelect());
        sqlite::mergeTextIndexSegments(db, "holding_search_fts");
    }
    dropHoldingSearchTriggersOfEarlierForms(db);
    for (const auto& trigger : kHoldingSearchTriggers) {
        db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(trigger.name) + " " + std::string(trigger.event) +
                   triggerBody(trigger));
    }
    // A deferral left behind outside any transaction (a bulk write that committed without its
    // end) would keep every later edit from the index: its holdings are rebuilt now.
    if (!db.inTransaction() && db.queryValue("SELECT 1 FROM holding_search_deferral LIMIT 1")) {
        rebuildPendingHoldingSearchText(db);
    }
}

void noteHoldingsForSearchText(sqlite::Connection& db, const std::vector<std::string>& ids) {
    if (ids.empty() || !db.tableInLoadedSchema("holding_search_deferral") ||
        !db.tableInLoadedSchema("holding_search_pending") || !db.queryValue("SELECT 1 FROM holding_search_deferral")) {
        return;
    }
    // The ids lead the join, so each finds its holding by the key whatever the statistics say.
    db.execute("INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM json_each(?) ids "
               "CROSS JOIN library_catalogs lc ON lc.id = ids.value",
               {Json(ids).dump()});
}

HoldingSearchTextDeferral::HoldingSearchTextDeferral(sqlite::Connection& db)
    : SearchTextDeferral(db, "holding_search_deferral", &rebuildPendingHoldingSearchText) {}

std::optional<std::string> holdingSearchPhrase(const std::string& loweredTerm) {
    std::size_t characters = 0;
    for (const unsigned char byte : loweredTerm) {
        if ((byte & 0xC0) != 0x80) ++characters;
    }
    if (characters < 3) return std::nullopt;
    std::string phrase = "\"";
    for (const char ch : loweredTerm) {
        phrase += ch;
        if (ch == '"') phrase += '"';
    }
    return phrase + "\"";
}

}  // namespace shelvora::collection
