#include "core/database/sqlite/modules/collection_items/periodical_register_issues.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {
// Named apart: this file is compiled together with others of the catalogue.
namespace periodical_register_issues_detail {
namespace {

constexpr const char* kTable = "periodical_register_issues";
constexpr const char* kColumns =
    "tenant_id, library_catalog_id, library_id, issue_key, copy_count, arrival_date, issue_date, publication_date";

// Insert, update and delete triggers on copies. Bump the version in the names when the text of a
// trigger or of the table changes: triggers of another version are dropped and the table worked
// out again.
constexpr std::array<std::string_view, 3> kTriggers = {"periodical_register_issues_v1_insert",
                                                       "periodical_register_issues_v1_update",
                                                       "periodical_register_issues_v1_delete"};

std::string counted(const std::string& row) {
    return row + ".periodical_received = 1 AND " + row + ".deleted_at IS NULL";
}

std::string issueKeyOf(const std::string& row) {
    return "COALESCE(" + row + ".periodical_issue_key, " + row + ".id)";
}

std::string arrivalOf(const std::string& row) {
    return "COALESCE(" + row + ".periodical_received_at, NULLIF(" + row + ".updated_at, ''), " + row + ".created_at)";
}

// Which issue the copy `row` belongs to.
std::vector<std::string> issueOf(const std::string& row) {
    return {row + ".tenant_id", row + ".library_catalog_id", row + ".library_id", issueKeyOf(row)};
}

// What its issue's row takes from the copy `row`, beside the issue itself.
std::vector<std::string> takenFrom(const std::string& row) {
    return {"(" + counted(row) + ")", arrivalOf(row), row + ".periodical_issue_date",
            row + ".periodical_publication_date"};
}

// Whether any value differs between the two lists (NULLs compare too).
std::string anyChanged(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string sql;
    for (std::size_t i = 0; i < before.size(); ++i) {
        sql += (sql.empty() ? "" : " OR ") + before[i] + " IS NOT " + after[i];
    }
    return "(" + sql + ")";
}

// The row's values after its key, over the issue's copies `cp`.
std::string issueValues() {
    return "COUNT(*), MAX(" + arrivalOf("cp") + "), MIN(cp.periodical_issue_date), MIN(cp.periodical_publication_date)";
}

// Works the issue of the copy `row` (NEW or OLD) out again from its copies: those keyed by its key,
// and a copy without a key whose id is that key, of the same type (as the grouping compares them).
// Both are read through the leading columns of the register index. Nothing unless `onlyIf` holds.
std::string refreshIssue(const std::string& row, const std::string& onlyIf = "1") {
    const std::string key = issueKeyOf(row);
    const std::string copiesOf = "SELECT cp.periodical_received_at, cp.updated_at, cp.created_at, "
                                 "cp.periodical_issue_date, cp.periodical_publication_date FROM copies cp WHERE "
                                 "cp.library_catalog_id = " + row + ".library_catalog_id AND cp.library_id IS " + row +
                                 ".library_id AND cp.tenant_id = " + row + ".tenant_id AND " + counted("cp") + " AND ";
    return std::string("DELETE FROM ") + kTable + " WHERE library_catalog_id IS " + row +
           ".library_catalog_id AND library_id IS " + row + ".library_id AND issue_key IS " + key +
           " AND tenant_id IS " + row + ".tenant_id AND " + onlyIf + "; INSERT INTO " + kTable + " (" + kColumns +
           ") SELECT " + row + ".tenant_id, " + row + ".library_catalog_id, " + row + ".library_id, " + key + ", " +
           issueValues() + " FROM (" + copiesOf + "cp.periodical_issue_key = " + key + " UNION ALL " + copiesOf +
           "cp.periodical_issue_key IS NULL AND cp.id = " + key + " AND typeof(cp.id) = typeof(" + key +
           ")) cp WHERE " + onlyIf + " HAVING COUNT(*) > 0;";
}

bool triggersExist(sqlite::Connection& db) {
    for (const auto name : kTriggers) {
        if (!db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?", {std::string(name)})) {
            return false;
        }
    }
    return true;
}

void dropTriggers(sqlite::Connection& db) {
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                    "'periodical\\_register\\_issues\\_%' ESCAPE '\\'")) {
        db.execute("DROP TRIGGER IF EXISTS \"" + row.at("name").get<std::string>() + "\"");
    }
}

bool ready(sqlite::Connection& db) {
    return db.tableExists(kTable) && triggersExist(db) && periodicalRegisterKeysExist(db);
}

void ensure(sqlite::Connection& db) {
    if (!periodicalRegisterKeysExist(db)) return;
    if (db.tableExists(kTable) && triggersExist(db)) return;
    dropTriggers(db);
    // No declared types: an issue key keeps its own type, so the number 5 and the text "5" stay
    // two issues, as in the grouping. A library may be missing, so the key is no primary key.
    db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kTable +
               " (tenant_id, library_catalog_id, library_id, issue_key, copy_count INTEGER NOT NULL, arrival_date, "
               "issue_date, publication_date)");
    db.execute(std::string("CREATE INDEX IF NOT EXISTS idx_periodical_register_issues_key ON ") + kTable +
               " (library_catalog_id, library_id, issue_key, tenant_id)");

    // A write that changes nothing an issue row takes from the copy (a copy written again with its
    // arrival recorded) leaves the issues alone; a copy that moved to another issue has the issue
    // it left worked out again too.
    const std::string moved = anyChanged(issueOf("OLD"), issueOf("NEW"));
    const std::string changed = moved + " OR " + anyChanged(takenFrom("OLD"), takenFrom("NEW"));
    db.execute("CREATE TRIGGER " + std::string(kTriggers[0]) + " AFTER INSERT ON copies WHEN " + counted("NEW") +
               " BEGIN " + refreshIssue("NEW") + " END");
    db.execute("CREATE TRIGGER " + std::string(kTriggers[1]) + " AFTER UPDATE ON copies WHEN ((" + counted("OLD") +
               ") OR (" + counted("NEW") + ")) AND (" + changed + ") BEGIN " + refreshIssue("OLD", moved) + " " +
               refreshIssue("NEW") + " END");
    db.execute("CREATE TRIGGER " + std::string(kTriggers[2]) + " AFTER DELETE ON copies WHEN " + counted("OLD") +
               " BEGIN " + refreshIssue("OLD") + " END");

    db.execute(std::string("DELETE FROM ") + kTable);
    db.execute(std::string("INSERT INTO ") + kTable + " (" + kColumns +
               ") SELECT cp.tenant_id, cp.library_catalog_id, cp.library_id, " + issueKeyOf("cp") + ", " +
               issueValues() + " FROM copies cp WHERE " + counted("cp") +
               " AND cp.tenant_id IS NOT NULL AND cp.library_catalog_id IS NOT NULL GROUP BY cp.library_catalog_id, "
               "cp.library_id, " + issueKeyOf("cp") + ", cp.tenant_id");
}

}  // namespace
}  // namespace periodical_register_issues_detail

bool periodicalRegisterIssuesReady(sqlite::Connection& db) { return periodical_register_issues_detail::ready(db); }

void setPeriodicalRegisterIssuesAside(sqlite::Connection& db) { periodical_register_issues_detail::dropTriggers(db); }

void ensurePeriodicalRegisterIssues(sqlite::Connection& db) { periodical_register_issues_detail::ensure(db); }

}  // namespace shelvora::collection
