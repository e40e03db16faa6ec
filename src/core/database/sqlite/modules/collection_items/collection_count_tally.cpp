#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/database/sqlite/kept_tally.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {
// Named apart: this file is compiled together with others of the catalogue.
namespace collection_count_tally_detail {
namespace {

constexpr const char* kTally = "collection_count_tally";
constexpr const char* kUnlinked = "collection_count_unlinked_holdings";

// Bump the version in the names when the text of a trigger or of the tally changes: triggers of
// another version are dropped and everything counted again.
constexpr std::array<std::string_view, 10> kTriggers = {
    "collection_count_tally_v2_holdings_insert", "collection_count_tally_v2_holdings_update",
    "collection_count_tally_v2_holdings_delete", kCollectionCountRecordInsertTrigger,
    kCollectionCountRecordLinkTrigger,           "collection_count_tally_v2_records_update",
    "collection_count_tally_v2_records_delete",  "collection_count_tally_v2_works_insert",
    "collection_count_tally_v2_works_update",    "collection_count_tally_v2_works_delete"};

// The columns the counts are told by; a write to any other column leaves the tally alone.
constexpr std::array<const char*, 7> kHoldingColumns = {"id",         "tenant_id",         "library_id",
                                                        "tenant_catalog_id", "catalog_id", "material_type_key",
                                                        "deleted_at"};
constexpr std::array<const char*, 5> kRecordColumns = {"id", "tenant_id", "catalog_id", "material_type_key",
                                                       "detached_at"};

// Over the holding h and its record row t (all NULL when it has none).
constexpr const char* kListType = "COALESCE(h.material_type_key, t.material_type_key, 'book')";
constexpr const char* kOwnType = "COALESCE(h.material_type_key, 'book')";
constexpr const char* kRecordType = "COALESCE(t.material_type_key, 'book')";
// As the filtered every-library count types a holding: by a record of its own organization only.
constexpr const char* kShownType =
    "COALESCE(h.material_type_key, CASE WHEN t.tenant_id = h.tenant_id THEN t.material_type_key END, 'book')";
// The filtered lists join each holding's catalogue record: a holding without one is never shown.
constexpr const char* kWorkKept = "EXISTS (SELECT 1 FROM catalogs w WHERE w.id = h.catalog_id)";
// The record is the holding's attached record of its own organization: one library's list shows
// the holding in the record's row.
constexpr const char* kAttached =
    "(CASE WHEN t.id IS NOT NULL AND t.tenant_id = h.tenant_id AND t.catalog_id = h.catalog_id AND t.detached_at IS "
    "NULL THEN 1 ELSE 0 END = 1)";

// The tally rows of the live holdings `holdings` (a FROM item named h) joined to their record rows
// by `recordJoin` (a join naming t), times `sign`. `where` narrows the holdings ("" or "AND ...").
// Each holding gives up to four rows (p.k): its every-library row, its slot, the slot its record's
// row gives up to it, and its "shown" row while `workKept` holds (its catalogue record exists);
// one pass over the holdings reads each of them and its record once. `shownOnly` gives the last
// alone, for a catalogue record that comes or goes.
std::string holdingRows(const std::string& holdings, const std::string& recordJoin, const std::string& where,
                        const std::string& sign, const std::string& workKept = kWorkKept, bool shownOnly = false) {
    const std::string listType = kListType;
    const std::string recordType = kRecordType;
    const std::string attached = kAttached;
    const std::string parts = shownOnly ? "(SELECT 4 AS k, 'shown' AS part) p"
                                        : "(SELECT 1 AS k, 'holdings' AS part UNION ALL SELECT 2, 'slots' UNION ALL "
                                          "SELECT 3, 'slots' UNION ALL SELECT 4, 'shown') p";
    // The unary plus keeps the deletion mark from choosing the index: the narrowing does.
    return "SELECT h.tenant_id AS tenant_id, p.part AS part, h.library_id AS library_id, CASE p.k WHEN 1 THEN " +
           listType + " WHEN 2 THEN CASE WHEN " + attached + " THEN " + listType + " ELSE " + kOwnType +
           " END WHEN 4 THEN " + kShownType + " ELSE " + recordType + " END AS type, CASE p.k WHEN 3 THEN -(" + sign +
           ") ELSE " + sign + " END AS n FROM " + holdings + " " + recordJoin + " CROSS JOIN " + parts +
           " WHERE +h.deleted_at IS NULL " + where + " AND (p.k = 1 OR (p.k = 2 AND NOT (" + attached + " AND " +
           listType + " = " + recordType + ")) OR (p.k = 3 AND " + attached + " AND " + listType + " <> " +
           recordType + ") OR (p.k = 4 AND " + workKept + "))";
}

// The live holdings of the catalogue record `id`, through the holdings' index by record.
std::string ofWork(const std::string& id) { return "AND h.catalog_id = " + id; }
std::string workHeld(const std::string& id) {
    return "EXISTS (SELECT 1 FROM library_catalogs h WHERE h.catalog_id = " + id + ")";
}

// The tally row of the record `from` names t, when it is attached.
std::string recordRows(const std::string& from, const std::string& sign) {
    return "SELECT t.tenant_id AS tenant_id, 'records' AS part, NULL AS library_id, " + std::string(kRecordType) +
           " AS type, " + sign + " AS n FROM " + from + " WHERE t.detached_at IS NULL";
}

// Adds the rows to the tally; grouped adds each key once (the counting over whole tables).
std::string addToTally(const std::string& rows, bool grouped = false) {
    return std::string("INSERT INTO ") + kTally +
           " (tally_key, tenant_id, part, library_id, material_type_key, item_count) SELECT quote(v.tenant_id) || ',' "
           "|| v.part || ',' || quote(v.library_id) || ',' || quote(v.type), v.tenant_id, v.part, v.library_id, "
           "v.type, " +
           (grouped ? "SUM(v.n)" : "v.n") + " FROM (" + rows + ") v WHERE true" + (grouped ? " GROUP BY 1" : "") +
           " ON CONFLICT (tally_key) DO UPDATE SET item_count = item_count + excluded.item_count;";
}

std::string rowOf(const std::string& row, const auto& columns) {
    std::string select;
    for (const char* column : columns) {
        select += (select.empty() ? "(SELECT " : ", ") + row + "." + column + " AS " + column;
    }
    return select + ")";
}

std::string holdingRow(const std::string& row) { return rowOf(row, kHoldingColumns) + " h"; }

// The record joins: the record rows as they stand, one given record row, or none.
std::string currentRecord() { return "LEFT JOIN tenant_catalogs t ON t.id = h.tenant_catalog_id"; }
std::string givenRecord(const std::string& row) {
    return "LEFT JOIN " + rowOf(row, kRecordColumns) + " t ON t.id = h.tenant_catalog_id";
}
std::string noRecord(const std::string& row) { return "LEFT JOIN " + rowOf(row, kRecordColumns) + " t ON 0"; }

// The holdings that name the record `id`, through the holdings' index by organization and record.
std::string namingRecord(const std::string& id) {
    return std::string("AND h.tenant_id IN (SELECT DISTINCT tenant_id FROM ") + kTally +
           " WHERE part = 'holdings') AND h.tenant_catalog_id = " + id;
}
// The holdings noted as waiting for the record `id`.
std::string waitingFor(const std::string& id) {
    return std::string("AND h.id IN (SELECT library_catalog_id FROM ") + kUnlinked + " WHERE tenant_catalog_id = " +
           id + ")";
}

std::string noteUnlinked(const std::string& row) {
    return std::string("INSERT OR IGNORE INTO ") + kUnlinked + " (tenant_catalog_id, library_catalog_id) SELECT " +
           row + ".tenant_catalog_id, " + row + ".id WHERE " + row + ".deleted_at IS NULL AND " + row +
           ".tenant_catalog_id IS NOT NULL AND " + row + ".id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
           "tenant_catalogs WHERE id = " + row + ".tenant_catalog_id);";
}
std::string dropUnlinked(const std::string& row) {
    return std::string("DELETE FROM ") + kUnlinked + " WHERE tenant_catalog_id = " + row +
           ".tenant_catalog_id AND library_catalog_id = " + row + ".id;";
}
// Notes every live holding that names the record `id`, which no longer exists.
std::string noteNamingRecord(const std::string& id, const std::string& when) {
    return std::string("INSERT OR IGNORE INTO ") + kUnlinked +
           " (tenant_catalog_id, library_catalog_id) SELECT h.tenant_catalog_id, h.id FROM library_catalogs h WHERE "
           "+h.deleted_at IS NULL AND h.id IS NOT NULL " + namingRecord(id) + when + ";";
}

std::string changed(const auto& columns) {
    std::string when;
    for (const char* column : columns) {
        when += std::string(when.empty() ? "" : " OR ") + "OLD." + column + " IS NOT NEW." + column;
    }
    return when;
}

std::string updateOf(const auto& columns) {
    std::string of;
    for (const char* column : columns) of += std::string(of.empty() ? " OF " : ", ") + column;
    return of;
}

std::vector<std::string> triggers() {
    const auto create = [](std::string_view name, const std::string& event, const std::string& when,
                           const std::string& body) {
        return "CREATE TRIGGER " + std::string(name) + " AFTER " + event + " FOR EACH ROW" +
               (when.empty() ? "" : " WHEN " + when) + " BEGIN " + body + " END";
    };
    const std::string tenantRecords = "tenant_catalogs";
    const std::string holdings = "library_catalogs h";
    const std::string renamed = " AND NEW.id IS NOT OLD.id";
    return {
        create(kTriggers[0], "INSERT ON library_catalogs", "",
               addToTally(holdingRows(holdingRow("NEW"), currentRecord(), "", "1")) + " " + noteUnlinked("NEW")),
        create(kTriggers[1], "UPDATE" + updateOf(kHoldingColumns) + " ON library_catalogs", changed(kHoldingColumns),
               addToTally(holdingRows(holdingRow("OLD"), currentRecord(), "", "-1")) + " " +
                   addToTally(holdingRows(holdingRow("NEW"), currentRecord(), "", "1")) + " " + dropUnlinked("OLD") +
                   " " + noteUnlinked("NEW")),
        create(kTriggers[2], "DELETE ON library_catalogs", "",
               addToTally(holdingRows(holdingRow("OLD"), currentRecord(), "", "-1")) + " " + dropUnlinked("OLD")),
        create(kTriggers[3], "INSERT ON tenant_catalogs", "",
               addToTally(recordRows(rowOf("NEW", kRecordColumns) + " t", "1"))),
        // Only a record whose holdings came first has holdings to move.
        create(kTriggers[4], "INSERT ON tenant_catalogs",
               std::string("EXISTS (SELECT 1 FROM ") + kUnlinked + " WHERE tenant_catalog_id = NEW.id)",
               addToTally(holdingRows(holdings, noRecord("NEW"), waitingFor("NEW.id"), "-1")) + " " +
                   addToTally(holdingRows(holdings, currentRecord(), waitingFor("NEW.id"), "1")) +
                   " DELETE FROM " + kUnlinked + " WHERE tenant_catalog_id = NEW.id;"),
        // The holdings of the old record are counted out under it and in again under what they name
        // now; a record given a new id takes the holdings that waited for it.
        create(kTriggers[5], "UPDATE" + updateOf(kRecordColumns) + " ON tenant_catalogs", changed(kRecordColumns),
               addToTally(recordRows(rowOf("OLD", kRecordColumns) + " t", "-1")) + " " +
                   addToTally(recordRows(rowOf("NEW", kRecordColumns) + " t", "1")) + " " +
                   addToTally(holdingRows(holdings, givenRecord("OLD"), namingRecord("OLD.id"), "-1")) + " " +
                   addToTally(holdingRows(holdings, noRecord("NEW"), waitingFor("NEW.id") + renamed, "-1")) + " " +
                   addToTally(holdingRows(holdings, currentRecord(), namingRecord("OLD.id"), "1")) + " " +
                   addToTally(holdingRows(holdings, currentRecord(), waitingFor("NEW.id") + renamed, "1")) +
                   " DELETE FROM " + kUnlinked + " WHERE tenant_catalog_id = NEW.id; " +
                   noteNamingRecord("OLD.id", renamed)),
        create(kTriggers[6], "DELETE ON tenant_catalogs", "",
               addToTally(recordRows(rowOf("OLD", kRecordColumns) + " t", "-1")) + " " +
                   addToTally(holdingRows(holdings, givenRecord("OLD"), namingRecord("OLD.id"), "-1")) + " " +
                   addToTally(holdingRows(holdings, noRecord("OLD"), namingRecord("OLD.id"), "1")) + " " +
                   noteNamingRecord("OLD.id", "")),
        // A catalogue record coming, changing its id or going shows or hides its holdings. Records
        // come before their holdings: the condition keeps an import's inserts to one index probe.
        create(kTriggers[7], "INSERT ON catalogs", workHeld("NEW.id"),
               addToTally(holdingRows(holdings, currentRecord(), ofWork("NEW.id"), "1", "1", true))),
        create(kTriggers[8], "UPDATE OF id ON catalogs", "OLD.id IS NOT NEW.id",
               addToTally(holdingRows(holdings, currentRecord(), ofWork("OLD.id"), "-1", "1", true)) + " " +
                   addToTally(holdingRows(holdings, currentRecord(), ofWork("NEW.id"), "1", "1", true))),
        create(kTriggers[9], "DELETE ON catalogs", workHeld("OLD.id"),
               addToTally(holdingRows(holdings, currentRecord(), ofWork("OLD.id"), "-1", "1", true))),
    };
}

constexpr std::array<const char*, 2> kTables = {kTally, kUnlinked};
constexpr const char* kTriggerPrefix = "collection_count_tally_";

bool ready(sqlite::Connection& db) { return sqlite::tallyTablesAndTriggersPresent(db, kTables, kTriggerPrefix, kTriggers); }

void ensure(sqlite::Connection& db) {
    if (!sqlite::tableHasColumns(db, "library_catalogs", kHoldingColumns) ||
        !sqlite::tableHasColumns(db, "tenant_catalogs", kRecordColumns) || !db.tableExists("catalogs")) {
        return;
    }
    if (ready(db)) return;

    // All or nothing: readers trust the tally once its triggers exist.
    sqlite::Savepoint savepoint(db, "collection_count_tally");
    for (const auto& name : sqlite::triggersNamedFrom(db, kTriggerPrefix)) db.execute("DROP TRIGGER IF EXISTS " + sqlite::quoteIdentifier(name));
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kTally +
               " (tally_key TEXT NOT NULL PRIMARY KEY, tenant_id, part TEXT NOT NULL, library_id, material_type_key, "
               "item_count INTEGER NOT NULL) WITHOUT ROWID");
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kUnlinked +
               " (tenant_catalog_id TEXT NOT NULL, library_catalog_id TEXT NOT NULL, PRIMARY KEY (tenant_catalog_id, "
               "library_catalog_id)) WITHOUT ROWID");
    db.execute(std::string("DELETE FROM ") + kTally);
    db.execute(std::string("DELETE FROM ") + kUnlinked);
    db.execute(addToTally(recordRows("tenant_catalogs t", "1"), true));
    db.execute(addToTally(holdingRows("library_catalogs h", currentRecord(), "", "1"), true));
    db.execute(std::string("INSERT OR IGNORE INTO ") + kUnlinked +
               " (tenant_catalog_id, library_catalog_id) SELECT h.tenant_catalog_id, h.id FROM library_catalogs h "
               "WHERE h.deleted_at IS NULL AND h.tenant_catalog_id IS NOT NULL AND h.id IS NOT NULL AND NOT EXISTS "
               "(SELECT 1 FROM tenant_catalogs t WHERE t.id = h.tenant_catalog_id)");
    for (const auto& trigger : triggers()) db.execute(trigger);
    savepoint.release();
}

}  // namespace
}  // namespace collection_count_tally_detail

