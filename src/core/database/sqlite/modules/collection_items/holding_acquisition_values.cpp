#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"

#include <array>
#include <string_view>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

constexpr const char* kAcquisitionValuesTable = "holding_acquisition_values";
// Each value an organization's holdings keep, once, with the trigram index a contains search
// finds them by: the organization's rows are one per holding and value, most of them the same few
// values, and a pattern tested along them reads them all.
constexpr const char* kValueTextsTable = "holding_acquisition_value_texts";
constexpr const char* kValueTextsIndex = "holding_acquisition_value_fts";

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


// The triggers that keep each value of the rows once in the texts, and the texts in their index.
// A value leaves the texts with its organization's last row.
constexpr std::array<AcquisitionValuesTrigger, 4> kValueTextTriggers = {{
    {"holding_acquisition_value_texts_insert", "AFTER INSERT ON holding_acquisition_values"},
    {"holding_acquisition_value_texts_delete", "AFTER DELETE ON holding_acquisition_values"},
    {"holding_acquisition_value_fts_insert", "AFTER INSERT ON holding_acquisition_value_texts"},
    {"holding_acquisition_value_fts_delete", "AFTER DELETE ON holding_acquisition_value_texts"},
}};

std::string valueTextTriggerSql(const AcquisitionValuesTrigger& trigger) {
    const std::string texts = kValueTextsTable;
    const std::string index = kValueTextsIndex;
    std::string body;
    if (trigger.name == kValueTextTriggers[0].name) {
        body = " BEGIN INSERT INTO " + texts + " (tenant_id, value) VALUES (NEW.tenant_id, NEW.value) ON CONFLICT DO "
               "NOTHING; END";
    } else if (trigger.name == kValueTextTriggers[1].name) {
        body = std::string(" WHEN NOT EXISTS (SELECT 1 FROM ") + kAcquisitionValuesTable +
               " WHERE tenant_id = OLD.tenant_id AND value = OLD.value) BEGIN DELETE FROM " + texts +
               " WHERE tenant_id = OLD.tenant_id AND value = OLD.value; END";
    } else if (trigger.name == kValueTextTriggers[2].name) {
        body = " BEGIN INSERT INTO " + index + " (rowid, value) VALUES (NEW.id, NEW.value); END";
    } else {
        body = " BEGIN INSERT INTO " + index + " (" + index + ", rowid, value) VALUES ('delete', OLD.id, OLD.value); END";
    }
    return "CREATE TRIGGER " + std::string(trigger.name) + " " + std::string(trigger.event) + body;
}

template <std::size_t N>
bool triggersCurrent(sqlite::Connection& db, const std::array<AcquisitionValuesTrigger, N>& triggers,
                     std::string (*sqlOf)(const AcquisitionValuesTrigger&)) {
    for (const auto& trigger : triggers) {
        const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?",
                                       {std::string(trigger.name)});
        if (!sql) return false;
        const auto* text = std::get_if<std::string>(&sql->storage());
        if (text == nullptr || *text != sqlOf(trigger)) return false;
    }
    return true;
}

bool valueTextsCurrent(sqlite::Connection& db) {
    return db.tableExists(kValueTextsTable) && db.tableExists(kValueTextsIndex) &&
           triggersCurrent(db, kValueTextTriggers, valueTextTriggerSql);
}

template <std::size_t N>
void dropTriggers(sqlite::Connection& db, const std::array<AcquisitionValuesTrigger, N>& triggers) {
    for (const auto& trigger : triggers) db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
}

