#include "core/database/sqlite/modules/collection_items/copy_report_values.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/counted_copy_sql.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

// Report values of each copy: its stored acquisition cost and no-arrival mark, and the indexes a
// report over a library's copies reads instead of its tables.

namespace {

constexpr const char* kCostColumn = "acquisition_cost_minor";
constexpr std::array<std::string_view, 4> kCostTriggers = {
    kCopyAcquisitionCostInsertTrigger, "copies_acquisition_cost_update", "library_catalogs_acquisition_cost_insert",
    "library_catalogs_acquisition_cost_update"};
constexpr std::array<const char*, 4> kPriceKeys = {"pricePerCopy", "price", "purchasePrice", "cost"};

// The non-blank text at `path` of the JSON text `j`; NULL when `j` is no JSON.
std::string priceText(const std::string& j, const std::string& path) {
    return "(CASE WHEN json_valid(" + j + ") THEN COALESCE(NULLIF(TRIM(CAST(json_extract(" + j + ", '" + path +
           "') AS TEXT)), ''), NULL) END)";
}

// Whether the text may name a price key: every key holds "rice" or "cost", and a key may be
// spelled with escapes. Most copies record no price and are settled by this search alone.
std::string mayNamePrice(const std::string& m) {
    return "(instr(" + m + ", 'rice') > 0 OR instr(" + m + ", 'cost') > 0 OR instr(" + m + ", '\\') > 0)";
}

bool costColumnExists(sqlite::Connection& db, const char* table, const char* column) {
    const auto columns = db.columnNames(table);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

bool costTriggersExist(sqlite::Connection& db) {
    return db
        .queryValue("SELECT 1 WHERE (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?, ?, "
                    "?)) = 4",
                    {kCostTriggers[0], kCostTriggers[1], kCostTriggers[2], kCostTriggers[3]})
        .has_value();
}

}  // namespace

std::string copyAcquisitionCostValue(const std::string& copyMetadata, const std::string& defaults) {
    std::string first = "COALESCE(";
    bool any = false;
    for (const char* key : kPriceKeys) {
        first += std::string(any ? ", " : "") + priceText(copyMetadata, std::string("$.") + key) + ", " +
                 priceText(defaults, std::string("$.copyFields.") + key);
        any = true;
    }
    first += ")";
    return "(CASE WHEN " + mayNamePrice(copyMetadata) + " OR " + mayNamePrice(defaults) + " THEN (CASE WHEN " +
           first + " IS NULL THEN NULL ELSE CAST(ROUND(CAST(REPLACE(" + first +
           ", ',', '') AS REAL) * 100) AS INTEGER) END) END)";
}

static void ensureCopyAcquisitionCost(sqlite::Connection& db) {
    if (!db.tableExists("copies") || !db.tableExists("library_catalogs")) return;
    for (const char* needed : {"copy_metadata_json", "library_catalog_id"}) {
        if (!costColumnExists(db, "copies", needed)) return;
    }
    if (!costColumnExists(db, "library_catalogs", "acquisition_defaults_json")) return;
    // A bulk write of holdings works the new rows' copies out once at its end. A holding insert
    // trigger of an earlier version is only made again: the values it kept are current.
    ensureHoldingUpkeepDeferral(db);
    const bool earlierForm = dropTriggerWithoutHoldingUpkeepCondition(db, std::string(kCostTriggers[2]));
    const std::string holdingInsertWhen = " WHEN " + holdingUpkeepNotDeferred();
    const std::string fromDefaults =
        copyAcquisitionCostValue("copies.copy_metadata_json", "NEW.acquisition_defaults_json");
    const std::string refreshCopies = " BEGIN UPDATE copies SET " + std::string(kCostColumn) + " = " + fromDefaults +
                                      " WHERE library_catalog_id = NEW.id AND " + kCostColumn + " IS NOT " +
                                      fromDefaults + "; END";
    const auto createHoldingInsertTrigger = [&] {
        db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kCostTriggers[2]) + " AFTER INSERT ON library_catalogs" +
                   holdingInsertWhen + refreshCopies);
    };
    if (earlierForm && costColumnExists(db, "copies", kCostColumn)) createHoldingInsertTrigger();
    if (costColumnExists(db, "copies", kCostColumn) && costTriggersExist(db)) return;

    // All or nothing: readers trust the column once it exists.
    sqlite::Savepoint savepoint(db, "copy_acquisition_cost");
    if (!costColumnExists(db, "copies", kCostColumn)) {
        db.execute(std::string("ALTER TABLE copies ADD COLUMN ") + kCostColumn + " INTEGER");
    }
    const std::string column = kCostColumn;
    // A copy written while the triggers were missing may carry a stale value: every copy is
    // checked once, and only the copies whose value differs are written. Each holding is read once
    // a copy.
    db.execute("UPDATE copies SET " + column + " = s.v FROM (SELECT cp.rowid AS r, " +
               copyAcquisitionCostValue("cp.copy_metadata_json", "d.acquisition_defaults_json") +
               " AS v FROM copies cp LEFT JOIN library_catalogs d ON d.id = cp.library_catalog_id) s WHERE "
               "copies.rowid = s.r AND copies." + column + " IS NOT s.v");

    // Only a copy that may name a price, whose holding's defaults may, or that holds a value is
    // looked at again; one that already carries the right value writes nothing more.
    const std::string value = copyAcquisitionCostValue("NEW.copy_metadata_json", "d.acquisition_defaults_json");
    const std::string refreshCopy =
        " WHEN " + mayNamePrice("NEW.copy_metadata_json") + " OR NEW." + column +
        " IS NOT NULL OR EXISTS (SELECT 1 FROM library_catalogs d WHERE d.id = NEW.library_catalog_id AND " +
        mayNamePrice("d.acquisition_defaults_json") + ") BEGIN UPDATE copies SET " + column + " = (SELECT " + value +
        " FROM (SELECT NEW.library_catalog_id AS id) k LEFT JOIN library_catalogs d ON d.id = k.id) WHERE rowid = "
        "NEW.rowid AND " + column + " IS NOT (SELECT " + value +
        " FROM (SELECT NEW.library_catalog_id AS id) k LEFT JOIN library_catalogs d ON d.id = k.id); END";
    db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kCostTriggers[0]) + " AFTER INSERT ON copies" + refreshCopy);
    db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kCostTriggers[1]) +
               " AFTER UPDATE OF copy_metadata_json, library_catalog_id, " + column + " ON copies" + refreshCopy);
    // A holding's defaults reach every copy of it, also copies stored before their holding.
    createHoldingInsertTrigger();
    db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kCostTriggers[3]) +
               " AFTER UPDATE OF acquisition_defaults_json, id ON library_catalogs" + refreshCopies);
    savepoint.release();
}