bool collectionCountTallyReady(sqlite::Connection& db) { return collection_count_tally_detail::ready(db); }

std::string collectionCountTallyTriggerSql(std::string_view name) {
    using namespace collection_count_tally_detail;
    const auto made = triggers();
    for (std::size_t i = 0; i < kTriggers.size() && i < made.size(); ++i) {
        if (kTriggers[i] == name) return made[i];
    }
    return {};
}

std::string collectionCountTallyAddRecordsSql(const std::string& records) {
    using namespace collection_count_tally_detail;
    return addToTally(recordRows(records + " t", "1"), true);
}

std::string_view collectionCountTallyHoldingInsertTrigger() { return collection_count_tally_detail::kTriggers[0]; }

// The insert trigger's two statements over the holdings of a rowid range as they stand, which is
// what they were inserted as while nothing changed their counted columns or their records since.
void countHoldingsInRowids(sqlite::Connection& db, std::int64_t first, std::int64_t last) {
    using namespace collection_count_tally_detail;
    db.execute(addToTally(holdingRows("library_catalogs h", currentRecord(), "AND h.rowid BETWEEN ? AND ?", "1"), true),
               {first, last});
    db.execute(std::string("INSERT OR IGNORE INTO ") + kUnlinked +
               " (tenant_catalog_id, library_catalog_id) SELECT h.tenant_catalog_id, h.id FROM library_catalogs h "
               "WHERE h.rowid BETWEEN ? AND ? AND h.deleted_at IS NULL AND h.tenant_catalog_id IS NOT NULL AND h.id IS NOT NULL "
               "AND NOT EXISTS (SELECT 1 FROM tenant_catalogs t WHERE t.id = h.tenant_catalog_id) "
               "ORDER BY 1, 2",
               {first, last});
}

