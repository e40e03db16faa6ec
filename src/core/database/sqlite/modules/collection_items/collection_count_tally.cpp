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
constexpr std::array<std::string_view, 14> kTriggers = {
    "collection_count_tally_v3_holdings_insert",  "collection_count_tally_v3_holdings_update",
    "collection_count_tally_v3_holdings_delete",  kCollectionCountRecordInsertTrigger,
    kCollectionCountRecordLinkTrigger,            "collection_count_tally_v3_records_update",
    "collection_count_tally_v3_records_delete",   "collection_count_tally_v3_works_insert",
    "collection_count_tally_v3_works_update",     "collection_count_tally_v3_works_delete",
    "collection_count_tally_v3_summaries_replace", "collection_count_tally_v3_summaries_insert",
    "collection_count_tally_v3_summaries_update", "collection_count_tally_v3_summaries_delete"};

// The columns the counts are told by; a write to any other column leaves the tally alone.
constexpr std::array<const char*, 7> kHoldingColumns = {"id",         "tenant_id",         "library_id",
                                                        "tenant_catalog_id", "catalog_id", "material_type_key",
                                                        "deleted_at"};
constexpr std::array<const char*, 5> kRecordColumns = {"id", "tenant_id", "catalog_id", "material_type_key",
                                                       "detached_at"};
constexpr std::array<const char*, 3> kWorkColumns = {"id", "isbn_10", "isbn_13"};
constexpr std::array<const char*, 5> kSummaryColumns = {"library_catalog_id", "status_text", "issued_count",
                                                        "total_copies", "current_identifier_count"};

// Over the holding h and its record row t (all NULL when it has none).
constexpr const char* kListType = "COALESCE(h.material_type_key, t.material_type_key, 'book')";
constexpr const char* kOwnType = "COALESCE(h.material_type_key, 'book')";
constexpr const char* kRecordType = "COALESCE(t.material_type_key, 'book')";
// As the filtered every-library count types a holding: by a record of its own organization only.
constexpr const char* kShownType =
    "COALESCE(h.material_type_key, CASE WHEN t.tenant_id = h.tenant_id THEN t.material_type_key END, 'book')";
// The record is the holding's attached record of its own organization: one library's list shows
// the holding in the record's row.
constexpr const char* kAttached =
    "(CASE WHEN t.id IS NOT NULL AND t.tenant_id = h.tenant_id AND t.catalog_id = h.catalog_id AND t.detached_at IS "
    "NULL THEN 1 ELSE 0 END = 1)";

// The filtered lists join each holding's catalogue record w (a holding without one is never shown)
// and its copy summary s. Each of these parts counts the shown holdings one filter of theirs keeps,
// told as the list's filter tells it; "shown" keeps them all. Every part but "shown" reads the
// summary.
struct ShownPart {
    const char* part;
    const char* condition;
};
constexpr std::array<ShownPart, 9> kShownParts = {{
    {"shown", "1"},
    {"status:available", "s.status_text LIKE '%|available|%'"},
    {"status:lost", "s.status_text LIKE '%|lost|%'"},
    {"status:damaged", "s.status_text LIKE '%|damaged|%'"},
    {"status:missing", "s.status_text LIKE '%|missing|%'"},
    {"status:withdrawn", "s.status_text LIKE '%|withdrawn|%'"},
    {"issued", "COALESCE(s.issued_count, 0) > 0"},
    {"copied", "COALESCE(s.total_copies, 0) > 0"},
    {"unidentified",
     "((COALESCE(w.isbn_10, '') = '' AND COALESCE(w.isbn_13, '') = '') OR COALESCE(s.current_identifier_count, 0) = 0)"},
}};
constexpr int kFirstShownPart = 4;

// Which of a holding's rows a statement writes: all of them, the shown parts (a catalogue record
// that comes, goes or changes its ISBNs), or the parts that read the copy summary.
enum class Parts { All, Shown, Summary };

// The rows a holding joins: its record row t, catalogue record w and copy summary s, each as it
// stands, as a given row, or none.
struct Joins {
    std::string record = "LEFT JOIN tenant_catalogs t ON t.id = h.tenant_catalog_id";
    std::string work = "LEFT JOIN catalogs w ON w.id = h.catalog_id";
    std::string summary = "LEFT JOIN library_catalog_copy_summary s ON s.library_catalog_id = h.id";
};