// Fills the texts and their index from the rows, with the triggers off meanwhile.
void rebuildValueTexts(sqlite::Connection& db) {
    const std::string texts = kValueTextsTable;
    const std::string index = kValueTextsIndex;
    dropTriggers(db, kValueTextTriggers);
    db.execute("CREATE TABLE IF NOT EXISTS " + texts +
               " (id INTEGER PRIMARY KEY, tenant_id TEXT NOT NULL, value TEXT NOT NULL, UNIQUE (tenant_id, value))");
    db.execute("CREATE VIRTUAL TABLE IF NOT EXISTS " + index + " USING fts5(value, content='" + texts +
               "', content_rowid='id', tokenize='trigram case_sensitive 0')");
    db.execute("DELETE FROM " + texts);
    db.execute("INSERT INTO " + texts + " (tenant_id, value) SELECT DISTINCT tenant_id, value FROM " +
               kAcquisitionValuesTable + " ORDER BY 1, 2");
    db.execute("INSERT INTO " + index + " (" + index + ") VALUES ('rebuild')");
    for (const auto& trigger : kValueTextTriggers) db.execute(valueTextTriggerSql(trigger));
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

AcquisitionValueHoldings holdingsKeepingAcquisitionValue(sqlite::Connection& db, const std::string& tenantId,
                                                         const std::string& test, const std::string& argument,
                                                         const std::optional<std::string>& phrase) {
    AcquisitionValueHoldings holdings;
    holdings.sql = std::string("SELECT kept.library_catalog_id FROM ") + kAcquisitionValuesTable +
                   " kept WHERE kept.tenant_id = ? AND kept.value ";
    holdings.args = {tenantId};
    if (test == "= ?" || !phrase || !db.tableExists(kValueTextsIndex)) {
        holdings.sql += test;
        holdings.args.emplace_back(argument);
        return holdings;
    }
    // The organization's values that hold the phrase's trigrams, tested once each, then their
    // holdings by the rows' key. The index leads: by the organization the engine would walk every
    // value it has and ask the index once for each.
    holdings.sql += std::string("IN (SELECT named.value FROM ") + kValueTextsIndex + " CROSS JOIN " + kValueTextsTable +
                    " named ON named.id = " + kValueTextsIndex + ".rowid WHERE " + kValueTextsIndex +
                    " MATCH ? AND +named.tenant_id = ? AND named.value " + test + ")";
    holdings.args.insert(holdings.args.end(), {*phrase, tenantId, argument});
    return holdings;
}

void ensureHoldingAcquisitionValues(sqlite::Connection& db) {
    if (!db.tableExists("library_catalogs") || !db.columnInLoadedSchema("library_catalogs", "acquisition_defaults_json")) {
        return;
    }
    const bool rowsCurrent =
        holdingAcquisitionValuesExist(db) && triggersCurrent(db, kAcquisitionValueTriggers, acquisitionValueTriggerSql);
    if (rowsCurrent && valueTextsCurrent(db)) return;
    // All or nothing: a search trusts the tables once they exist.
    sqlite::Savepoint savepoint(db, "holding_acquisition_values");
    if (rowsCurrent) {
        rebuildValueTexts(db);
        savepoint.release();
        return;
    }
    // The texts are filled from the rows at the end, not row by row as they come.
    dropTriggers(db, kValueTextTriggers);
    // Keyed by the value, then the holding: the ids of new holdings grow with time, so the rows of
    // a common value are added at the end of its run.
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kAcquisitionValuesTable +
               " (tenant_id TEXT NOT NULL, value TEXT NOT NULL, library_catalog_id TEXT NOT NULL, PRIMARY KEY "
               "(tenant_id, value, library_catalog_id)) WITHOUT ROWID");
    dropTriggers(db, kAcquisitionValueTriggers);
    for (const auto& trigger : kAcquisitionValueTriggers) db.execute(acquisitionValueTriggerSql(trigger));
    db.execute(std::string("DELETE FROM ") + kAcquisitionValuesTable);
    db.execute(insertAcquisitionValues("SELECT DISTINCT lc.tenant_id, acquisition.value, lc.id FROM library_catalogs lc, " +
                            acquisitionTree("lc.acquisition_defaults_json") +
                            " WHERE lc.acquisition_defaults_json IS NOT NULL AND lc.tenant_id IS NOT NULL AND lc.id IS "
                            "NOT NULL AND " + acquisitionKeyTest(everyAcquisitionKey()) + " ORDER BY 1, 2, 3"));
    rebuildValueTexts(db);
    savepoint.release();
}

}  // namespace shelvora::collection
