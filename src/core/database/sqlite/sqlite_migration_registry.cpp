#include "core/database/sqlite/sqlite_migration_registry.h"

#include <algorithm>
#include <set>

#include "core/errors/errors.h"
#include "core/database/sqlite/migrations/users_organization_migrations.h"
#include "core/database/sqlite/migrations/accounts_migrations.h"
#include "core/database/sqlite/migrations/cards_labels_migrations.h"
#include "core/database/sqlite/migrations/catalogue_settings_migrations.h"
#include "core/database/sqlite/migrations/catalogue_backfills_migrations.h"
#include "core/database/sqlite/migrations/shelf_inventory_migrations.h"
#include "core/database/sqlite/migrations/reading_room_visitors_migrations.h"
#include "core/database/sqlite/migrations/members_migrations.h"
#include "core/database/sqlite/migrations/membership_plans_migrations.h"
#include "core/database/sqlite/migrations/reporting_acquisitions_migrations.h"
#include "core/database/sqlite/migrations/data_transfer_migrations.h"

// Every migration of this build; the order here does not matter (all() sorts by id). Each group
// header lists its classes, one MIGRATION(ClassName) line each, and each class's file under
// migrations/ ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_SQLITE_MIGRATIONS(MIGRATION) \
    MIGRATION(Migration_26_0_1_Baseline) \
    SHELVORA_USERS_ORGANIZATION_MIGRATIONS(MIGRATION) \
    SHELVORA_ACCOUNTS_MIGRATIONS(MIGRATION) \
    SHELVORA_CARDS_LABELS_MIGRATIONS(MIGRATION) \
    SHELVORA_CATALOGUE_SETTINGS_MIGRATIONS(MIGRATION) \
    SHELVORA_CATALOGUE_BACKFILLS_MIGRATIONS(MIGRATION) \
    SHELVORA_SHELF_INVENTORY_MIGRATIONS(MIGRATION) \
    SHELVORA_READING_ROOM_VISITORS_MIGRATIONS(MIGRATION) \
    SHELVORA_MEMBERS_MIGRATIONS(MIGRATION) \
    SHELVORA_MEMBERSHIP_PLANS_MIGRATIONS(MIGRATION) \
    SHELVORA_REPORTING_ACQUISITIONS_MIGRATIONS(MIGRATION) \
    SHELVORA_DATA_TRANSFER_MIGRATIONS(MIGRATION)

namespace shelvora {

namespace migrations {
#define SHELVORA_DECLARE_MIGRATION_FACTORY(Type) std::shared_ptr<const Migration> makeSqliteMigration_##Type();
SHELVORA_SQLITE_MIGRATIONS(SHELVORA_DECLARE_MIGRATION_FACTORY)
#undef SHELVORA_DECLARE_MIGRATION_FACTORY
}  // namespace migrations

MigrationList SqliteMigrationRegistry::all() {
    MigrationList list;
#define SHELVORA_MAKE_MIGRATION(Type) list.push_back(migrations::makeSqliteMigration_##Type());
    SHELVORA_SQLITE_MIGRATIONS(SHELVORA_MAKE_MIGRATION)
#undef SHELVORA_MAKE_MIGRATION
    return sortedChecked(std::move(list));
}

std::string SqliteMigrationRegistry::latestId() { return all().back()->id(); }

MigrationList SqliteMigrationRegistry::sortedChecked(MigrationList migrations) {
    std::stable_sort(migrations.begin(), migrations.end(),
                     [](const auto& a, const auto& b) { return a->id() < b->id(); });
    std::set<std::string> seen;
    std::set<std::string> duplicates;
    std::vector<std::string> duplicateOrder;
    for (const auto& migration : migrations) {
        if (!seen.insert(migration->id()).second && duplicates.insert(migration->id()).second) {
            duplicateOrder.push_back(migration->id());
        }
    }
    if (!duplicateOrder.empty()) {
        std::string joined;
        for (const auto& id : duplicateOrder) {
            if (!joined.empty()) joined += ", ";
            joined += id;
        }
        throw StateError("Duplicate SQLite migration IDs: " + joined);
    }
    return migrations;
}

}  // namespace shelvora
