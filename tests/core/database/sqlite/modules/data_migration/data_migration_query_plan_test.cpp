#include <algorithm>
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

// A page of a library's few rows is read through the index of the scope's columns and sorted;
// it holds what the page read in the cursor's order holds, at every cursor, among copies of
// another library and another organization whose ids fall in between, ids that sort as text
// ("k10" before "k9"), upper case and digits alone.
TEST_F(DataMigrationQueryPlans, AFewRowsLibrarysPagesThroughItsIndexMatchTheCursorsOrder) {
    const auto addCopies = [&](const std::string& tenant, const std::string& library, const std::string& suffix,
                               int count) {
        exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
             "INSERT INTO copies (id, tenant_id, library_id, library_catalog_id) SELECT CASE i % 4 WHEN 0 THEN 'k' "
             "WHEN 1 THEN 'K' WHEN 2 THEN '' ELSE 'k-' END || (i * 7) || ?2, ?3, ?4, 'h1' FROM n",
             {sqlite::Value(static_cast<std::int64_t>(count)), suffix, tenant, library});
    };
    addCopies(kOrg, "lib-1", "", 300);
    addCopies(kOrg, "lib-2", "b", 40);
    addCopies("org-b", "lib-x", "x", 40);
    addCopies("org-b", "lib-x", "bx", 40);
    const auto page = [&](const data_migration::ChunkQuery& query) {
        std::vector<std::string> ids;
        for (const auto& row : rows(query.sql, query.params)) ids.push_back(row.at("id").get<std::string>());
        return ids;
    };
    for (const std::vector<std::string>& libraries : {std::vector<std::string>{"lib-2"}, {"lib-1", "lib-2"}}) {
        const auto scope = store().withConnection(
            [&](sqlite::Connection& db) { return data_migration::migrationScope(db, "copies", kOrg, libraries); });
        ASSERT_TRUE(scope.has_value());
        EXPECT_TRUE(store().withConnection(
            [&](sqlite::Connection& db) { return data_migration::fewScopedRows(db, "copies", *scope); }));
        std::size_t read = 0;
        std::string after;
        for (bool more = true; more;) {
            const auto few = data_migration::chunkQuery("copies", "id", *scope, false, after, 7, true);
            const auto ordered = data_migration::chunkQuery("copies", "id", *scope, false, after, 7, false);
            const auto ids = page(few);
            ASSERT_EQ(ids, page(ordered)) << after;
            ASSERT_FALSE(ids.empty());
            more = ids.size() > 7;
            read += more ? 7 : ids.size();
            after = ids[std::min<std::size_t>(ids.size(), 7) - 1];
            const std::string text = plan(few.sql, few.params);
            EXPECT_EQ(text.find("SCAN copies"), std::string::npos) << text;
        }
        EXPECT_EQ(read, libraries.size() == 1 ? 40u : 340u);
    }
    // A library of as many rows as the bound, or the whole organization, pages in the cursor's order.
    addCopies(kOrg, "lib-1", "c", static_cast<int>(data_migration::kFewScopedRows));
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& [libraries, few] : std::vector<std::pair<std::vector<std::string>, bool>>{
                 {{"lib-2"}, true}, {{"lib-1"}, false}, {{}, false}}) {
            const auto scope = data_migration::migrationScope(db, "copies", kOrg, libraries);
            EXPECT_EQ(data_migration::fewScopedRows(db, "copies", *scope), few) << libraries.size();
        }
    });
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
