#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Reusable lists of members to print library cards for, and the generation runs made from them
// with a snapshot of the members each run printed.
constexpr std::string_view kCreateLists = R"(CREATE TABLE IF NOT EXISTS library_card_lists (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    status TEXT DEFAULT 'active',
    members_count INTEGER DEFAULT 0,
    created_by TEXT,
    last_generated_at TEXT,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateListMembers = R"(CREATE TABLE IF NOT EXISTS library_card_list_members (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    list_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    created_at TEXT,
    updated_at TEXT,
    UNIQUE(list_id, member_id)
))";

constexpr std::string_view kCreateGenerationJobs = R"(CREATE TABLE IF NOT EXISTS library_card_generation_jobs (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    list_id TEXT NOT NULL,
    template_id TEXT,
    output_type TEXT NOT NULL,
    status TEXT DEFAULT 'queued',
    total INTEGER DEFAULT 0,
    processed INTEGER DEFAULT 0,
    success INTEGER DEFAULT 0,
    failed INTEGER DEFAULT 0,
    progress INTEGER DEFAULT 0,
    member_snapshot TEXT,
    export_path TEXT,
    report TEXT,
    created_at TEXT,
    completed_at TEXT
))";

class LibraryCardListsMigration final : public SqliteMigration {
public:
    LibraryCardListsMigration()
        : SqliteMigration("2026_05_25_000001_library_card_lists",
                          "Add reusable library card lists and generation snapshots") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute(kCreateLists);
        executor.execute(kCreateListMembers);
        executor.execute(kCreateGenerationJobs);
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_library_card_lists_tenant "
            "ON library_card_lists(tenant_id, status, created_at)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_library_card_list_members_list "
            "ON library_card_list_members(list_id, member_id)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_library_card_generation_jobs_list "
            "ON library_card_generation_jobs(list_id, created_at)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LibraryCardListsMigration)

}  // namespace shelvora::migrations
