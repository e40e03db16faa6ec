#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"
#include "core/database/sqlite/kept_tally.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {
// Named apart: this file is compiled together with others of the catalogue.
namespace copy_report_tally_detail {
namespace {

constexpr const char* kHoldings = "copy_report_tally_holdings";

// Bump the version in the names when the text of a trigger or of the tally changes: triggers of
// another version are dropped and the tally counted again.
constexpr std::array<std::string_view, 9> kTriggers = {
    "copy_report_tally_v3_copies_insert",   "copy_report_tally_v3_copies_update",
    "copy_report_tally_v3_copies_delete",   "copy_report_tally_v3_holdings_insert",
    "copy_report_tally_v3_holdings_update", "copy_report_tally_v3_holdings_delete",
    "copy_report_tally_v3_records_insert",  "copy_report_tally_v3_records_update",
    "copy_report_tally_v3_records_delete"};

// The copy columns a tally row is told by; a write to any other column leaves the tally alone.
constexpr std::array<const char*, 7> kCopyColumns = {"tenant_id", "library_id", "library_catalog_id", "status",
                                                     "deleted_at", "no_arrival", "acquisition_cost_minor"};
constexpr std::array<const char*, 6> kHoldingColumns = {"id", "catalog_id", "deleted_at", "material_type_key",
                                                        "recorded_category", "reporting_department"};

// The tally's key and counts, from the copy values `cp` (a row or alias) and the holding values `h`.
std::string tallyColumns() {
    return "tally_key, tenant_id, library_id, status, material_type_key, recorded_category, reporting_department, "
           "copies, costed_copies, cost_minor";
}

std::string keyValues(const std::string& cp, const std::string& h) {
    return "quote(" + cp + ".tenant_id) || ',' || quote(" + cp + ".library_id) || ',' || quote(" + cp +
           ".status) || ',' || quote(" + h + ".material_type_key) || ',' || quote(" + h +
           ".recorded_category) || ',' || quote(" + h + ".reporting_department), " + cp + ".tenant_id, " + cp +
           ".library_id, " + cp + ".status, " + h + ".material_type_key, " + h + ".recorded_category, " + h +
           ".reporting_department";
}

std::string upsert() {
    return " ON CONFLICT (tally_key) DO UPDATE SET copies = copies + excluded.copies, costed_copies = costed_copies + "
           "excluded.costed_copies, cost_minor = cost_minor + excluded.cost_minor;";
}

std::string countedCopy(const std::string& cp) {
    return cp + ".deleted_at IS NULL AND " + cp + ".no_arrival = 0";
}

// Adds `sign` times the copy row `row` (NEW or OLD) when it counts.
std::string copyStep(const std::string& row, const std::string& sign) {
    return "INSERT INTO copy_report_tally (" + tallyColumns() + ") SELECT " + keyValues(row, "h") + ", " + sign +
           ", " + sign + " * (" + row + ".acquisition_cost_minor IS NOT NULL), " + sign + " * IFNULL(" + row +
           ".acquisition_cost_minor, 0) FROM " + kHoldings + " h WHERE h.library_catalog_id = " + row +
           ".library_catalog_id AND " + countedCopy(row) + upsert();
}

// Adds `sign` times the counted copies of the holdings whose ids `holdings` lists, under the key
// values they are counted under now.
std::string moveCopies(const std::string& holdings, const std::string& sign) {
    return "INSERT INTO copy_report_tally (" + tallyColumns() + ") SELECT " + keyValues("cp", "h") + ", " + sign +
           " * COUNT(*), " + sign + " * COUNT(cp.acquisition_cost_minor), " + sign +
           " * IFNULL(SUM(cp.acquisition_cost_minor), 0) FROM " + kHoldings +
           " h JOIN copies cp ON cp.library_catalog_id = h.library_catalog_id WHERE h.library_catalog_id IN " +
           holdings + " AND " + countedCopy("cp") +
           " GROUP BY cp.tenant_id, cp.library_id, cp.status, h.material_type_key, h.recorded_category, "
           "h.reporting_department" + upsert();
}

// The holdings of `holdings` (or of their rowids `rowids`) whose copies count, as they stand now.
std::string countedHoldings(const std::string& holdings, const std::string& rowids = {}) {
    const std::string which = rowids.empty() ? "lc.id IN " + holdings : "lc.rowid IN " + rowids;
    return std::string("INSERT INTO ") + kHoldings +
           " (library_catalog_id, material_type_key, recorded_category, reporting_department) SELECT lc.id, "
           "lc.material_type_key, lc.recorded_category, lc.reporting_department FROM library_catalogs lc WHERE " +
           which + " AND lc.deleted_at IS NULL AND EXISTS (SELECT 1 FROM catalogs c WHERE c.id = "
           "lc.catalog_id) ON CONFLICT (library_catalog_id) DO NOTHING;";
}

// Counts the holdings' copies under the holdings' values now.
std::string countHoldings(const std::string& holdings, const std::string& rowids = {}) {
    return countedHoldings(holdings, rowids) + " " + moveCopies(holdings, "1");
}

// Takes the holdings' copies out under the values they were counted under and counts them again
// under the holdings' values now. It reads the rows as they stand, not OLD or NEW, so it gives the
// same tally whenever it runs.
std::string recountHoldings(const std::string& holdings, const std::string& rowids = {}) {
    return moveCopies(holdings, "-1") + " DELETE FROM " + kHoldings + " WHERE library_catalog_id IN " + holdings +
           "; " + countHoldings(holdings, rowids);
}

std::string updateOf(const std::vector<const char*>& columns) { return sqlite::updateOfColumns(columns); }

std::string changed(const std::vector<const char*>& columns) { return " WHEN " + sqlite::anyColumnChanged(columns); }

struct Trigger {
    std::string_view name;
    std::string sql;
};

std::vector<Trigger> triggers() {
    const std::vector<const char*> copyColumns(kCopyColumns.begin(), kCopyColumns.end());
    const std::vector<const char*> holdingColumns(kHoldingColumns.begin(), kHoldingColumns.end());
    const auto create = [](std::string_view name, const std::string& event, const std::string& body) {
        return Trigger{name, "CREATE TRIGGER " + std::string(name) + " AFTER " + event + " FOR EACH ROW" + body};
    };
    const std::string recordHoldings = "(SELECT lc.id FROM library_catalogs lc WHERE lc.catalog_id IN ";
    return {
        create(kTriggers[0], "INSERT ON copies", " BEGIN " + copyStep("NEW", "1") + " END"),
        create(kTriggers[1], "UPDATE" + updateOf(copyColumns) + " ON copies",
               changed(copyColumns) + " BEGIN " + copyStep("OLD", "-1") + " " + copyStep("NEW", "1") + " END"),
        create(kTriggers[2], "DELETE ON copies", " BEGIN " + copyStep("OLD", "-1") + " END"),
        // A bulk write of holdings counts its holdings again once at its end.
        create(kTriggers[3], "INSERT ON library_catalogs",
               " WHEN " + holdingUpkeepNotDeferred() + " BEGIN " + recountHoldings("(NEW.id)") + " END"),
        create(kTriggers[4], "UPDATE" + updateOf(holdingColumns) + " ON library_catalogs",
               " WHEN " + holdingUpkeepNotDeferred() + " AND (" + changed(holdingColumns).substr(6) + ") BEGIN " +
                   recountHoldings("(OLD.id, NEW.id)") + " END"),
        create(kTriggers[5], "DELETE ON library_catalogs", " BEGIN " + recountHoldings("(OLD.id)") + " END"),
        // A new record with no holding yet (an import's) has nothing to count again.
        create(kTriggers[6], "INSERT ON catalogs",
               " WHEN " + recordHasHoldings("NEW.id") + " BEGIN " + recountHoldings(recordHoldings + "(NEW.id))") +
                   " END"),
        create(kTriggers[7], "UPDATE OF id ON catalogs",
               changed({"id"}) + " BEGIN " + recountHoldings(recordHoldings + "(OLD.id, NEW.id))") + " END"),
        create(kTriggers[8], "DELETE ON catalogs", " BEGIN " + recountHoldings(recordHoldings + "(OLD.id))") + " END"),
    };
}

constexpr std::array<const char*, 2> kTables = {kCopyReportTallyTable, kHoldings};
constexpr const char* kTriggerPrefix = "copy_report_tally_";

bool ready(sqlite::Connection& db) { return sqlite::tallyTablesAndTriggersPresent(db, kTables, kTriggerPrefix, kTriggers); }

void ensure(sqlite::Connection& db) {
    static constexpr std::array<const char*, 1> kRecordColumns = {"id"};
    if (!sqlite::tableHasColumns(db, "copies", kCopyColumns) ||
        !sqlite::tableHasColumns(db, "library_catalogs", kHoldingColumns) ||
        !sqlite::tableHasColumns(db, "catalogs", kRecordColumns)) {
        return;
    }
    if (ready(db)) return;

    // All or nothing: readers trust the tally once its triggers exist.
    sqlite::Savepoint savepoint(db, "copy_report_tally");
    ensureHoldingUpkeepDeferral(db);
    for (const auto& name : sqlite::triggersNamedFrom(db, kTriggerPrefix)) {
        // This version's triggers and those of earlier ones.
        db.execute("DROP TRIGGER IF EXISTS " + sqlite::quoteIdentifier(name));
    }
    db.execute(
        "CREATE TABLE IF NOT EXISTS copy_report_tally (tally_key TEXT NOT NULL PRIMARY KEY, tenant_id, library_id, "
        "status, material_type_key, recorded_category, reporting_department, copies INTEGER NOT NULL, costed_copies "
        "INTEGER NOT NULL, cost_minor INTEGER NOT NULL) WITHOUT ROWID");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_copy_report_tally_library ON copy_report_tally(tenant_id, library_id)");
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kHoldings +
               " (library_catalog_id TEXT NOT NULL PRIMARY KEY, material_type_key, recorded_category, "
               "reporting_department) WITHOUT ROWID");
    db.execute("DELETE FROM copy_report_tally");
    db.execute(std::string("DELETE FROM ") + kHoldings);
    db.execute(std::string("INSERT INTO ") + kHoldings +
               " (library_catalog_id, material_type_key, recorded_category, reporting_department) SELECT lc.id, "
               "lc.material_type_key, lc.recorded_category, lc.reporting_department FROM library_catalogs lc WHERE "
               "lc.id IS NOT NULL AND lc.deleted_at IS NULL AND EXISTS (SELECT 1 FROM catalogs c WHERE c.id = "
               "lc.catalog_id) ON CONFLICT (library_catalog_id) DO NOTHING");
    db.execute("INSERT INTO copy_report_tally (" + tallyColumns() + ") SELECT " + keyValues("cp", "h") +
               ", COUNT(*), COUNT(cp.acquisition_cost_minor), IFNULL(SUM(cp.acquisition_cost_minor), 0) FROM copies cp "
               "JOIN " + kHoldings + " h ON h.library_catalog_id = cp.library_catalog_id WHERE " + countedCopy("cp") +
               " GROUP BY 1" + upsert());
    for (const auto& trigger : triggers()) db.execute(trigger.sql);
    savepoint.release();
}

}  // namespace
}  // namespace copy_report_tally_detail