std::string partsTable(Parts parts) {
    std::vector<std::string> rows;
    if (parts == Parts::All) rows = {"SELECT 1 AS k, 'holdings' AS part", "SELECT 2, 'slots'", "SELECT 3, 'slots'"};
    for (std::size_t i = parts == Parts::Summary ? 1 : 0; i < kShownParts.size(); ++i) {
        const auto k = std::to_string(kFirstShownPart + static_cast<int>(i));
        const auto part = std::string("'") + kShownParts[i].part + "'";
        rows.push_back(rows.empty() ? "SELECT " + k + " AS k, " + part + " AS part" : "SELECT " + k + ", " + part);
    }
    std::string table;
    for (const auto& row : rows) table += (table.empty() ? "(" : " UNION ALL ") + row;
    return table + ") p";
}

std::string shownCondition() {
    std::string cases;
    for (std::size_t i = 0; i < kShownParts.size(); ++i) {
        cases += " WHEN " + std::to_string(kFirstShownPart + static_cast<int>(i)) + " THEN " + kShownParts[i].condition;
    }
    return "(w.id IS NOT NULL AND CASE p.k" + cases + " END)";
}

// The tally rows of the live holdings `holdings` (a FROM item named h) with the rows `joins`
// names, times `sign`. `where` narrows the holdings ("" or "AND ..."). Each holding gives its
// every-library row, its slot, the slot its record's row gives up to it, and a row for each shown
// part that keeps it; one pass over the holdings reads each of them and its joined rows once.
std::string holdingRows(const std::string& holdings, const Joins& joins, const std::string& where,
                        const std::string& sign, Parts parts = Parts::All) {
    const std::string listType = kListType;
    const std::string recordType = kRecordType;
    const std::string attached = kAttached;
    // The unary plus keeps the deletion mark from choosing the index: the narrowing does.
    return "SELECT h.tenant_id AS tenant_id, p.part AS part, h.library_id AS library_id, CASE p.k WHEN 1 THEN " +
           listType + " WHEN 2 THEN CASE WHEN " + attached + " THEN " + listType + " ELSE " + kOwnType +
           " END WHEN 3 THEN " + recordType + " ELSE " + kShownType + " END AS type, CASE p.k WHEN 3 THEN -(" + sign +
           ") ELSE " + sign + " END AS n FROM " + holdings + " " + joins.record + " " + joins.work + " " +
           joins.summary + " CROSS JOIN " + partsTable(parts) + " WHERE +h.deleted_at IS NULL " + where +
           " AND (p.k = 1 OR (p.k = 2 AND NOT (" + attached + " AND " + listType + " = " + recordType +
           ")) OR (p.k = 3 AND " + attached + " AND " + listType + " <> " + recordType + ") OR (p.k >= " +
           std::to_string(kFirstShownPart) + " AND " + shownCondition() + "))";
}

// The live holdings of the catalogue record `id`, through the holdings' index by record.
std::string ofWork(const std::string& id) { return "AND h.catalog_id = " + id; }
std::string workHeld(const std::string& id) {
    return "EXISTS (SELECT 1 FROM library_catalogs h WHERE h.catalog_id = " + id + ")";
}
// The holding whose copy summary `id` names, by its key.
std::string ofSummary(const std::string& id) { return "AND h.id = " + id; }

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

