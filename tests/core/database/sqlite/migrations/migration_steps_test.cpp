#include "core/database/sqlite/migrations/migration_steps.h"

#include <gtest/gtest.h>

#include <regex>

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(MigrationSteps, PermissionKeysDecodeTolerantlyAndEncodeWithoutRepeats) {
    EXPECT_EQ(decodePermissionKeys(R"(["a.view","b.edit","a.view",3])"),
              (std::vector<std::string>{"a.view", "b.edit"}));
    for (const char* unreadable : {"", "not json", "{\"a\":1}", "\"a.view\"", "null"}) {
        EXPECT_TRUE(decodePermissionKeys(unreadable).empty()) << unreadable;
    }
    EXPECT_EQ(encodePermissionKeys({"b", "a", "b"}), R"(["b","a"])");
}

TEST(MigrationSteps, UniqueIndexFallsBackToLookupWhenOldDataHasDuplicates) {
    auto db = sqlite::Connection::openInMemory();
    db.execute("CREATE TABLE roles (tenant_id TEXT, name TEXT)");
    db.execute("INSERT INTO roles VALUES ('t', 'Clerk'), ('t', 'Clerk')");
    EXPECT_FALSE(createUniqueIndexOrLookup(db, "idx_roles_name", "roles", "tenant_id, name"));
    EXPECT_TRUE(db.queryValue("SELECT 1 FROM sqlite_master WHERE name = 'idx_roles_name_lookup'"));
    EXPECT_FALSE(db.queryValue("SELECT 1 FROM sqlite_master WHERE name = 'idx_roles_name'"));

    db.execute("DELETE FROM roles WHERE rowid = 2");
    EXPECT_TRUE(createUniqueIndexOrLookup(db, "idx_roles_name", "roles", "tenant_id, name"));
    EXPECT_FALSE(createUniqueIndexOrLookup(db, "idx_missing", "no_such_table", "x"));
}

TEST(MigrationSteps, MissingColumnsAreAddedOnlyToExistingTables) {
    auto db = sqlite::Connection::openInMemory();
    db.execute("CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT)");
    addMissingColumns(db, "users", {{"name", "TEXT"}, {"address", "TEXT"}});
    addMissingColumns(db, "absent", {{"x", "TEXT"}});
    EXPECT_TRUE(columnExists(db, "users", "address"));
    EXPECT_FALSE(db.tableExists("absent"));
}

TEST(MigrationSteps, SqlMadeIdsHaveVersion4Form) {
    auto db = sqlite::Connection::openInMemory();
    const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (int i = 0; i < 20; ++i) {
        const auto id = db.queryValue("SELECT " + std::string(kSqlUuidV4))->toJson().get<std::string>();
        EXPECT_TRUE(std::regex_match(id, v4)) << id;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations
