#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

constexpr std::string_view kModularReportingStatements[] = {
    "CREATE TABLE IF NOT EXISTS report_saved_views ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT, "
    "user_id TEXT NOT NULL, "
    "module TEXT NOT NULL, "
    "report_key TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "configuration_json TEXT NOT NULL, "
    "version INTEGER NOT NULL DEFAULT 1, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS report_saved_view_user_module ON report_saved_views "
    "(tenant_id, user_id, module, updated_at DESC)",
    "CREATE INDEX IF NOT EXISTS report_saved_view_scope_report ON report_saved_views "
    "(tenant_id, library_id, report_key)",
    "CREATE UNIQUE INDEX IF NOT EXISTS report_saved_view_user_name ON report_saved_views "
    "(tenant_id, user_id, report_key, name)",

    "CREATE TABLE IF NOT EXISTS report_user_preferences ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "user_id TEXT NOT NULL, "
    "report_key TEXT NOT NULL, "
    "is_favorite INTEGER NOT NULL DEFAULT 0, "
    "last_used_at TEXT, "
    "usage_count INTEGER NOT NULL DEFAULT 0, "
    "preferred_configuration_json TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS report_preference_user_report ON report_user_preferences "
    "(tenant_id, user_id, report_key)",
    "CREATE INDEX IF NOT EXISTS report_preference_discovery ON report_user_preferences "
    "(tenant_id, user_id, is_favorite, last_used_at DESC)",

    "CREATE TABLE IF NOT EXISTS report_runs ("
    "id TEXT PRIMARY KEY, "
    "tenant_id TEXT NOT NULL, "
    "library_id TEXT, "
    "user_id TEXT NOT NULL, "
    "module TEXT NOT NULL, "
    "report_key TEXT NOT NULL, "
    "action TEXT NOT NULL, "
    "configuration_json TEXT NOT NULL, "
    "row_count INTEGER NOT NULL DEFAULT 0, "
    "duration_ms INTEGER NOT NULL DEFAULT 0, "
    "outcome TEXT NOT NULL DEFAULT 'succeeded', "
    "generated_at TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS report_run_scope_time ON report_runs "
    "(tenant_id, library_id, generated_at DESC)",
    "CREATE INDEX IF NOT EXISTS report_run_user_report ON report_runs "
    "(tenant_id, user_id, report_key, generated_at DESC)",
};

// A role that can open a manager screen also gets that area's reports: the menu entry, viewing,
// exporting and saving views, appended in this order after the keys it already holds.
struct ReportGrant {
    std::string_view held;
    std::string_view added[4];
};

constexpr ReportGrant kReportGrants[] = {
    {"menu.collection_manager.view",
     {"menu.collection_reports.view", "collection_reports.view", "collection_reports.export",
      "collection_reports.save"}},
    {"menu.circulation_manager.view",
     {"menu.circulation_reports.view", "circulation_reports.view", "circulation_reports.export",
      "circulation_reports.save"}},
    {"menu.member_manager.view",
     {"menu.member_reports.view", "member_reports.view", "member_reports.export", "member_reports.save"}},
    {"menu.accounts_manager.view",
     {"menu.accounts_reports.view", "accounts_reports.view", "accounts_reports.export",
      "accounts_reports.save"}},
};

bool holds(const std::vector<std::string>& keys, std::string_view key) {
    for (const auto& existing : keys) {
        if (existing == key) return true;
    }
    return false;
}

void grantReportPermissions(sqlite::Connection& db) {
    if (!db.tableExists("staff_roles")) return;
    // By rowid: an id column of an older build may hold a value that is not text.
    const auto roles = db.query("SELECT rowid AS role_rowid, permissions FROM staff_roles");
    for (const auto& role : roles) {
        const auto& stored = role["permissions"];
        // NULL counts as "[]"; text that is not a readable array counts as no keys, so one damaged
        // role never stops start-up.
        auto keys = decodePermissionKeys(stored.is_string() ? stored.get<std::string>() : std::string("[]"));
        for (const auto& grant : kReportGrants) {
            if (!holds(keys, grant.held)) continue;
            for (const auto key : grant.added) {
                if (!holds(keys, key)) keys.emplace_back(key);
            }
        }
        db.execute("UPDATE staff_roles SET permissions = ? WHERE rowid = ?",
                   {encodePermissionKeys(keys), sqlite::Value(role["role_rowid"].get<std::int64_t>())});
    }
}

class ModularReportingMigration final : public SqliteMigration {
public:
    ModularReportingMigration()
        : SqliteMigration("2026_08_11_000002_modular_reporting",
                          "Add user-scoped reporting preferences, saved views, and run metadata") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (const auto statement : kModularReportingStatements) executor.execute(statement);
        grantReportPermissions(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(ModularReportingMigration)

}  // namespace shelvora::migrations