bool copyReportTallyReady(sqlite::Connection& db) { return copy_report_tally_detail::ready(db); }

std::string copyReportTallyTriggerSql(std::string_view name) {
    for (const auto& trigger : copy_report_tally_detail::triggers()) {
        if (trigger.name == name) return trigger.sql;
    }
    return {};
}

std::string copyReportTallyRecountSql(const std::string& holdings, const std::string& rowids) {
    return copy_report_tally_detail::recountHoldings(holdings, rowids);
}

void ensureCopyReportTally(sqlite::Connection& db) { copy_report_tally_detail::ensure(db); }

std::string copyReportTallyCountSql(const std::string& holdings, const std::string& rowids) {
    return copy_report_tally_detail::countHoldings(holdings, rowids);
}

bool copyReportTallyCountsAnyOf(sqlite::Connection& db, const std::string& holdings) {
    return db
        .queryValue(std::string("SELECT 1 FROM ") + copy_report_tally_detail::kHoldings +
                    " WHERE library_catalog_id IN " + holdings + " LIMIT 1")
        .has_value();
}

std::array<std::string_view, 2> copyReportTallyCopyTriggers() {
    return {copy_report_tally_detail::kTriggers[0], copy_report_tally_detail::kTriggers[1]};
}

// A copy's insert adds it as it was written and each change after moves it from what it was to
// what it became: together, the copy as it stands. Only copies of holdings counted meanwhile add
// anything, and a load into a library of its own has none of those.
void countCopiesInRowids(sqlite::Connection& db, std::int64_t first, std::int64_t last) {
    using namespace copy_report_tally_detail;
    if (!db.queryValue(std::string("SELECT 1 FROM ") + kHoldings + " LIMIT 1")) return;
    db.execute("INSERT INTO copy_report_tally (" + tallyColumns() + ") SELECT " + keyValues("cp", "h") +
                   ", COUNT(*), COUNT(cp.acquisition_cost_minor), IFNULL(SUM(cp.acquisition_cost_minor), 0) FROM "
                   "copies cp JOIN " + kHoldings + " h ON h.library_catalog_id = cp.library_catalog_id WHERE cp.rowid "
                   "BETWEEN ? AND ? AND " + countedCopy("cp") + " GROUP BY 1" + upsert(),
               {first, last});
}

}  // namespace shelvora::collection
