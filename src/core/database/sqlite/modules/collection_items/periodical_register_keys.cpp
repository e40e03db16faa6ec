#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/periodical_register_issues.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_index_statistics.h"

namespace shelvora::collection {

namespace {

struct PeriodicalRegisterKeyColumn {
    std::string_view name;
    // The value as an SQL expression over the metadata text `m`.
    std::string (*value)(const std::string& m);
};

std::string registerKeyMember(const std::string& m, const char* key) {
    return "NULLIF(json_extract(" + m + ", '$." + key + "'), '')";
}

// Only valid JSON is read: metadata that is no JSON reads as an empty map.
std::string registerKeyWhenValid(const std::string& m, const std::string& value) {
    return "CASE WHEN json_valid(" + m + ") THEN " + value + " END";
}

std::string receivedValue(const std::string& m) {
    return "CASE WHEN json_valid(" + m + ") AND LOWER(COALESCE(json_extract(" + m +
           ", '$.periodicalArrivalState'), '')) <> 'no_arrival' AND (LOWER(COALESCE(json_extract(" + m +
           ", '$.periodicalStatus'), '')) = 'received' OR COALESCE(json_extract(" + m +
           ", '$.receivedAt'), '') <> '') THEN 1 END";
}

std::string issueKeyValue(const std::string& m) {
    return registerKeyWhenValid(m, "COALESCE(" + registerKeyMember(m, "issueGroupKey") + ", " +
                                       registerKeyMember(m, "periodicalIssueKey") + ")");
}

std::string receivedAtValue(const std::string& m) { return registerKeyWhenValid(m, registerKeyMember(m, "receivedAt")); }

std::string issueDateValue(const std::string& m) {
    return registerKeyWhenValid(
        m, "COALESCE(" + registerKeyMember(m, "issueDate") + ", " + registerKeyMember(m, "coverDate") + ")");
}

std::string publicationDateValue(const std::string& m) {
    return registerKeyWhenValid(m, "COALESCE(" + registerKeyMember(m, "publicationDate") + ", " +
                                       registerKeyMember(m, "publishedDate") + ")");
}

// The members an issue search compares, as they stand (blank included), so that the search tests
// the same values it would read from the metadata.
std::string volumeNumberValue(const std::string& m) {
    return registerKeyWhenValid(m, "json_extract(" + m + ", '$.volumeNumber')");
}

std::string issueNumberValue(const std::string& m) {
    return registerKeyWhenValid(m, "json_extract(" + m + ", '$.issueNumber')");
}

std::string issueDateMemberValue(const std::string& m) {
    return registerKeyWhenValid(m, "json_extract(" + m + ", '$.issueDate')");
}

constexpr std::array<PeriodicalRegisterKeyColumn, 8> kPeriodicalRegisterKeyColumns = {{
    {"periodical_received", receivedValue},
    {"periodical_issue_key", issueKeyValue},
    {"periodical_received_at", receivedAtValue},
    {"periodical_issue_date", issueDateValue},
    {"periodical_publication_date", publicationDateValue},
    {"periodical_volume_number", volumeNumberValue},
    {"periodical_issue_number", issueNumberValue},
    {"periodical_issue_date_member", issueDateMemberValue},
}};

constexpr std::array<std::string_view, 2> kPeriodicalRegisterKeyTriggers = {"copies_periodical_register_keys_insert",
                                                                            "copies_periodical_register_keys_update"};

// "col = value, ..." over the metadata of `row` ("NEW" in a trigger, the table itself in the fill).
std::string registerKeyAssignments(const std::string& m) {
    std::string sql;
    for (const auto& column : kPeriodicalRegisterKeyColumns) {
        if (!sql.empty()) sql += ", ";
        sql += std::string(column.name) + " = " + column.value(m);
    }
    return sql;
}

// True when any stored value differs from what the metadata gives (IS NOT: NULLs compare too).
std::string registerKeysStale(const std::string& row, const std::string& m) {
    std::string sql;
    for (const auto& column : kPeriodicalRegisterKeyColumns) {
        if (!sql.empty()) sql += " OR ";
        sql += row + std::string(column.name) + " IS NOT (" + column.value(m) + ")";
    }
    return sql;
}

bool registerKeyTriggersExist(sqlite::Connection& db) {
    for (const auto name : kPeriodicalRegisterKeyTriggers) {
        if (!db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name})) return false;
    }
    return true;
}

bool registerKeyColumnsExist(sqlite::Connection& db) {
    const auto columns = db.columnNames("copies");
    return std::all_of(kPeriodicalRegisterKeyColumns.begin(), kPeriodicalRegisterKeyColumns.end(), [&](const auto& c) {
        return std::find(columns.begin(), columns.end(), std::string(c.name)) != columns.end();
    });
}

