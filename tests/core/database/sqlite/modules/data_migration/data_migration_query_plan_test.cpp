#include <tuple>

#include "core/database/sqlite/modules/data_migration/migration_export.h"
#include "data_migration_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// The lookups a transfer makes for every record and every page, each served by an index: no
// full scan of a table that grows with the library.
class DataMigrationQueryPlans : public DataMigrationStoreTest {
protected:
    std::string plan(const std::string& sql, const sqlite::Params& params) {
        std::string text;
        for (const auto& r : rows("EXPLAIN QUERY PLAN " + sql, params)) text += r["detail"].get<std::string>() + "\n";
        return text;
    }
};

TEST_F(DataMigrationQueryPlans, EveryPerRecordAndPerPageLookupUsesAnIndex) {
    struct Case {
        const char* sql;
        sqlite::Params params;
    };
    const std::vector<Case> cases = {
        {"SELECT destination_id, resolution FROM data_migration_mappings WHERE migration_run_id = ? AND table_name = ? "
         "AND source_key_hash = ?",
         {"r", "t", "h"}},
        {"SELECT checksum, status FROM data_migration_chunks WHERE migration_run_id = ? AND table_name = ? AND "
         "sequence = ?",
         {"r", "t", 0}},
        {"SELECT * FROM data_migration_runs WHERE id = ? AND tenant_id = ?", {"r", "o"}},
        {"SELECT id FROM data_migration_runs WHERE remote_job_id = ?", {"j"}},
        {"SELECT * FROM data_migration_runs WHERE tenant_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?", {"o", 50}},
        {"SELECT id FROM users WHERE uuid = ?", {"u"}},
        {"SELECT 1 FROM users WHERE LOWER(email) = ? LIMIT 1", {"e"}},
        {"SELECT id, uuid FROM users WHERE id IN (SELECT value FROM json_each(?))", {"[1,2]"}},
        {"SELECT id FROM libraries WHERE id = ? AND tenant_id = ?", {"l", "o"}},
        {"SELECT * FROM \"copies\" WHERE \"id\" = ? LIMIT 1", {"c"}},
        {"SELECT * FROM \"copies\" WHERE (tenant_id = ? AND library_id IN (?, ?)) AND \"id\" > ? ORDER BY \"id\" ASC "
         "LIMIT ?",
         {"o", "l1", "l2", "c", 501}},
        {"SELECT * FROM \"users\" WHERE (EXISTS (SELECT 1 FROM members m WHERE m.tenant_id = ? AND m.user_id = "
         "CAST(users.id AS TEXT)) OR EXISTS (SELECT 1 FROM library_access a WHERE a.tenant_id = ? AND a.user_id = "
         "CAST(users.id AS TEXT)) OR is_system_admin = 1) AND uuid IS NOT NULL AND TRIM(uuid) <> '' AND \"uuid\" > ? "
         "ORDER BY \"uuid\" ASC LIMIT ?",
         {"o", "o", "u", 501}},
    };
    for (const auto& c : cases) {
        const std::string text = plan(c.sql, c.params);
        EXPECT_EQ(text.find("SCAN data_migration"), std::string::npos) << c.sql << "\n" << text;
        EXPECT_EQ(text.find("SCAN users"), std::string::npos) << c.sql << "\n" << text;
        EXPECT_EQ(text.find("SCAN copies"), std::string::npos) << c.sql << "\n" << text;
        EXPECT_EQ(text.find("SCAN m\n"), std::string::npos) << c.sql << "\n" << text;
        EXPECT_EQ(text.find("SCAN a\n"), std::string::npos) << c.sql << "\n" << text;
    }
}

// An export page reads its table in the cursor's order and stops after the page, also when the
// statistics of a library (every row in the one organization) make an index of the scope's
// columns look selective: through it the first page would read and sort the whole table.
TEST_F(DataMigrationQueryPlans, EveryExportPageReadsInTheCursorsOrderAtLibrarySize) {
    exec("ANALYZE");
    exec("DELETE FROM sqlite_stat1 WHERE tbl IN ('copies', 'members')");
    for (const auto& [table, index, stat] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"copies", "dq_copies_scan", "1000000 1000000 1000000 1"},
             {"copies", "idx_copies_report_scan", "1000000 1000000 1000000 1 1 1 1 1 1"},
             {"copies", "sqlite_autoindex_copies_1", "1000000 1"},
             {"members", "idx_members_tenant_id", "200000 200000"},
             {"members", "sqlite_autoindex_members_1", "200000 1"}}) {
        exec("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)", {table, index, stat});
    }
    exec("ANALYZE sqlite_schema");  // loads the statistics written above
    for (const std::string table : {"copies", "members", "users"}) {
        for (const std::vector<std::string>& libraries : {std::vector<std::string>{}, {"lib-1", "lib-2"}}) {
            for (const std::string after : {"", "k5"}) {
                const std::string cursor = table == "users" ? "uuid" : "id";
                const auto query = store().withConnection([&](sqlite::Connection& db) {
                    const auto scope = data_migration::migrationScope(db, table, kOrg, libraries);
                    EXPECT_TRUE(scope.has_value()) << table;
                    return data_migration::chunkQuery(table, cursor, *scope, table == "users", after, 500);
                });
                const std::string text = plan(query.sql, query.params);
                EXPECT_EQ(text.find("TEMP B-TREE"), std::string::npos) << query.sql << "\n" << text;
                EXPECT_NE(text.find("USING INDEX"), std::string::npos) << query.sql << "\n" << text;
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
