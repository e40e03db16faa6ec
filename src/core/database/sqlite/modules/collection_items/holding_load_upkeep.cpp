#include "core/database/sqlite/modules/collection_items/holding_load_upkeep.h"

#include <array>
#include <variant>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

// The insert triggers that write to the new holding row itself, with the column each one fills.
struct RowTrigger {
    const char* name;
    const char* column;
    std::string (*value)();
};

const std::array<RowTrigger, 3> kRowTriggers = {{
    {"library_catalogs_list_sort_insert", "list_sort_title",
     [] { return migrations::collectionListSortTitleValue("library_catalogs.rowid"); }},
    {"collection_department_0", "reporting_department",
     [] { return migrations::collectionDepartmentValue("library_catalogs"); }},
    {"library_catalogs_category_insert", "recorded_category",
     [] { return migrations::collectionCategoryValue("library_catalogs"); }},
}};

// The report tally's recount of a new holding, and the recount a change of its fields starts.
constexpr const char* kTallyInsertTrigger = "copy_report_tally_v1_holdings_insert";
constexpr const char* kTallyUpdateTrigger = "copy_report_tally_v1_holdings_update";

std::string triggerSql(sqlite::Connection& db, const char* name) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name});
    const auto* text = sql ? std::get_if<std::string>(&sql->storage()) : nullptr;
    return text != nullptr ? *text : std::string();
}

}  // namespace

HoldingLoadUpkeep::HoldingLoadUpkeep(sqlite::Connection& db) : _db(db) {
    if (!db.inTransaction() || !db.tableExists("library_catalogs")) return;
    const auto last = db.queryValue("SELECT COALESCE(MAX(rowid), 0) FROM library_catalogs");
    const auto* rowId = last ? std::get_if<std::int64_t>(&last->storage()) : nullptr;
    _lastRowId = rowId != nullptr ? *rowId : 0;
    std::vector<const char*> names;
    for (const auto& trigger : kRowTriggers) names.push_back(trigger.name);
    names.push_back(kTallyInsertTrigger);
    for (const char* name : names) {
        std::string sql = triggerSql(db, name);
        if (sql.empty()) continue;
        db.execute("DROP TRIGGER " + sqlite::quoteIdentifier(name));
        _triggers.push_back({name, std::move(sql)});
    }
    _active = true;
}

bool HoldingLoadUpkeep::paused(const char* name) const {
    for (const auto& trigger : _triggers) {
        if (trigger.name == name) return true;
    }
    return false;
}

void HoldingLoadUpkeep::restore(std::vector<PausedTrigger>& triggers) {
    for (const auto& trigger : triggers) _db.execute(trigger.sql);
    triggers.clear();
}

void HoldingLoadUpkeep::finish() {
    if (!_active) return;
    _active = false;
    const std::string newRows = "rowid > " + std::to_string(_lastRowId);
    std::string sets;
    for (const auto& trigger : kRowTriggers) {
        if (!paused(trigger.name)) continue;
        sets += std::string(sets.empty() ? "" : ", ") + trigger.column + " = " + trigger.value();
    }
    const bool tally = paused(kTallyInsertTrigger);
    std::vector<PausedTrigger> tallyUpdate;
    if (tally && !sets.empty()) {
        // The recount below covers what the fields' change would start for each row.
        if (std::string sql = triggerSql(_db, kTallyUpdateTrigger); !sql.empty()) {
            _db.execute("DROP TRIGGER " + sqlite::quoteIdentifier(kTallyUpdateTrigger));
            tallyUpdate.push_back({kTallyUpdateTrigger, std::move(sql)});
        }
    }
    restore(_triggers);
    if (!sets.empty()) _db.execute("UPDATE library_catalogs SET " + sets + " WHERE " + newRows);
    restore(tallyUpdate);
    if (tally) recountCopyReportTallyHoldings(_db, "(SELECT id FROM library_catalogs WHERE " + newRows + ")");
}

}  // namespace shelvora::collection
