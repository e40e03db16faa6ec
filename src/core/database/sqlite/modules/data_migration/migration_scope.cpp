#include "core/database/sqlite/modules/data_migration/migration_scope.h"

#include "core/database/sqlite/modules/module_row_values.h"
#include "core/utils/text.h"

namespace shelvora::data_migration {

namespace {

std::string libraryList(const std::vector<std::string>& libraryIds, sqlite::Params& args) {
    for (const auto& id : libraryIds) args.emplace_back(id);
    return migrationPlaceholders(libraryIds.size()) + ")";
}

}  // namespace

std::string migrationPlaceholders(std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ", ?";
    return marks;
}

std::optional<MigrationScope> migrationScope(sqlite::Connection& db, const std::string& localTable,
                                             const std::string& organization,
                                             const std::vector<std::string>& libraryIds) {
    const bool libraries = !libraryIds.empty();
    MigrationScope scope;
    if (localTable == "tenants") {
        scope.condition = "id = ?";
        scope.args = {organization};
        return scope;
    }
    if (localTable == "legacy_migration_runs") {
        scope.condition = "tenant_id=? AND status='completed'";
        scope.args = {organization};
        if (libraries) scope.condition += " AND library_id IN (" + libraryList(libraryIds, scope.args);
        return scope;
    }
    if (localTable == "legacy_migration_mappings") {
        scope.condition =
            "tenant_id=? AND migration_run_id IN (SELECT id FROM legacy_migration_runs WHERE tenant_id=? AND "
            "status='completed'";
        scope.args = {organization, organization};
        if (libraries) scope.condition += " AND library_id IN (" + libraryList(libraryIds, scope.args);
        scope.condition += ")";
        return scope;
    }
    const auto columns = migrationColumns(db, localTable);
    if (columns.contains("tenant_id")) {
        scope.condition = "tenant_id = ?";
        scope.args = {organization};
        if (libraries && columns.contains("library_id")) {
            scope.condition += " AND library_id IN (" + libraryList(libraryIds, scope.args);
            scope.byLibrary = true;
        }
        return scope;
    }
    if (localTable == "users") {
        // The accounts of the organization's members and staff, and the system administrators.
        // Looked up per account through the (tenant_id, user_id) indexes, so paging the accounts
        // by UUID never reads the whole member table; user_id holds the account number as text.
        scope.condition =
            "EXISTS (SELECT 1 FROM members m WHERE m.tenant_id = ? AND m.user_id = CAST(users.id AS TEXT)) OR "
            "EXISTS (SELECT 1 FROM library_access a WHERE a.tenant_id = ? AND a.user_id = CAST(users.id AS TEXT)) OR "
            "is_system_admin = 1";
        scope.args = {organization, organization};
        return scope;
    }
    if (localTable == "catalogs") {
        scope.condition = "id IN (SELECT catalog_id FROM tenant_catalogs WHERE tenant_id = ?)";
        scope.args = {organization};
        return scope;
    }
    if (localTable == "catalog_publications" || localTable == "catalog_contributors" ||
        localTable == "catalog_classifications") {
        scope.condition = "catalog_id IN (SELECT catalog_id FROM tenant_catalogs WHERE tenant_id = ?)";
        scope.args = {organization};
        return scope;
    }
    return std::nullopt;
}

std::set<std::string> migrationColumns(sqlite::Connection& db, const std::string& table) {
    std::set<std::string> columns;
    for (const auto& row : db.query("PRAGMA table_info(" + sqlite::quoteIdentifier(table) + ")")) {
        columns.insert(row.at("name").get<std::string>());
    }
    return columns;
}

void insertMigrationValues(sqlite::Connection& db, const std::string& table, const nlohmann::ordered_json& values) {
    std::vector<std::string> names;
    sqlite::Params params;
    for (const auto& [column, value] : values.items()) {
        names.push_back(sqlite::quoteIdentifier(column));
        params.push_back(ModuleRowValues::toParam(value));
    }
    db.execute("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + join(names, ", ") + ") VALUES (" +
                   migrationPlaceholders(names.size()) + ")",
               params);
}

bool migrationTableExists(sqlite::Connection& db, const std::string& table) {
    return db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1", {table}).has_value();
}

}  // namespace shelvora::data_migration