// The joins with one given record row, or none.
Joins givenRecord(const std::string& row) {
    return {.record = "LEFT JOIN " + rowOf(row, kRecordColumns) + " t ON t.id = h.tenant_catalog_id"};
}
Joins noRecord(const std::string& row) { return {.record = "LEFT JOIN " + rowOf(row, kRecordColumns) + " t ON 0"}; }
// The joins with one given catalogue record row.
Joins givenWork(const std::string& row) {
    return {.work = "LEFT JOIN " + rowOf(row, kWorkColumns) + " w ON w.id = h.catalog_id"};
}
// The joins with one given copy summary row, or none.
Joins givenSummary(const std::string& row) {
    return {.summary = "LEFT JOIN " + rowOf(row, kSummaryColumns) + " s ON s.library_catalog_id = h.id"};
}
Joins noSummary(const std::string& row) { return {.summary = "LEFT JOIN " + rowOf(row, kSummaryColumns) + " s ON 0"}; }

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
                           const std::string& body, const std::string& time = "AFTER") {
        return "CREATE TRIGGER " + std::string(name) + " " + time + " " + event + " FOR EACH ROW" +
               (when.empty() ? "" : " WHEN " + when) + " BEGIN " + body + " END";
    };
    const std::string tenantRecords = "tenant_catalogs";
    const std::string holdings = "library_catalogs h";
    const std::string renamed = " AND NEW.id IS NOT OLD.id";
    const std::string moved = " AND NEW.library_catalog_id IS NOT OLD.library_catalog_id";
    const std::string stayed = " AND NEW.library_catalog_id IS OLD.library_catalog_id";
    // The holding the summary key `id` names, counted out with the summary joins `from` and in
    // again with `to`, in the parts that read the summary.
    const auto summaryMove = [&](const Joins& from, const Joins& to, const std::string& id,
                                 const std::string& when = "") {
        return addToTally(holdingRows(holdings, from, ofSummary(id) + when, "-1", Parts::Summary)) + " " +
               addToTally(holdingRows(holdings, to, ofSummary(id) + when, "1", Parts::Summary));
    };
    return {
        create(kTriggers[0], "INSERT ON library_catalogs", "",
               addToTally(holdingRows(holdingRow("NEW"), Joins{}, "", "1")) + " " + noteUnlinked("NEW")),
        create(kTriggers[1], "UPDATE" + updateOf(kHoldingColumns) + " ON library_catalogs", changed(kHoldingColumns),
               addToTally(holdingRows(holdingRow("OLD"), Joins{}, "", "-1")) + " " +
                   addToTally(holdingRows(holdingRow("NEW"), Joins{}, "", "1")) + " " + dropUnlinked("OLD") +
                   " " + noteUnlinked("NEW")),
        create(kTriggers[2], "DELETE ON library_catalogs", "",
               addToTally(holdingRows(holdingRow("OLD"), Joins{}, "", "-1")) + " " + dropUnlinked("OLD")),
        create(kTriggers[3], "INSERT ON tenant_catalogs", "",
               addToTally(recordRows(rowOf("NEW", kRecordColumns) + " t", "1"))),
        // Only a record whose holdings came first has holdings to move.
        create(kTriggers[4], "INSERT ON tenant_catalogs",
               std::string("EXISTS (SELECT 1 FROM ") + kUnlinked + " WHERE tenant_catalog_id = NEW.id)",
               addToTally(holdingRows(holdings, noRecord("NEW"), waitingFor("NEW.id"), "-1")) + " " +
                   addToTally(holdingRows(holdings, Joins{}, waitingFor("NEW.id"), "1")) +
                   " DELETE FROM " + kUnlinked + " WHERE tenant_catalog_id = NEW.id;"),
        // The holdings of the old record are counted out under it and in again under what they name
        // now; a record given a new id takes the holdings that waited for it.
        create(kTriggers[5], "UPDATE" + updateOf(kRecordColumns) + " ON tenant_catalogs", changed(kRecordColumns),
               addToTally(recordRows(rowOf("OLD", kRecordColumns) + " t", "-1")) + " " +
                   addToTally(recordRows(rowOf("NEW", kRecordColumns) + " t", "1")) + " " +
                   addToTally(holdingRows(holdings, givenRecord("OLD"), namingRecord("OLD.id"), "-1")) + " " +
                   addToTally(holdingRows(holdings, noRecord("NEW"), waitingFor("NEW.id") + renamed, "-1")) + " " +
                   addToTally(holdingRows(holdings, Joins{}, namingRecord("OLD.id"), "1")) + " " +
                   addToTally(holdingRows(holdings, Joins{}, waitingFor("NEW.id") + renamed, "1")) +
                   " DELETE FROM " + kUnlinked + " WHERE tenant_catalog_id = NEW.id; " +
                   noteNamingRecord("OLD.id", renamed)),
        create(kTriggers[6], "DELETE ON tenant_catalogs", "",
               addToTally(recordRows(rowOf("OLD", kRecordColumns) + " t", "-1")) + " " +
                   addToTally(holdingRows(holdings, givenRecord("OLD"), namingRecord("OLD.id"), "-1")) + " " +
                   addToTally(holdingRows(holdings, noRecord("OLD"), namingRecord("OLD.id"), "1")) + " " +
                   noteNamingRecord("OLD.id", "")),
        // A catalogue record coming, changing its id or ISBNs, or going shows, hides or moves its
        // holdings. Records come before their holdings: the condition keeps an import's inserts to
        // one index probe.
        create(kTriggers[7], "INSERT ON catalogs", workHeld("NEW.id"),
               addToTally(holdingRows(holdings, givenWork("NEW"), ofWork("NEW.id"), "1", Parts::Shown))),
        create(kTriggers[8], "UPDATE" + updateOf(kWorkColumns) + " ON catalogs", changed(kWorkColumns),
               addToTally(holdingRows(holdings, givenWork("OLD"), ofWork("OLD.id"), "-1", Parts::Shown)) + " " +
                   addToTally(holdingRows(holdings, givenWork("NEW"), ofWork("NEW.id"), "1", Parts::Shown))),
        create(kTriggers[9], "DELETE ON catalogs", workHeld("OLD.id"),
               addToTally(holdingRows(holdings, givenWork("OLD"), ofWork("OLD.id"), "-1", Parts::Shown))),
        // A holding's copy summary, written as its copies change, moves it between the parts that
        // read it. A summary replaced in place (an insert over a stored row) is counted out first:
        // the replace deletes the stored row without its delete trigger.
        create(kTriggers[10], "INSERT ON library_catalog_copy_summary",
               "EXISTS (SELECT 1 FROM library_catalog_copy_summary WHERE library_catalog_id = NEW.library_catalog_id)",
               summaryMove(Joins{}, noSummary("NEW"), "NEW.library_catalog_id"), "BEFORE"),
        create(kTriggers[11], "INSERT ON library_catalog_copy_summary", "",
               summaryMove(noSummary("NEW"), givenSummary("NEW"), "NEW.library_catalog_id")),
        // A summary moved to another holding leaves the first without one.
        create(kTriggers[12], "UPDATE" + updateOf(kSummaryColumns) + " ON library_catalog_copy_summary",
               changed(kSummaryColumns),
               summaryMove(givenSummary("OLD"), givenSummary("NEW"), "OLD.library_catalog_id", stayed) + " " +
                   summaryMove(givenSummary("OLD"), noSummary("OLD"), "OLD.library_catalog_id", moved) + " " +
                   summaryMove(noSummary("NEW"), givenSummary("NEW"), "NEW.library_catalog_id", moved)),
        create(kTriggers[13], "DELETE ON library_catalog_copy_summary", "",
               summaryMove(givenSummary("OLD"), noSummary("OLD"), "OLD.library_catalog_id")),
    };
}

