#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora::migrations {
namespace {

// Tables whose rows name their organization, in the order their ids are collected.
constexpr std::array<std::string_view, 8> kTenantScopedTables = {
    "libraries", "staff_roles",  "staff_accounts",   "membership_plans",
    "member_types", "members", "member_libraries", "member_field_values",
};

constexpr std::string_view kLocalOrganizationId = "local-organization";
constexpr std::string_view kFallbackOrganizationName = "Local Database Library";

// Organization ids used by stored rows, trimmed, without repeats, in the order first met.
std::vector<std::string> referencedTenantIds(sqlite::Connection& db) {
    std::vector<std::string> ids;
    for (const auto table : kTenantScopedTables) {
        if (!db.tableExists(table) || !columnExists(db, table, "tenant_id")) continue;
        const auto rows = db.query("SELECT DISTINCT CAST(tenant_id AS TEXT) AS tenant_id FROM " +
                                   sqlite::quoteIdentifier(table) +
                                   " WHERE tenant_id IS NOT NULL AND TRIM(tenant_id) != ''");
        for (const auto& row : rows) {
            if (!row["tenant_id"].is_string()) continue;
            auto id = trim(row["tenant_id"].get<std::string>());
            if (id.empty() || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

bool tenantExists(sqlite::Connection& db, const std::string& id) {
    return db.queryValue("SELECT 1 FROM tenants WHERE id = ? LIMIT 1", {id}).has_value();
}

// Every organization id that stored rows use gets a tenants row. A missing one is copied from the
// local organization's row (all its columns, with its own id); without that row it gets only the
// default name and the current time.
class LocalTenantAlignmentMigration final : public SqliteMigration {
public:
    LocalTenantAlignmentMigration()
        : SqliteMigration("2026_05_22_000001_local_tenant_alignment",
                          "Ensure local tenant records exist for stored tenant-scoped data") {}

protected:
    void runUpAt(sqlite::Connection& executor, const Clock& clock) const override {
        const auto ids = referencedTenantIds(executor);
        if (ids.empty() || !columnExists(executor, "tenants", "id")) return;

        std::vector<std::string> missing;
        for (const auto& id : ids) {
            if (!tenantExists(executor, id)) missing.push_back(id);
        }
        if (missing.empty()) return;

        if (tenantExists(executor, std::string(kLocalOrganizationId))) {
            copyLocalOrganization(executor, missing);
        } else {
            insertDefaultRows(executor, missing, clock);
        }
    }

private:
    // The copy goes through a temporary table so that every column of the row travels, whatever
    // columns this database's tenants table has, without naming them in SQL.
    static void copyLocalOrganization(sqlite::Connection& db, const std::vector<std::string>& ids) {
        db.execute("DROP TABLE IF EXISTS temp.tenant_alignment_template");
        db.execute(
            "CREATE TEMP TABLE tenant_alignment_template AS "
            "SELECT * FROM main.tenants WHERE id = ? LIMIT 1",
            {kLocalOrganizationId});
        for (const auto& id : ids) {
            db.execute("UPDATE temp.tenant_alignment_template SET id = ?", {id});
            db.execute("INSERT INTO main.tenants SELECT * FROM temp.tenant_alignment_template");
        }
        db.execute("DROP TABLE temp.tenant_alignment_template");
    }

    static void insertDefaultRows(sqlite::Connection& db, const std::vector<std::string>& ids, const Clock& clock) {
        const bool hasName = columnExists(db, "tenants", "name");
        const bool hasCreatedAt = columnExists(db, "tenants", "created_at");
        std::string columns = "id";
        std::string placeholders = "?";
        if (hasName) {
            columns += ", name";
            placeholders += ", ?";
        }
        if (hasCreatedAt) {
            columns += ", created_at";
            placeholders += ", ?";
        }
        const sqlite::Value name{std::string(kFallbackOrganizationName)};
        const sqlite::Value createdAt{formatUtcIsoTime(clock.now())};
        const std::string sql = "INSERT INTO tenants (" + columns + ") VALUES (" + placeholders + ")";
        for (const auto& id : ids) {
            sqlite::Params params{sqlite::Value(id)};
            if (hasName) params.push_back(name);
            if (hasCreatedAt) params.push_back(createdAt);
            db.execute(sql, params);
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LocalTenantAlignmentMigration)

}  // namespace shelvora::migrations
