#include "core/database/sqlite/modules/collection_items/holding_subjects.h"

#include <array>
#include <string>
#include <vector>

#include "core/database/sqlite/kept_tally.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {
// Named apart: this file is compiled together with others of the catalogue.
namespace holding_subjects_detail {
namespace {

// Bump the version in the names when the text of a trigger or of the list changes: triggers of
// another version are dropped and the list filled again.
constexpr std::array<std::string_view, 6> kTriggers = {
    "holding_subjects_v1_holdings_insert", "holding_subjects_v1_holdings_update",
    "holding_subjects_v1_holdings_delete", kHoldingSubjectsRecordInsertTrigger,
    "holding_subjects_v1_records_update",  "holding_subjects_v1_records_delete"};
constexpr const char* kTriggerPrefix = "holding_subjects_";

// The holding and record columns a holding's subject is told by.
constexpr std::array<const char*, 6> kHoldingColumns = {"id",         "tenant_id",  "library_id",
                                                        "catalog_id", "deleted_at", "local_metadata_json"};
constexpr std::array<const char*, 2> kRecordColumns = {"id", "subjects_json"};

// The live holdings of `which` (a condition over lc) with their subject, as the reports read it.
std::string listed(const std::string& which) {
    return std::string("INSERT INTO ") + kHoldingSubjectsTable +
           " (library_catalog_id, tenant_id, library_id, subject) SELECT id, tenant_id, library_id, subject FROM "
           "(SELECT lc.id, lc.tenant_id, lc.library_id, " + ScopedCatalogSql::subject() +
           " AS subject FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id WHERE " + which +
           " AND lc.deleted_at IS NULL) WHERE typeof(subject) = 'text' AND TRIM(subject) <> '' "
           "ON CONFLICT (library_catalog_id) DO UPDATE SET tenant_id = excluded.tenant_id, library_id = "
           "excluded.library_id, subject = excluded.subject;";
}

std::string refresh(const std::string& holdings) {
    return std::string("DELETE FROM ") + kHoldingSubjectsTable + " WHERE library_catalog_id IN " + holdings + "; " +
           listed("lc.id IN " + holdings);
}

struct Trigger {
    std::string_view name;
    std::string sql;
};

std::vector<Trigger> triggers() {
    const auto create = [](std::string_view name, const std::string& event, const std::string& body) {
        return Trigger{name, "CREATE TRIGGER " + std::string(name) + " AFTER " + event + " FOR EACH ROW" + body};
    };
    const std::string ofRecord = "(SELECT lc.id FROM library_catalogs lc WHERE lc.catalog_id IN ";
    return {
        // A bulk write of holdings lists its holdings once at its end.
        create(kTriggers[0], "INSERT ON library_catalogs",
               " WHEN " + holdingUpkeepNotDeferred() + " BEGIN " + refresh("(NEW.id)") + " END"),
        create(kTriggers[1], "UPDATE" + sqlite::updateOfColumns(kHoldingColumns) + " ON library_catalogs",
               " WHEN " + holdingUpkeepNotDeferred() + " AND (" + sqlite::anyColumnChanged(kHoldingColumns) + ") BEGIN " +
                   refresh("(OLD.id, NEW.id)") + " END"),
        create(kTriggers[2], "DELETE ON library_catalogs",
               std::string(" BEGIN DELETE FROM ") + kHoldingSubjectsTable + " WHERE library_catalog_id = OLD.id; END"),
        // A new record with no holding yet (an import's) has nothing to list.
        create(kTriggers[3], "INSERT ON catalogs",
               " WHEN " + recordHasHoldings("NEW.id") + " BEGIN " + refresh(ofRecord + "(NEW.id))") + " END"),
        create(kTriggers[4], "UPDATE" + sqlite::updateOfColumns(kRecordColumns) + " ON catalogs",
               " WHEN " + sqlite::anyColumnChanged(kRecordColumns) + " BEGIN " + refresh(ofRecord + "(OLD.id, NEW.id))") + " END"),
        create(kTriggers[5], "DELETE ON catalogs", " BEGIN " + refresh(ofRecord + "(OLD.id))") + " END"),
    };
}

constexpr std::array<const char*, 1> kTables = {kHoldingSubjectsTable};

bool ready(sqlite::Connection& db) {
    return sqlite::tallyTablesAndTriggersPresent(db, kTables, kTriggerPrefix, kTriggers);
}

void ensure(sqlite::Connection& db) {
    if (!sqlite::tableHasColumns(db, "library_catalogs", kHoldingColumns) ||
        !sqlite::tableHasColumns(db, "catalogs", kRecordColumns)) {
        return;
    }
    if (ready(db)) return;
    // All or nothing: readers trust the list once its triggers exist.
    sqlite::Savepoint savepoint(db, "holding_subjects");
    ensureHoldingUpkeepDeferral(db);
    for (const auto& name : sqlite::triggersNamedFrom(db, kTriggerPrefix)) {
        db.execute("DROP TRIGGER IF EXISTS " + sqlite::quoteIdentifier(name));
    }
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kHoldingSubjectsTable +
               " (library_catalog_id TEXT NOT NULL PRIMARY KEY, tenant_id TEXT, library_id TEXT, subject TEXT NOT "
               "NULL) WITHOUT ROWID");
    db.execute(std::string("CREATE INDEX IF NOT EXISTS ") + kHoldingSubjectsIndex + " ON " + kHoldingSubjectsTable +
               " (tenant_id, library_id, subject)");
    db.execute(std::string("DELETE FROM ") + kHoldingSubjectsTable);
    db.execute(listed("lc.id IS NOT NULL"));
    for (const auto& trigger : triggers()) db.execute(trigger.sql);
    savepoint.release();
}

}  // namespace
}  // namespace holding_subjects_detail

void ensureHoldingSubjects(sqlite::Connection& db) { holding_subjects_detail::ensure(db); }

bool holdingSubjectsReady(sqlite::Connection& db) { return holding_subjects_detail::ready(db); }

std::string holdingSubjectsRefreshSql(const std::string& holdings) { return holding_subjects_detail::refresh(holdings); }

std::string holdingSubjectsTriggerSql(std::string_view name) {
    for (const auto& trigger : holding_subjects_detail::triggers()) {
        if (trigger.name == name) return trigger.sql;
    }
    return {};
}

}  // namespace shelvora::collection