constexpr std::array<const char*, 2> kTables = {kTally, kUnlinked};
constexpr const char* kTriggerPrefix = "collection_count_tally_";

bool ready(sqlite::Connection& db) { return sqlite::tallyTablesAndTriggersPresent(db, kTables, kTriggerPrefix, kTriggers); }

void ensure(sqlite::Connection& db) {
    if (!sqlite::tableHasColumns(db, "library_catalogs", kHoldingColumns) ||
        !sqlite::tableHasColumns(db, "tenant_catalogs", kRecordColumns) ||
        !sqlite::tableHasColumns(db, "catalogs", kWorkColumns) ||
        !sqlite::tableHasColumns(db, "library_catalog_copy_summary", kSummaryColumns)) {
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
    db.execute(addToTally(holdingRows("library_catalogs h", Joins{}, "", "1"), true));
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
    db.execute(addToTally(holdingRows("library_catalogs h", Joins{}, "AND h.rowid BETWEEN ? AND ?", "1"), true),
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

std::optional<KeptCountPart> keptCollectionCountPart(const std::string& statusToken, const std::string& smartList) {
    if (!statusToken.empty() && !smartList.empty()) return std::nullopt;
    if (statusToken == "issued") return KeptCountPart{"issued"};
    if (!statusToken.empty()) {
        const std::string part = "status:" + statusToken;
        for (const auto& shown : collection_count_tally_detail::kShownParts) {
            if (part == shown.part) return KeptCountPart{part};
        }
        return std::nullopt;
    }
    if (smartList == "popular") return KeptCountPart{"copied"};
    if (smartList == "no_copies") return KeptCountPart{"copied", true};
    if (smartList == "missing_identifiers") return KeptCountPart{"unidentified"};
    return std::nullopt;
}

std::optional<std::map<std::string, std::int64_t>> keptFilteredCollectionCountsByType(
    sqlite::Connection& db, const std::string& tenantId, const std::optional<std::vector<std::string>>& libraryIds,
    const std::optional<KeptCountPart>& narrowed) {
    if (!collection_count_tally_detail::ready(db)) return std::nullopt;
    sqlite::Params args;
    std::string sql;
    if (!narrowed) {
        sql = "SELECT material_type_key, SUM(item_count) AS item_count FROM " +
              std::string(collection_count_tally_detail::kTally) + " WHERE tenant_id = ? AND part = 'shown'";
    } else if (narrowed->complement) {
        sql = "SELECT material_type_key, SUM(CASE WHEN part = 'shown' THEN item_count ELSE -item_count END) AS "
              "item_count FROM " +
              std::string(collection_count_tally_detail::kTally) + " WHERE tenant_id = ? AND part IN ('shown', ?)";
    } else {
        sql = "SELECT material_type_key, SUM(item_count) AS item_count FROM " +
              std::string(collection_count_tally_detail::kTally) + " WHERE tenant_id = ? AND part = ?";
    }
    args.emplace_back(tenantId);
    if (narrowed) args.emplace_back(narrowed->part);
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
