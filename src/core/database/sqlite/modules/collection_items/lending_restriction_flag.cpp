#include "core/database/sqlite/modules/collection_items/lending_restriction_flag.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

namespace {

constexpr const char* kColumn = "lending_restricted";
constexpr std::array<std::string_view, 2> kTriggers = {"copies_lending_restricted_insert",
                                                       "copies_lending_restricted_update"};
// The white space that the copy row's texts are trimmed of.
constexpr const char* kSpace = "' ' || char(9) || char(10) || char(11) || char(12) || char(13)";

// One spelling of the member over the valid JSON `j`: its trimmed text when it holds a scalar
// (a boolean or number reads as non-blank, as the copy row's text of it does), else NULL.
std::string restrictionMember(const std::string& j, const char* key) {
    const std::string path = std::string("'$.") + key + "'";
    return "CASE WHEN json_type(" + j + ", " + path + ") IN ('text', 'integer', 'real', 'true', 'false') THEN NULLIF(TRIM(json_extract(" +
           j + ", " + path + "), " + kSpace + "), '') END";
}

bool flagColumnExists(sqlite::Connection& db) {
    const auto columns = db.columnNames("copies");
    return std::find(columns.begin(), columns.end(), kColumn) != columns.end();
}

}  // namespace

std::string lendingRestrictedValue(const std::string& m) {
    // Only metadata naming one of the spellings (or escaping a character, which may spell one)
    // is read as JSON: most copies are settled by the text search alone.
    const std::string j = "(CASE WHEN json_valid(" + m + ") THEN " + m + " END)";
    return "(CASE WHEN (instr(" + m + ", 'lending') > 0 OR instr(" + m + ", '\\') > 0) AND LOWER(COALESCE(" +
           restrictionMember(j, "lendingRestriction") + ", " + restrictionMember(j, "lending_restriction") + ", " +
           restrictionMember(j, "lendingrestriction") +
           ")) IN ('reference only', 'restricted', 'special approval') THEN 1 ELSE 0 END)";
}

bool lendingRestrictionFlagExists(sqlite::Connection& db) {
    // The triggers are made after the column, in the same run, and go with the table.
    return db
        .queryValue("SELECT 1 WHERE (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?)) = 2",
                    {kTriggers[0], kTriggers[1]})
        .has_value();
}

std::string restrictedCopyCondition(sqlite::Connection& db) {
    // The column comes with its triggers (they are made together, or not at all), so the column
    // alone tells; it is looked up in the schema held in memory, not read from the file, as this
    // runs for every holding a write touches.
    if (db.columnInLoadedSchema("copies", kColumn)) return std::string(kColumn) + " = 1";
    return lendingRestrictedValue("copy_metadata_json") + " = 1";
}

void ensureLendingRestrictionFlag(sqlite::Connection& db) {
    if (!db.tableExists("copies")) return;
    const auto columns = db.columnNames("copies");
    for (const char* needed : {"copy_metadata_json", "deleted_at", "library_catalog_id"}) {
        if (std::find(columns.begin(), columns.end(), needed) == columns.end()) return;
    }
    if (flagColumnExists(db) && lendingRestrictionFlagExists(db)) return;

    // All or nothing: readers trust the column once it exists.
    sqlite::Savepoint savepoint(db, "lending_restriction_flag");
    // A copy written while the triggers were missing may carry a stale value: every copy is
    // checked once, and only the copies whose value differs are written.
    if (!flagColumnExists(db)) {
        db.execute(std::string("ALTER TABLE copies ADD COLUMN ") + kColumn + " INTEGER NOT NULL DEFAULT 0");
    }
    const std::string value = lendingRestrictedValue("copy_metadata_json");
    db.execute(std::string("UPDATE copies SET ") + kColumn + " = " + value + " WHERE " + kColumn + " IS NOT " + value);
    // Only the restricted live copies are in it, with the columns of its condition, so that a
    // holding's count reads a few index entries and no table row.
    sqlite::createIndexWithStatistics(db, "idx_copies_lending_restricted",
                                      "copies(library_catalog_id, deleted_at, lending_restricted) WHERE deleted_at IS "
                                      "NULL AND lending_restricted = 1");

    // A copy that already carries the right value writes nothing more.
    const std::string newValue = lendingRestrictedValue("NEW.copy_metadata_json");
    const std::string refresh = std::string(" WHEN NEW.") + kColumn + " IS NOT " + newValue + " BEGIN UPDATE copies SET " +
                                kColumn + " = " + newValue + " WHERE rowid = NEW.rowid; END";
    db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kTriggers[0]) + " AFTER INSERT ON copies" + refresh);
    db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(kTriggers[1]) + " AFTER UPDATE OF copy_metadata_json, " +
               kColumn + " ON copies" + refresh);
    savepoint.release();
}

}  // namespace shelvora::collection