void ensureCollectionCountTally(sqlite::Connection& db) { collection_count_tally_detail::ensure(db); }

namespace {

// The tally's rows summed per type; none when a type is not text.
std::optional<std::map<std::string, std::int64_t>> countsByTypeOf(const std::vector<sqlite::Row>& rows) {
    std::map<std::string, std::int64_t> counts;
    for (const auto& row : rows) {
        const auto& type = row.at("material_type_key");
        const auto& count = row.at("item_count");
        if (!type.is_string() || !count.is_number_integer()) return std::nullopt;
        if (count.get<std::int64_t>() != 0) counts[type.get<std::string>()] = count.get<std::int64_t>();
    }
    return counts;
}

}  // namespace

std::optional<std::map<std::string, std::int64_t>> keptCollectionCountsByType(sqlite::Connection& db,
                                                                             const std::string& tenantId,
                                                                             const std::string& libraryId) {
    if (!collection_count_tally_detail::ready(db)) return std::nullopt;
    std::vector<sqlite::Row> rows;
    const std::string select = std::string("SELECT material_type_key, SUM(item_count) AS item_count FROM ") +
                               collection_count_tally_detail::kTally + " WHERE tenant_id = ? AND ";
    if (libraryId.empty()) {
        rows = db.query(select + "part = 'holdings' GROUP BY material_type_key", {tenantId});
    } else {
        // The list joins the library itself: one of another organization shows nothing.
        if (!db.queryOne("SELECT 1 FROM libraries WHERE id = ? AND tenant_id = ?", {libraryId, tenantId})) {
            return std::map<std::string, std::int64_t>{};
        }
        rows = db.query(select + "(part = 'records' OR (part = 'slots' AND library_id = ?)) GROUP BY material_type_key",
                        {tenantId, libraryId});
    }
    return countsByTypeOf(rows);
}

std::optional<std::map<std::string, std::int64_t>> keptFilteredCollectionCountsByType(
    sqlite::Connection& db, const std::string& tenantId, const std::optional<std::vector<std::string>>& libraryIds) {
    if (!collection_count_tally_detail::ready(db)) return std::nullopt;
    sqlite::Params args{tenantId};
    std::string sql = std::string("SELECT material_type_key, SUM(item_count) AS item_count FROM ") +
                      collection_count_tally_detail::kTally + " WHERE tenant_id = ? AND part = 'shown'";
    if (libraryIds) {
        // The list joins each holding's library by its id alone: holdings of a library without a
        // row are never shown to a limited librarian.
        std::string listed;
        for (const auto& id : *libraryIds) {
            if (!db.queryOne("SELECT 1 FROM libraries WHERE id = ?", {id})) continue;
            listed += listed.empty() ? "?" : ", ?";
            args.emplace_back(id);
        }
        if (listed.empty()) return std::map<std::string, std::int64_t>{};
        sql += " AND library_id IN (" + listed + ")";
    }
    return countsByTypeOf(db.query(sql + " GROUP BY material_type_key", args));
}

}  // namespace shelvora::collection
