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

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
