#include <cstdint>
#include <string>
#include <vector>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/utils/text.h"

namespace shelvora::migrations {
namespace {

// Batch updates, deletions and promotions of members, with one item row per member touched.
constexpr std::string_view kMemberBatchJobsStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS member_batch_jobs (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    user_id TEXT,
    operation TEXT NOT NULL,
    source_mode TEXT DEFAULT 'selected',
    source_snapshot TEXT,
    changes TEXT,
    status TEXT DEFAULT 'pending',
    total INTEGER DEFAULT 0,
    success INTEGER DEFAULT 0,
    failed INTEGER DEFAULT 0,
    skipped INTEGER DEFAULT 0,
    failure_reason TEXT,
    created_at TEXT,
    updated_at TEXT
))",
    R"(CREATE TABLE IF NOT EXISTS member_batch_job_items (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    member_batch_job_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    status TEXT DEFAULT 'pending',
    old_values TEXT,
    new_values TEXT,
    failure_reason TEXT,
    created_at TEXT,
    updated_at TEXT
))",
    "CREATE INDEX IF NOT EXISTS idx_member_batch_jobs_tenant ON member_batch_jobs (tenant_id, operation, status)",
    "CREATE INDEX IF NOT EXISTS idx_member_batch_job_items_job "
    "ON member_batch_job_items (member_batch_job_id, member_id, status)",
};

// The protected role of each organization and any role named admin get the batch keys.
bool qualifiesForBatchKeys(const sqlite::Row& role) {
    const auto& isProtected = role["is_protected"];
    if (isProtected.is_number() && isProtected == 1) return true;
    const auto& name = role["name"];
    return name.is_string() && toLowerAscii(trim(name.get<std::string>())) == "admin";
}

class MemberBatchJobsMigration final : public SqliteMigration {
public:
    MemberBatchJobsMigration()
        : SqliteMigration("2026_05_18_000001_member_batch_jobs", "Add member batch job audit tables") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (auto statement : kMemberBatchJobsStatements) executor.execute(statement);
        if (!executor.tableExists("staff_roles")) return;

        const auto roles = executor.query("SELECT rowid AS row_key, name, permissions, is_protected FROM staff_roles");
        for (const auto& role : roles) {
            if (!qualifiesForBatchKeys(role)) continue;
            const auto& stored = role["permissions"];
            // Anything but a readable JSON list (NULL, blank, unreadable text) counts as no keys.
            std::vector<std::string> keys;
            if (stored.is_string()) keys = decodePermissionKeys(stored.get<std::string>());
            for (const char* key : {"members.batch_update", "members.batch_delete", "members.promote"}) {
                keys.emplace_back(key);
            }
            executor.execute("UPDATE staff_roles SET permissions = ? WHERE rowid = ?",
                             {encodePermissionKeys(keys), role["row_key"].get<std::int64_t>()});
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberBatchJobsMigration)

}  // namespace shelvora::migrations
