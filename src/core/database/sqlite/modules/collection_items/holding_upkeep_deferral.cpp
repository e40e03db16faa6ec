#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/modules/collection_items/holding_subjects.h"
#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"
#include "core/database/sqlite/changed_page_writeout.h"
#include "core/database/sqlite/rowid_ranges.h"
#include "core/database/sqlite/triggers_set_aside.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

constexpr const char* kMarker = "holding_upkeep_deferral";
constexpr const char* kPendingIds = "(SELECT library_catalog_id FROM holding_upkeep_pending)";
// The same holdings' rowids. Read by rowid, in its order, the holdings come in the table's order:
// by id, in the order of their keys, one table page each, which out of the page cache is a read
// from the file per holding.
constexpr const char* kPendingRowids =
    "(SELECT p.rowid FROM library_catalogs p WHERE p.id IN (SELECT library_catalog_id FROM holding_upkeep_pending))";

bool hasColumn(const std::vector<std::string>& columns, const char* name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// How many holdings one statement of the deferral's end writes at most. Inside the bulk write's
// transaction a statement keeps a copy of each page it changes in memory until it ends, which for
// a whole library's holdings (a publication) grows with the library: about 11 MiB per batch here.
constexpr std::size_t kHoldingsPerStatement = 25000;

// How many times the page cache a store holds before the batches write their changed pages out.
constexpr int kWriteOutStoreToCache = 4;

}  // namespace

