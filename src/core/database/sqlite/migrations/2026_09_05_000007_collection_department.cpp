#include <string>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The reporting department of a library catalogue row: its own metadata's
// dataFields.basic.department, or that of its organization row when it has no metadata of its
// own. `row` is the table name in the one-time fill and NEW inside the triggers.
std::string departmentExpression(const std::string& row) {
    return "TRIM(COALESCE(json_extract(COALESCE(" + row +
           ".local_metadata_json, (SELECT tc.local_metadata_json FROM tenant_catalogs tc WHERE tc.id = " + row +
           ".tenant_catalog_id), '{}'), '$.dataFields.basic.department'), ''))";
}

constexpr const char* kTenantTerm = "tenant_id = NEW.tenant_id";

}  // namespace

std::string collectionDepartmentValue(const std::string& row) { return departmentExpression(row); }

void collectionDepartmentStep(sqlite::Connection& db) {
    if (!columnExists(db, "library_catalogs", "local_metadata_json") ||
        !columnExists(db, "library_catalogs", "tenant_catalog_id")) {
        return;
    }
    // The expression and the organization trigger read tenant_catalogs: wait for it as well.
    if (!db.tableExists("tenant_catalogs")) return;

    if (!columnExists(db, "library_catalogs", "reporting_department")) {
        db.execute("ALTER TABLE library_catalogs ADD COLUMN reporting_department TEXT");
        db.execute("UPDATE library_catalogs SET reporting_department = " + departmentExpression("library_catalogs"));
    }
    // No read starts from a department: the reports test it on rows already found by holding, or
    // read it from the copies' tally, so the column keeps no index.

    const std::string update =
        "UPDATE library_catalogs SET reporting_department = " + departmentExpression("NEW") + " WHERE id = NEW.id; END";
    // A bulk write of holdings works the new rows' departments out once at its end; a row inserted
    // with its department already right is not written a second time.
    collection::ensureHoldingUpkeepDeferral(db);
    db.execute("CREATE TRIGGER IF NOT EXISTS collection_department_0 AFTER INSERT ON library_catalogs" +
               collection::holdingInsertTriggerWhen(db, "collection_department_0", "reporting_department",
                                                    departmentExpression("NEW")) +
               " BEGIN " + update);
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS collection_department_1 "
        "AFTER UPDATE OF local_metadata_json, tenant_catalog_id ON library_catalogs BEGIN " +
        update);
    // The organization's holdings of the record, found through its record key index: without the
    // organization term each metadata change read every holding of the store.
    const auto tenantTrigger = db.queryValue(
        "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = 'collection_department_tenant'");
    if (tenantTrigger && tenantTrigger->toJson().get<std::string>().find(kTenantTerm) == std::string::npos) {
        db.execute("DROP TRIGGER collection_department_tenant");
    }
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS collection_department_tenant AFTER UPDATE OF local_metadata_json "
        "ON tenant_catalogs BEGIN UPDATE library_catalogs SET reporting_department = " +
        departmentExpression("library_catalogs") + " WHERE " + kTenantTerm +
        " AND tenant_catalog_id = NEW.id AND local_metadata_json IS NULL; END");
}

namespace {

class CollectionDepartmentMigration final : public SqliteMigration {
public:
    CollectionDepartmentMigration()
        : SqliteMigration("2026_09_05_000007_collection_department",
                          "Index recorded collection departments for reporting") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collectionDepartmentStep(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionDepartmentMigration)

}  // namespace shelvora::migrations