namespace {

constexpr const char* kNoArrivalColumn = "no_arrival";
constexpr std::array<std::string_view, 2> kNoArrivalTriggers = {"copies_no_arrival_insert", "copies_no_arrival_update"};

bool noArrivalColumnExists(sqlite::Connection& db, const char* column) {
    const auto columns = db.columnNames("copies");
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

}  // namespace

std::string noArrivalValue(const std::string& row) {
    // The counted-copy condition names the row "cp"; its literals hold no "cp.".
    std::string sql(kIsNoArrivalCopySql);
    for (auto at = sql.find("cp."); at != std::string::npos; at = sql.find("cp.", at + row.size() + 1)) {
        sql.replace(at, 2, row);
    }
    return "(CASE WHEN " + sql + " THEN 1 ELSE 0 END)";
}

static void ensureCopyNoArrivalFlag(sqlite::Connection& db) {
    if (!db.tableExists("copies")) return;
    for (const char* needed : {"copy_metadata_json", "shelf_location", "status"}) {
        if (!noArrivalColumnExists(db, needed)) return;
    }
    const bool triggers =
        db.queryValue("SELECT 1 WHERE (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?)) = 2",
                      {kNoArrivalTriggers[0], kNoArrivalTriggers[1]})
            .has_value();
    if (noArrivalColumnExists(db, kNoArrivalColumn) && triggers) return;

    // All or nothing: readers trust the column once it exists.
    sqlite::Savepoint savepoint(db, "copy_no_arrival_flag");
    if (!noArrivalColumnExists(db, kNoArrivalColumn)) {
        db.execute(std::string("ALTER TABLE copies ADD COLUMN ") + kNoArrivalColumn + " INTEGER NOT NULL DEFAULT 0");
    }
    // A copy written while the triggers were missing may carry a stale value: every copy is
    // checked once, and only the copies whose value differs are written.
    const std::string value = noArrivalValue("copies");
    db.execute(std::string("UPDATE copies SET ") + kNoArrivalColumn + " = " + value + " WHERE " + kNoArrivalColumn + " IS NOT " + value);

    const std::string newValue = noArrivalValue("NEW");
    const std::string refresh = std::string(" WHEN NEW.") + kNoArrivalColumn + " IS NOT " + newValue +
                                " BEGIN UPDATE copies SET " + kNoArrivalColumn + " = " + newValue + " WHERE rowid = NEW.rowid; END";
    db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kNoArrivalTriggers[0]) + " AFTER INSERT ON copies" + refresh);
    db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kNoArrivalTriggers[1]) +
               " AFTER UPDATE OF copy_metadata_json, shelf_location, status, " + kNoArrivalColumn + " ON copies" + refresh);
    savepoint.release();
}