namespace {

template <typename HasColumn>
std::vector<std::pair<std::string, std::string>> ownValuesOf(const HasColumn& has) {
    std::vector<std::pair<std::string, std::string>> values;
    const auto add = [&](const char* column, std::string value) {
        if (has(column)) values.emplace_back(column, std::move(value));
    };
    add("recorded_category", migrations::collectionLibraryCategoryValue("lc"));
    add("reporting_department", migrations::collectionDepartmentValue("lc"));
    add("list_sort_title", migrations::collectionListSortTitleOfHolding());
    return values;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> holdingOwnValues(sqlite::Connection& db) {
    const auto columns = db.columnNames("library_catalogs");
    return ownValuesOf([&](const char* column) { return hasColumn(columns, column); });
}

std::string holdingInsertWithOwnValuesSql(sqlite::Connection& db) {
    std::string columns, values;
    for (const auto& [column, value] :
         ownValuesOf([&](const char* column) { return db.columnInLoadedSchema("library_catalogs", column); })) {
        columns += ", " + column;
        values += ", " + value;
    }
    return "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
           "catalog_id, material_type_key, local_metadata_json, acquisition_defaults_json, created_at, updated_at" +
           columns + ") SELECT lc.*" + values +
           " FROM (SELECT ? AS id, ? AS library_catalog_uuid, ? AS tenant_id, ? AS library_id, ? AS "
           "tenant_catalog_id, ? AS catalog_id, ? AS material_type_key, ? AS local_metadata_json, ? AS "
           "acquisition_defaults_json, ? AS created_at, ? AS updated_at) lc";
}

// Works out, for every noted holding, what its per-row triggers would have written: first the
// holding's own values, then its copies' costs from its defaults, then its part of the kept tally,
// which reads both. Each value is written only where the step that keeps it is in place. More
// holdings than one batch are taken in ranges of their rowids, each range through all three
// statements before the next: every holding is in one range and each statement touches only its
// range's holdings and their copies, so the same rows get the same values, and in a library larger
// than the page cache the later statements find the range's holdings and copies still in it.
void finishHoldingUpkeep(sqlite::Connection& db, std::size_t holdingsPerStatement,
                         std::optional<std::int64_t> lastCopyBefore, HoldingOwnValues ownValues) {
    const std::string pending = kPendingIds;
    // One statement for all of them while they fit in one batch (a bulk import's), else one per
    // range of rowids; the unary plus keeps the engine on the range rather than looking every
    // pending id up again for each range.
    const auto ranges = sqlite::rowidRanges(db, "SELECT rowid FROM library_catalogs WHERE id IN " + pending,
                                            holdingsPerStatement);
    std::vector<std::optional<sqlite::RowidRange>> batches(1);
    if (ranges.size() > 1) batches.assign(ranges.begin(), ranges.end());
    const auto holdings = [&](const std::optional<sqlite::RowidRange>& batch, const std::string& alias) {
        const std::string among = alias + "id IN " + pending;
        return batch ? sqlite::rowidBetween(alias + "rowid", *batch) + " AND +" + among : among;
    };
    const auto holdingColumns = db.columnNames("library_catalogs");
    // The holdings' own values, each row written only where one of them differs: a row inserted
    // with its values (a bulk import's) is left alone, and so are its five index entries.
    std::string values, assignments, differs;
    int valueCount = 0;
    for (const auto& [column, value] : ownValues == HoldingOwnValues::workedOut
                                           ? holdingOwnValues(db)
                                           : std::vector<std::pair<std::string, std::string>>{}) {
        const std::string name = "v" + std::to_string(valueCount++);
        values += ", " + value + " AS " + name;
        assignments += (assignments.empty() ? "" : ", ") + column + " = s." + name;
        differs += (differs.empty() ? "" : " OR ") + ("library_catalogs." + column) + " IS NOT s." + name;
    }
    // Copies written after the holdings need nothing here: without any before them, no statement.
    // The unary plus keeps the engine on the holdings' copies rather than on a range of copies.
    std::string copiesBefore;
    if (lastCopyBefore) copiesBefore = " AND +cp.rowid <= " + std::to_string(*lastCopyBefore);
    const bool costs = hasColumn(db.columnNames("copies"), "acquisition_cost_minor") &&
                       hasColumn(holdingColumns, "acquisition_defaults_json") &&
                       (!lastCopyBefore || db.queryValue("SELECT 1 FROM copies WHERE rowid <= ? LIMIT 1",
                                                         {*lastCopyBefore}));
    // Holdings the tally does not count yet (a bulk write's new ones) have nothing to take out,
    // and the take-out would read every one of them twice more. Only a batch's own statements
    // count its holdings, so what holds before the first batch holds for every one.
    const bool tally = copyReportTallyReady(db);
    const auto recount = tally && copyReportTallyCountsAnyOf(db, pending) ? &copyReportTallyRecountSql
                                                                          : &copyReportTallyCountSql;
    const bool subjects = holdingSubjectsReady(db);
    // Each statement reads, by key, trees that grow with the library: the pending ids, the records
    // and organization records, the copies by holding, the subjects and the tally's holdings, a
    // random page of each per holding. In a store several times the page cache, the loads before
    // leave it nine tenths full of changed pages, which it cannot recycle, and each statement
    // changes a batch's rows on top: those reads were served by the last tenth and went back to the
    // file again and again (4.2M pages for 1M holdings in the publication's cache). Written out
    // before the first batch and after each statement, the whole cache serves them (0.3M). In a
    // smaller store they fit beside the changed pages, and the pages written out would only be
    // written again later.
    const bool writeOut = batches.size() > 1 && sqlite::storeOutgrowsPageCache(db, kWriteOutStoreToCache);
    const auto run = [&](const std::string& sql) {
        db.execute(sql);
        if (writeOut) sqlite::writeOutChangedPages(db);
    };
    if (writeOut) sqlite::writeOutChangedPages(db);
    for (const auto& batch : batches) {
        if (!assignments.empty()) {
            run("UPDATE library_catalogs SET " + assignments + " FROM (SELECT lc.rowid AS r" + values +
                " FROM library_catalogs lc WHERE " +
                (batch ? holdings(batch, "lc.") : std::string("lc.rowid IN ") + kPendingRowids) +
                ") s WHERE library_catalogs.rowid = s.r AND (" + differs + ")");
        }
        if (costs) {
            run("UPDATE copies SET acquisition_cost_minor = s.v FROM (SELECT cp.rowid AS r, " +
                copyAcquisitionCostValue("cp.copy_metadata_json", "d.acquisition_defaults_json") +
                " AS v FROM library_catalogs d JOIN copies cp ON cp.library_catalog_id = d.id WHERE " +
                holdings(batch, "d.") + copiesBefore +
                ") s WHERE copies.rowid = s.r AND copies.acquisition_cost_minor IS NOT s.v");
        }
        if (subjects) {
            run(holdingSubjectsRefreshSql(batch ? "(SELECT id FROM library_catalogs WHERE " + holdings(batch, "") + ")"
                                                : pending));
        }
        if (tally) {
            run(batch ? recount("(SELECT id FROM library_catalogs WHERE " + holdings(batch, "") + ")",
                                "(SELECT rowid FROM library_catalogs WHERE " + holdings(batch, "") + ")")
                      : recount(pending, kPendingRowids));
        }
    }
    db.execute("DELETE FROM holding_upkeep_pending");
    db.execute(std::string("DELETE FROM ") + kMarker);
}

namespace {

void finishDeferral(sqlite::Connection& db) { finishHoldingUpkeep(db, kHoldingsPerStatement); }

}  // namespace

std::string holdingUpkeepNotDeferred() { return std::string("NOT EXISTS (SELECT 1 FROM ") + kMarker + ")"; }

bool dropTriggerWithoutHoldingUpkeepCondition(sqlite::Connection& db, const std::string& name) {
    return dropTriggerWithout(db, name, kMarker);
}

std::string holdingInsertTriggerWhen(sqlite::Connection& db, const std::string& name, const std::string& column,
                                     const std::string& value) {
    const std::string differs = "NEW." + column + " IS NOT ";
    if (!dropTriggerWithoutHoldingUpkeepCondition(db, name)) dropTriggerWithout(db, name, differs);
    return " WHEN " + holdingUpkeepNotDeferred() + " AND " + differs + value;
}

void ensureHoldingUpkeepDeferral(sqlite::Connection& db) {
    if (!db.tableExists("library_catalogs")) return;
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kMarker + " (id INTEGER PRIMARY KEY CHECK (id = 1))");
    db.execute("CREATE TABLE IF NOT EXISTS holding_upkeep_pending (library_catalog_id TEXT PRIMARY KEY) WITHOUT ROWID");
    const std::string deferred = std::string(" WHEN EXISTS (SELECT 1 FROM ") + kMarker + ") BEGIN ";
    const std::string note = "INSERT OR IGNORE INTO holding_upkeep_pending (library_catalog_id) VALUES ";
    db.execute("CREATE TRIGGER IF NOT EXISTS holding_upkeep_note_insert AFTER INSERT ON library_catalogs" + deferred +
               note + "(NEW.id); END");
    // A holding changed during the deferral (a restored one) is worked out again at its end.
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS holding_upkeep_note_update AFTER UPDATE ON library_catalogs" + deferred + note +
        "(OLD.id); " + note + "(NEW.id); END");
    if (!db.inTransaction() && db.queryValue(std::string("SELECT 1 FROM ") + kMarker + " LIMIT 1")) {
        finishDeferral(db);
    }
}

HoldingUpkeepDeferral::HoldingUpkeepDeferral(sqlite::Connection& db)
    : SearchTextDeferral(db, kMarker, &finishDeferral), _db(db) {}

void HoldingUpkeepDeferral::holdingsWritten() {
    if (!sqlite::storedTriggerSql(_db, kCopyAcquisitionCostInsertTrigger)) return;
    const auto last = _db.queryValue("SELECT IFNULL(MAX(rowid), 0) FROM copies");
    const auto* rowid = last ? std::get_if<std::int64_t>(&last->storage()) : nullptr;
    // Past this the engine picks new rowids at random, and later copies are not the higher ones.
    if (rowid != nullptr && *rowid < (std::int64_t{1} << 62)) _lastCopyBefore = *rowid;
}

void HoldingUpkeepDeferral::finish() {
    if (release()) finishHoldingUpkeep(_db, kHoldingsPerStatement, _lastCopyBefore, _ownValues);
}

}  // namespace shelvora::collection
