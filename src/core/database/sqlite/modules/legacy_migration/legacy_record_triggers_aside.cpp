#include "core/database/sqlite/modules/legacy_migration/legacy_record_triggers_aside.h"

#include <array>
#include <limits>
#include <variant>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/modules/collection_items/holding_subjects.h"
#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"

namespace shelvora::legacy_store {
// Named apart: this file is compiled together with others of the publication.
namespace record_triggers_aside_detail {
namespace {

struct LoadTrigger {
    std::string_view table;
    std::string_view name;
    // The trigger's statement as this build makes it.
    std::string (*current)();
    // A table whose rows the trigger only works on: while it is empty the trigger does nothing.
    std::string_view emptyTable;
    // What the trigger does for every row past the rowid bound to it; nothing for one that only
    // works while emptyTable holds rows.
    std::string (*work)();
};

std::string countInsertTrigger() {
    return collection::collectionCountTallyTriggerSql(collection::kCollectionCountRecordInsertTrigger);
}
std::string countLinkTrigger() {
    return collection::collectionCountTallyTriggerSql(collection::kCollectionCountRecordLinkTrigger);
}
std::string reportInsertTrigger() { return collection::copyReportTallyTriggerSql("copy_report_tally_v3_records_insert"); }
std::string subjectsInsertTrigger() {
    return collection::holdingSubjectsTriggerSql(collection::kHoldingSubjectsRecordInsertTrigger);
}
std::string listSortInsertTrigger() {
    return "CREATE TRIGGER catalogs_list_sort_insert AFTER INSERT ON catalogs WHEN " +
           collection::recordHasHoldings("NEW.id") + " BEGIN UPDATE library_catalogs SET list_sort_title = " +
           migrations::collectionListSortTitleValue("library_catalogs.rowid") + " WHERE catalog_id = NEW.id; END";
}

std::string countRecords() {
    return collection::collectionCountTallyAddRecordsSql(
        "(SELECT id, tenant_id, catalog_id, material_type_key, detached_at FROM tenant_catalogs WHERE rowid > ?)");
}
std::string categoryOfRecords() {
    const std::string value = migrations::collectionCategoryValue("local_metadata_json");
    return "UPDATE tenant_catalogs SET recorded_category = " + value + " WHERE rowid > ? AND recorded_category IS NOT " +
           value;
}

constexpr std::array<LoadTrigger, 6> kLoadTriggers = {{
    {"tenant_catalogs", collection::kCollectionCountRecordInsertTrigger, &countInsertTrigger, "", &countRecords},
    {"tenant_catalogs", collection::kCollectionCountRecordLinkTrigger, &countLinkTrigger,
     collection::kCollectionCountUnlinkedTable, nullptr},
    {"tenant_catalogs", "tenant_catalogs_category_insert", &migrations::collectionOrganizationCategoryInsertTriggerSql,
     "", &categoryOfRecords},
    {"catalogs", "catalogs_list_sort_insert", &listSortInsertTrigger, "library_catalogs", nullptr},
    {"catalogs", "copy_report_tally_v3_records_insert", &reportInsertTrigger, "library_catalogs", nullptr},
    {"catalogs", collection::kHoldingSubjectsRecordInsertTrigger, &subjectsInsertTrigger, "library_catalogs", nullptr},
}};

}  // namespace
}  // namespace record_triggers_aside_detail

RecordTriggersAside::RecordTriggersAside(sqlite::Connection& db, std::string_view table) : _db(db) {
    using record_triggers_aside_detail::kLoadTriggers;
    bool listed = false;
    for (const auto& trigger : kLoadTriggers) listed = listed || trigger.table == table;
    if (!listed || !db.inTransaction()) return;
    // New rows are told by their rowids only while the engine gives each the next one up.
    const auto last = db.queryValue("SELECT max(rowid) FROM " + sqlite::quoteIdentifier(std::string(table)));
    const auto* rowid = last ? std::get_if<std::int64_t>(&last->storage()) : nullptr;
    _lastRowid = rowid != nullptr ? *rowid : 0;
    if (_lastRowid > std::numeric_limits<std::int64_t>::max() / 2) return;
    std::vector<std::string_view> names;
    for (const auto& trigger : kLoadTriggers) {
        if (trigger.table != table) continue;
        const auto stored = sqlite::storedTriggerSql(db, trigger.name);
        if (!stored || *stored != trigger.current()) continue;
        if (!trigger.emptyTable.empty()) {
            const std::string other(trigger.emptyTable);
            if (!db.tableExists(other) || db.queryValue("SELECT 1 FROM " + sqlite::quoteIdentifier(other) + " LIMIT 1")) {
                continue;
            }
        }
        names.push_back(trigger.name);
        if (trigger.work != nullptr) _statements.push_back(trigger.work());
    }
    if (!names.empty()) _triggers.emplace(db, names);
}

RecordTriggersAside::~RecordTriggersAside() {
    if (!_triggers || !_db.inTransaction()) return;
    try {
        restore();
    } catch (...) {
        // The caller is already failing; its rollback brings the triggers back.
    }
}

void RecordTriggersAside::restore() {
    for (const auto& statement : _statements) _db.execute(statement, {_lastRowid});
    _statements.clear();
    if (_triggers) _triggers->restore();
    _triggers.reset();
}

}  // namespace shelvora::legacy_store
