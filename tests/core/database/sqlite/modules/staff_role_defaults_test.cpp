#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/password_hash_salt.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/database/sqlite/system_flow.h"
#include "core/services/security_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

// The menu counts the organization's staff roles from its first day: the built-in "Admin" and
// "Librarian" the roles page lists exist before that page was ever opened.
class StaffRoleDefaultsTest : public ::testing::Test {
protected:
    ~StaffRoleDefaultsTest() override { SecurityService::configureKeys({}); }

    std::unique_ptr<SqliteDatabase> open(const std::optional<std::string>& lastMigration = std::nullopt) {
        auto options = storeOptions(folder.root() / "store.sqlite", std::make_shared<FixedKeyProvider>(kKeyA));
        if (lastMigration) {
            options.migrations = [last = *lastMigration] {
                MigrationList list;
                for (const auto& migration : SqliteMigrationRegistry::all()) {
                    if (migration->id() <= last) list.push_back(migration);
                }
                return list;
            };
        }
        auto store = std::make_unique<SqliteDatabase>(std::move(options));
        SqliteDatabase* opened = store.get();
        SecurityService::configureKeys({[opened] { return getOrCreatePasswordHashSalt(*opened); }, {}});
        store->init();
        return store;
    }
    static std::vector<std::string> roleNames(SqliteDatabase& store) {
        return store.withConnection([](sqlite::Connection& db) {
            std::vector<std::string> names;
            for (const auto& row : db.query("SELECT name FROM staff_roles ORDER BY name")) names.push_back(row["name"]);
            return names;
        });
    }
    static long long menuCount(SqliteDatabase& store) {
        store.setCurrentActorContext(true, {}, "admin-uuid");
        const auto counts = store.navigationCounts().getNavigationCounts(std::nullopt, std::nullopt);
        store.setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});
        return counts["counts"]["staff_roles"].get<long long>();
    }
    static void setUp(SqliteDatabase& store, const std::string& name) {
        const SystemFlowScope setup(store, SystemFlow::FirstRunSetup);
        store.libraries().saveLibraryInfo({{"name", name}});
    }

    IsolatedDataFolder folder;
    const std::vector<std::string> builtIn{"Admin", "Librarian"};
};

TEST_F(StaffRoleDefaultsTest, SetupGivesTheBuiltInRolesAndTheMenuCountsThemBeforeTheRolesPageOpens) {
    auto store = open();
    setUp(*store, "City Library");
    EXPECT_EQ(roleNames(*store), builtIn);
    EXPECT_EQ(menuCount(*store), 2);

    // Listing the roles (the page opening) and a later setup step add nothing.
    store->setCurrentActorContext(true, {}, "admin-uuid");
    EXPECT_EQ(store->staffRoles().getStaffRoleRows("").size(), 2u);
    store->setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});
    setUp(*store, "City Library");
    EXPECT_EQ(roleNames(*store), builtIn);
}

TEST_F(StaffRoleDefaultsTest, AnOlderStoreWhoseRolesPageWasNeverOpenedGetsThemWhenItOpens) {
    {
        auto older = open(std::string("2026_12_30_000399"));
        setUp(*older, "Riverside");
        // A store of a build that added them only when the roles were first listed.
        older->executeTransaction([](sqlite::Connection& db) { db.execute("DELETE FROM staff_roles"); });
        EXPECT_TRUE(roleNames(*older).empty());
    }
    auto store = open();
    ASSERT_TRUE(store->isOpen()) << store->lastInitError().value_or("");
    EXPECT_EQ(roleNames(*store), builtIn);
    EXPECT_EQ(menuCount(*store), 2);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