// A register search compares, of each received copy, its accession number and the three issue
// members as stored: this index holds them beside the issue's key, so that the search neither reads
// the copies table (whose rows of every other column are many times larger) nor parses metadata,
// and holds only the received periodicals. It serves the issue, accession and all-field searches;
// it replaces an index that also held the whole metadata text, and one without the accession.
void ensureRegisterSearchIndex(sqlite::Connection& db) {
    db.execute("DROP INDEX IF EXISTS idx_copies_periodical_register_search");
    db.execute("DROP INDEX IF EXISTS idx_copies_periodical_register_issue_search");
    sqlite::createIndexWithStatistics(
        db, "idx_copies_periodical_register_copy_search",
        "copies(library_catalog_id, library_id, periodical_issue_key, id, tenant_id, accession_number, "
        "periodical_volume_number, periodical_issue_number, periodical_issue_date_member, deleted_at, "
        "periodical_received) WHERE deleted_at IS NULL AND periodical_received = 1");
}

}  // namespace

bool periodicalRegisterKeysExist(sqlite::Connection& db) {
    return db.tableExists("copies") && registerKeyColumnsExist(db) && registerKeyTriggersExist(db);
}

void ensurePeriodicalRegisterKeys(sqlite::Connection& db) {
    if (!db.tableExists("copies")) return;
    const auto columns = db.columnNames("copies");
    const auto has = [&](std::string_view name) {
        return std::find(columns.begin(), columns.end(), std::string(name)) != columns.end();
    };
    if (!has("copy_metadata_json") || !has("deleted_at") || !has("library_catalog_id")) return;
    const bool columnsComplete = registerKeyColumnsExist(db);
    if (columnsComplete && registerKeyTriggersExist(db)) {
        ensureRegisterSearchIndex(db);
        ensurePeriodicalRegisterIssues(db);
        return;
    }
    // Triggers made before a column was added do not write it: they are made again below.
    if (!columnsComplete) {
        for (const auto name : kPeriodicalRegisterKeyTriggers) db.execute("DROP TRIGGER IF EXISTS " + std::string(name));
    }

    // A copy written while the triggers were missing may carry stale values: every copy is
    // checked once, and only the copies whose values differ are written. The register's issues
    // are worked out once afterwards, not again for every copy written here.
    setPeriodicalRegisterIssuesAside(db);
    for (const auto& column : kPeriodicalRegisterKeyColumns) {
        if (!has(column.name)) db.execute("ALTER TABLE copies ADD COLUMN " + std::string(column.name));
    }
    db.execute("UPDATE copies SET " + registerKeyAssignments("copy_metadata_json") + " WHERE " +
               registerKeysStale("", "copy_metadata_json"));
    // The register's first pass (which issues, in which order, how many) reads this index alone
    // (the columns of its condition are in it too, so that naming them needs no table read).
    const bool indexIsNew = !db.queryValue(
        "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'idx_copies_periodical_register'");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_copies_periodical_register ON copies(library_catalog_id, library_id, "
        "periodical_issue_key, periodical_received_at, updated_at, created_at, periodical_issue_date, "
        "periodical_publication_date, tenant_id, accession_number, id, deleted_at, periodical_received) WHERE "
        "deleted_at IS NULL AND periodical_received = 1");
    // Without statistics a new index looks more selective than the measured ones.
    if (indexIsNew && db.tableExists("sqlite_stat1")) db.execute("ANALYZE idx_copies_periodical_register");

    ensureRegisterSearchIndex(db);

    // Rows that already carry the right values (a copy of another row) are left alone, so a
    // book's insert writes nothing more.
    const std::string refresh = " WHEN " + registerKeysStale("NEW.", "NEW.copy_metadata_json") +
                                " BEGIN UPDATE copies SET " + registerKeyAssignments("NEW.copy_metadata_json") +
                                " WHERE rowid = NEW.rowid; END";
    db.execute("CREATE TRIGGER IF NOT EXISTS copies_periodical_register_keys_insert AFTER INSERT ON copies" + refresh);
    std::string updatedColumns = "copy_metadata_json";
    for (const auto& column : kPeriodicalRegisterKeyColumns) updatedColumns += ", " + std::string(column.name);
    db.execute("CREATE TRIGGER IF NOT EXISTS copies_periodical_register_keys_update AFTER UPDATE OF " +
               updatedColumns + " ON copies" + refresh);
    ensurePeriodicalRegisterIssues(db);
}

}  // namespace shelvora::collection
