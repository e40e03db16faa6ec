#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"

#include <array>
#include <string_view>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

constexpr const char* kAcquisitionValuesTable = "holding_acquisition_values";

std::vector<std::string> everyAcquisitionKey() {
    std::vector<std::string> keys = acquisitionVendorKeys();
    keys.insert(keys.end(), acquisitionSourceKeys().begin(), acquisitionSourceKeys().end());
    return keys;
}

// The rows of the holding `row` ("NEW" or "OLD") as a select of organization, value and holding.
std::string valuesOfHolding(const std::string& row) {
    return "SELECT DISTINCT " + row + ".tenant_id, acquisition.value, " + row + ".id FROM " +
           acquisitionTree(row + ".acquisition_defaults_json") + " WHERE " + row + ".tenant_id IS NOT NULL AND " + row +
           ".id IS NOT NULL AND " + acquisitionKeyTest(everyAcquisitionKey());
}

// The insert of the rows of a select; a row already there (one a replaced holding left) is kept.
std::string insertAcquisitionValues(const std::string& select) {
    return std::string("INSERT INTO ") + kAcquisitionValuesTable + " (tenant_id, value, library_catalog_id) " + select +
           " ON CONFLICT DO NOTHING";
}

std::string deleteValuesOfOld() {
    return std::string("DELETE FROM ") + kAcquisitionValuesTable + " WHERE tenant_id = OLD.tenant_id AND library_catalog_id = OLD.id " +
           "AND value IN (SELECT acquisition.value FROM " + acquisitionTree("OLD.acquisition_defaults_json") +
           " WHERE " + acquisitionKeyTest(everyAcquisitionKey()) + ")";
}

struct AcquisitionValuesTrigger {
    std::string_view name;
    std::string_view event;
};

constexpr std::array<AcquisitionValuesTrigger, 3> kAcquisitionValueTriggers = {{
    {"holding_acquisition_values_insert", "AFTER INSERT ON library_catalogs"},
    {"holding_acquisition_values_update", "AFTER UPDATE OF tenant_id, id, acquisition_defaults_json ON library_catalogs"},
    {"holding_acquisition_values_delete", "AFTER DELETE ON library_catalogs"},
}};

std::string acquisitionValueTriggerSql(const AcquisitionValuesTrigger& trigger) {
    std::string body;
    if (trigger.name == kAcquisitionValueTriggers[0].name) {
        // Most holdings keep no vendor: their defaults are read once, here.
        body = " WHEN NEW.acquisition_defaults_json IS NOT NULL BEGIN " + insertAcquisitionValues(valuesOfHolding("NEW")) + "; END";
    } else if (trigger.name == kAcquisitionValueTriggers[1].name) {
        // A save writes the defaults back unchanged with every edit of the holding.
        body = " WHEN OLD.tenant_id IS NOT NEW.tenant_id OR OLD.id IS NOT NEW.id OR OLD.acquisition_defaults_json IS NOT "
               "NEW.acquisition_defaults_json BEGIN " + deleteValuesOfOld() + "; " + insertAcquisitionValues(valuesOfHolding("NEW")) +
               "; END";
    } else {
        body = " WHEN OLD.acquisition_defaults_json IS NOT NULL BEGIN " + deleteValuesOfOld() + "; END";
    }
    return "CREATE TRIGGER " + std::string(trigger.name) + " " + std::string(trigger.event) + body;
}

bool acquisitionValueTriggersCurrent(sqlite::Connection& db) {
    for (const auto& trigger : kAcquisitionValueTriggers) {
        const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?",
                                       {std::string(trigger.name)});
        if (!sql) return false;
        const auto* text = std::get_if<std::string>(&sql->storage());
        if (text == nullptr || *text != acquisitionValueTriggerSql(trigger)) return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& acquisitionVendorKeys() {
    static const std::vector<std::string> keys = {"vendor", "supplier", "seller"};
    return keys;
}

const std::vector<std::string>& acquisitionSourceKeys() {
    static const std::vector<std::string> keys = {"acquisitionSource", "source", "acquisition_source"};
    return keys;
}

std::string acquisitionTree(const std::string& column) {
    return "json_tree(CASE WHEN json_valid(" + column + ") THEN " + column + " ELSE '{}' END) acquisition";
}

std::string acquisitionKeyTest(const std::vector<std::string>& keys) {
    std::string names;
    for (const auto& key : keys) names += (names.empty() ? "'" : ", '") + key + "'";
    return "acquisition.key IN (" + names + ") AND acquisition.type = 'text'";
}

bool holdingAcquisitionValuesExist(sqlite::Connection& db) { return db.tableExists(kAcquisitionValuesTable); }

std::string holdingsKeepingAcquisitionValue(const std::string& test) {
    return std::string("SELECT kept.library_catalog_id FROM ") + kAcquisitionValuesTable + " kept WHERE kept.tenant_id = ? AND kept.value " + test;
}

void ensureHoldingAcquisitionValues(sqlite::Connection& db) {
    if (!db.tableExists("library_catalogs") || !db.columnInLoadedSchema("library_catalogs", "acquisition_defaults_json")) {
        return;
    }
    if (holdingAcquisitionValuesExist(db) && acquisitionValueTriggersCurrent(db)) return;
    // All or nothing: a search trusts the table once it exists.
    sqlite::Savepoint savepoint(db, "holding_acquisition_values");
    // Keyed by the value, then the holding: the ids of new holdings grow with time, so the rows of
    // a common value are added at the end of its run.
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kAcquisitionValuesTable +
               " (tenant_id TEXT NOT NULL, value TEXT NOT NULL, library_catalog_id TEXT NOT NULL, PRIMARY KEY "
               "(tenant_id, value, library_catalog_id)) WITHOUT ROWID");
    for (const auto& trigger : kAcquisitionValueTriggers) {
        db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
        db.execute(acquisitionValueTriggerSql(trigger));
    }
    db.execute(std::string("DELETE FROM ") + kAcquisitionValuesTable);
    db.execute(insertAcquisitionValues("SELECT DISTINCT lc.tenant_id, acquisition.value, lc.id FROM library_catalogs lc, " +
                            acquisitionTree("lc.acquisition_defaults_json") +
                            " WHERE lc.acquisition_defaults_json IS NOT NULL AND lc.tenant_id IS NOT NULL AND lc.id IS "
                            "NOT NULL AND " + acquisitionKeyTest(everyAcquisitionKey()) + " ORDER BY 1, 2, 3"));
    savepoint.release();
}

}  // namespace shelvora::collection