void ensureCopyReportValues(sqlite::Connection& db) {
    if (!db.tableExists("copies") || !db.tableExists("library_catalogs")) return;
    ensureCopyAcquisitionCost(db);
    ensureCopyNoArrivalFlag(db);
    const auto copyColumns = db.columnNames("copies");
    for (const char* needed : {"tenant_id", "library_id", "deleted_at", "acquisition_cost_minor", "no_arrival"}) {
        if (std::find(copyColumns.begin(), copyColumns.end(), needed) == copyColumns.end()) return;
    }
    const auto holdingColumns = db.columnNames("library_catalogs");
    for (const char* needed : {"deleted_at", "material_type_key", "catalog_id"}) {
        if (std::find(holdingColumns.begin(), holdingColumns.end(), needed) == holdingColumns.end()) return;
    }
    // The columns of the condition come last so that the index alone answers the read.
    sqlite::createIndexWithStatistics(db, "idx_copies_report_scan",
                                      "copies(tenant_id, library_id, id, library_catalog_id, status, "
                                      "acquisition_cost_minor, deleted_at, no_arrival) WHERE deleted_at IS NULL AND "
                                      "no_arrival = 0");
    // The figures and groups of a library's copies add the copies up per holding and status first,
    // in this order, so each holding is joined once per status rather than once per copy.
    sqlite::createIndexWithStatistics(db, kCopyReportTallyIndex, kCopyReportTallyIndexOn);
    // A long export filtered by status finds its copies here, in table order within a status,
    // instead of reading every copy of the library to test it (the filter compares lower case).
    // Created without figures of its own: figures read whole beside the sampled ones of the
    // library's other indexes would make it look the least selective of them.
    db.execute("CREATE INDEX IF NOT EXISTS idx_copies_report_status ON copies(tenant_id, library_id, lower(status)) "
               "WHERE deleted_at IS NULL AND no_arrival = 0");
    sqlite::createIndexWithStatistics(db, "idx_library_catalogs_report_scan",
                                      "library_catalogs(id, deleted_at, material_type_key, catalog_id)");
}

}  // namespace shelvora::collection
