#include "core/database/sqlite/migrations/library_card_templates_table.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Brings the local card tables to the column set of the cloud service's schema: templates, assets,
// settings and jobs. Tables made by older builds gain the columns they lack; a tenant column added
// that way reads "local-organization" in the rows that are already there.

constexpr std::string_view kCreateAssets = R"(CREATE TABLE IF NOT EXISTS library_card_assets (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    template_id TEXT,
    asset_type TEXT DEFAULT 'decorative',
    name TEXT NOT NULL,
    file_path TEXT NOT NULL,
    mime_type TEXT NOT NULL,
    file_size INTEGER DEFAULT 0,
    width INTEGER,
    height INTEGER,
    metadata TEXT,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateSettings = R"(CREATE TABLE IF NOT EXISTS library_card_settings (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL UNIQUE,
    settings TEXT,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateJobs = R"(CREATE TABLE IF NOT EXISTS library_card_jobs (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    template_id TEXT,
    list_id TEXT,
    job_type TEXT DEFAULT 'generate',
    source_mode TEXT DEFAULT 'selected',
    filters TEXT,
    member_ids TEXT,
    member_snapshot TEXT,
    output_type TEXT DEFAULT 'pdf',
    status TEXT DEFAULT 'queued',
    total INTEGER DEFAULT 0,
    processed INTEGER DEFAULT 0,
    success INTEGER DEFAULT 0,
    failed INTEGER DEFAULT 0,
    progress INTEGER DEFAULT 0,
    report TEXT,
    export_path TEXT,
    started_at TEXT,
    completed_at TEXT,
    created_at TEXT,
    updated_at TEXT
))";

// Declarations for columns that an older table lacks; NOT NULL columns carry a default so that
// rows already there stay valid.
const std::vector<SqliteSchema::ColumnDeclaration>& assetColumns() {
    static const std::vector<SqliteSchema::ColumnDeclaration> columns = {
        {"tenant_id", "TEXT NOT NULL DEFAULT 'local-organization'"},
        {"template_id", "TEXT"},
        {"asset_type", "TEXT DEFAULT 'decorative'"},
        {"name", "TEXT NOT NULL DEFAULT ''"},
        {"file_path", "TEXT NOT NULL DEFAULT ''"},
        {"mime_type", "TEXT NOT NULL DEFAULT ''"},
        {"file_size", "INTEGER DEFAULT 0"},
        {"width", "INTEGER"},
        {"height", "INTEGER"},
        {"metadata", "TEXT"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

const std::vector<SqliteSchema::ColumnDeclaration>& settingsColumns() {
    static const std::vector<SqliteSchema::ColumnDeclaration> columns = {
        {"tenant_id", "TEXT NOT NULL DEFAULT 'local-organization'"},
        {"settings", "TEXT"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

const std::vector<SqliteSchema::ColumnDeclaration>& jobColumns() {
    static const std::vector<SqliteSchema::ColumnDeclaration> columns = {
        {"tenant_id", "TEXT NOT NULL DEFAULT 'local-organization'"},
        {"template_id", "TEXT"},
        {"list_id", "TEXT"},
        {"job_type", "TEXT DEFAULT 'generate'"},
        {"source_mode", "TEXT DEFAULT 'selected'"},
        {"filters", "TEXT"},
        {"member_ids", "TEXT"},
        {"member_snapshot", "TEXT"},
        {"output_type", "TEXT DEFAULT 'pdf'"},
        {"status", "TEXT DEFAULT 'queued'"},
        {"total", "INTEGER DEFAULT 0"},
        {"processed", "INTEGER DEFAULT 0"},
        {"success", "INTEGER DEFAULT 0"},
        {"failed", "INTEGER DEFAULT 0"},
        {"progress", "INTEGER DEFAULT 0"},
        {"report", "TEXT"},
        {"export_path", "TEXT"},
        {"started_at", "TEXT"},
        {"completed_at", "TEXT"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
    };
    return columns;
}

void alignTemplates(sqlite::Connection& db) {
    // The cloud schema has no description or protection flag; a table made here lacks them too.
    const auto columns = libraryCardTemplateColumnsExcept({"description", "is_protected"});
    createLibraryCardTemplatesTable(db, columns);
    addMissingColumns(db, "library_card_templates", columns);
    createLibraryCardTemplateIndexes(db);
    // Once the name index had to fall back to a lookup index, it is not tried as unique again.
    const bool fellBack =
        db.queryValue("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?",
                      {"idx_library_card_templates_tenant_name_lookup"})
            .has_value();
    if (!fellBack) createLibraryCardTemplateNameIndex(db);
}

void alignAssets(sqlite::Connection& db) {
    db.execute(kCreateAssets);
    addMissingColumns(db, "library_card_assets", assetColumns());
    db.execute("CREATE INDEX IF NOT EXISTS idx_library_card_assets_template ON library_card_assets(template_id)");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_library_card_assets_tenant_type "
        "ON library_card_assets(tenant_id, asset_type)");
}

void alignSettings(sqlite::Connection& db) {
    db.execute(kCreateSettings);
    addMissingColumns(db, "library_card_settings", settingsColumns());
}

void alignJobs(sqlite::Connection& db) {
    db.execute(kCreateJobs);
    addMissingColumns(db, "library_card_jobs", jobColumns());
    db.execute("CREATE INDEX IF NOT EXISTS idx_library_card_jobs_template ON library_card_jobs(template_id)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_library_card_jobs_list ON library_card_jobs(list_id, created_at)");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_library_card_jobs_tenant_status "
        "ON library_card_jobs(tenant_id, status, created_at)");
}

class LibraryCardCloudSchemaAlignmentMigration final : public SqliteMigration {
public:
    LibraryCardCloudSchemaAlignmentMigration()
        : SqliteMigration("2026_05_30_160000_library_card_cloud_schema_alignment",
                          "Align local library card tables with the backend cloud schema") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        alignTemplates(executor);
        alignAssets(executor);
        alignSettings(executor);
        alignJobs(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LibraryCardCloudSchemaAlignmentMigration)

}  // namespace shelvora::migrations
