#include "core/database/sqlite/local_tenant_resolver.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using sqlite::Connection;

struct Row {
    std::string table;
    std::string tenantId;
    std::string createdAt;
};

struct ResolverCase {
    std::string name;
    std::optional<std::string> preferred;
    std::vector<Row> rows;
    std::vector<std::string> tenants;  // ids in insertion order; empty = the table exists but is empty
    bool tenantsTable = true;
    std::string expected;
};

// The named tables are "libraries", "staff_accounts" and "members"; "members" is never created.
Connection databaseFor(const ResolverCase& c) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE libraries (id INTEGER PRIMARY KEY, tenant_id TEXT, created_at TEXT)");
    db.execute("CREATE TABLE staff_accounts (id INTEGER PRIMARY KEY, tenant_id TEXT, created_at TEXT)");
    if (c.tenantsTable) db.execute("CREATE TABLE tenants (id TEXT PRIMARY KEY, name TEXT)");
    for (const auto& row : c.rows) {
        db.execute("INSERT INTO " + row.table + " (tenant_id, created_at) VALUES (?, ?)",
                   {row.tenantId, row.createdAt});
    }
    for (const auto& id : c.tenants) db.execute("INSERT INTO tenants (id) VALUES (?)", {id});
    return db;
}

std::vector<Row> repeat(const std::string& table, const std::string& tenant, int count, const std::string& createdAt) {
    return std::vector<Row>(static_cast<size_t>(count), Row{table, tenant, createdAt});
}

std::vector<Row> concat(std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LocalTenantResolver, ResolvesTheOrganizationOfALocalOperation) {
    const std::vector<ResolverCase> cases = {
        {"preferred id with rows in the second table only", "X",
         concat({{"staff_accounts", "X", "2026-01-01"}}, repeat("libraries", "local-organization", 2, "2026-01-01")),
         {}, true, "X"},
        {"preferred id is trimmed", "  X  ", {{"libraries", "X", "2026-01-01"}}, {}, true, "X"},
        {"preferred without rows falls to local-organization rows", "Y",
         concat({{"libraries", "A", "2026-01-01"}}, {{"staff_accounts", "local-organization", "2026-01-01"}}),
         {}, true, "local-organization"},
        {"most rows win in the first table holding any", std::nullopt,
         concat(repeat("libraries", "A", 3, "2026-01-01"), repeat("libraries", "B", 5, "2026-02-01")), {}, true, "B"},
        {"a tie goes to the earliest created_at", std::nullopt,
         concat(repeat("libraries", "B", 4, "2026-02-01"), repeat("libraries", "A", 4, "2026-01-01")), {}, true, "A"},
        {"the first table with rows decides", std::nullopt,
         concat(repeat("staff_accounts", "S", 1, "2026-01-01"), repeat("libraries", "", 3, "2026-01-01")),
         {}, true, "S"},
        {"blank organization ids are not candidates", "  ", repeat("libraries", "   ", 3, "2026-01-01"), {"T"}, true,
         "T"},
        {"only a tenants row", std::nullopt, {}, {"T"}, true, "T"},
        {"tenants holds local-organization too", std::nullopt, {}, {"T", "local-organization"}, true,
         "local-organization"},
        {"empty tenants and a preferred id", "X", {}, {}, true, "X"},
        {"nothing at all", std::nullopt, {}, {}, true, "local-organization"},
        {"no tenants table", std::nullopt, {}, {}, false, "local-organization"},
        {"blank preferred id and nothing else", " ", {}, {}, false, "local-organization"},
    };
    for (const auto& c : cases) {
        auto db = databaseFor(c);
        EXPECT_EQ(resolveLocalTenantId(db, c.preferred, {"members", "libraries", "staff_accounts"}), c.expected)
            << c.name;
    }
}

TEST(LocalTenantResolver, TableWithoutCreatedAtFailsTheDominantStep) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE libraries (id INTEGER PRIMARY KEY, tenant_id TEXT)");
    db.execute("INSERT INTO libraries (tenant_id) VALUES ('A')");
    EXPECT_THROW(resolveLocalTenantId(db, std::nullopt, {"libraries"}), sqlite::SqliteError);
}

TEST(LocalTenantResolver, PreferredIdIsBoundNotSpliced) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE libraries (id INTEGER PRIMARY KEY, tenant_id TEXT, created_at TEXT)");
    db.execute("INSERT INTO libraries (tenant_id) VALUES ('A')");
    const std::string hostile = "x' OR '1'='1";
    EXPECT_EQ(resolveLocalTenantId(db, hostile, {"libraries"}), "A");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
