#include "core/database/sqlite/modules/members/default_member_catalogues.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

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


class DefaultMemberCataloguesTest : public ::testing::Test {
protected:
    ~DefaultMemberCataloguesTest() override { SecurityService::configureKeys({}); }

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
    static long long count(SqliteDatabase& store, const std::string& sql) {
        return store.withConnection([&](sqlite::Connection& db) { return db.queryValue(sql)->toJson().get<long long>(); });
    }
    static void setUp(SqliteDatabase& store, const std::string& name) {
        const SystemFlowScope setup(store, SystemFlow::FirstRunSetup);
        store.libraries().saveLibraryInfo({{"name", name}});
    }

    IsolatedDataFolder folder;
};

TEST_F(DefaultMemberCataloguesTest, SetupGivesTheNewOrganizationItsTypesAndPlansOnceAndTheSidebarCountsThem) {
    auto store = open();
    setUp(*store, "City Library");
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types"), 10);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types WHERE code = 'BLANK'"), 0);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types WHERE default_password_hash LIKE 'bv_pwd_v1:%'"), 10);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_type_fields WHERE field_key = 'email'"), 10);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM membership_plans"), 10);
    // Every plan is offered in the main library and keeps its template's rules.
    EXPECT_EQ(count(*store, "SELECT COUNT(DISTINCT membership_plan_id) FROM membership_plan_libraries"), 10);
    EXPECT_GT(count(*store, "SELECT COUNT(*) FROM membership_rules"), 10);

    store->setCurrentActorContext(true, {}, "admin-uuid");
    const auto counts = store->navigationCounts().getNavigationCounts(std::nullopt, std::nullopt);
    EXPECT_EQ(counts["counts"]["plans"], 10) << counts.dump();
    EXPECT_EQ(counts["counts"]["member_types"], 10) << counts.dump();
    store->setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});

    // Later setup steps save the profile again: nothing more, and a deleted type stays deleted.
    store->executeTransaction([](sqlite::Connection& db) { db.execute("DELETE FROM member_types WHERE code = 'STUDENT'"); });
    setUp(*store, "City Library");
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types"), 9);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM membership_plans"), 10);
}

TEST_F(DefaultMemberCataloguesTest, AnOlderStoreGetsWhatItsOrganizationLacksWhenItOpens) {
    {
        auto older = open(std::string("2026_12_30_000199"));
        setUp(*older, "Riverside");
        // The store of a build before seeding: one type and one plan of the organization's own,
        // one of them holding a template's name in another letter case.
        older->executeTransaction([](sqlite::Connection& db) {
            db.execute("DELETE FROM member_types");
            db.execute("DELETE FROM membership_plans");
            db.execute("DELETE FROM template_seed_marks");
            db.execute("INSERT INTO member_types (id, tenant_id, name, code, default_password_hash) "
                       "SELECT 'own', tenant_id, ' student ', 'PUPIL', 'bv_pwd_v1:x' FROM libraries LIMIT 1");
            db.execute("INSERT INTO membership_plans (id, tenant_id, name, code) "
                       "SELECT 'own-plan', tenant_id, 'Gold', 'GOLD' FROM libraries LIMIT 1");
        });
        EXPECT_EQ(count(*older, "SELECT COUNT(*) FROM member_types"), 1);
    }
    auto store = open();
    ASSERT_TRUE(store->isOpen()) << store->lastInitError().value_or("");
    // The own " student " takes the Student template's place.
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types"), 10);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types WHERE template_key = 'student'"), 0);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM membership_plans"), 11);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM template_seed_marks"), 20);
}

TEST_F(DefaultMemberCataloguesTest, WithoutAPasswordSaltTheTypesWaitAndThePlansAreGiven) {
    auto store = open();
    SecurityService::configureKeys({});
    setUp(*store, "City Library");
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types"), 0);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM membership_plans"), 10);
    SqliteDatabase* opened = store.get();
    SecurityService::configureKeys({[opened] { return getOrCreatePasswordHashSalt(*opened); }, {}});
    store->executeTransaction([](sqlite::Connection& db) {
        DefaultMemberCatalogues::seedEveryOrganization(db, "2026-12-30T00:00:00Z", [] {
            return SecurityService::hashPassword("12345678");
        });
    });
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM member_types"), 10);
}

// The menu counts the organization's staff roles from its first day: the built-in "Admin" and
// "Librarian" the roles page lists exist before that page was ever opened.
std::vector<std::string> staffRoleNames(SqliteDatabase& store) {
    return store.withConnection([](sqlite::Connection& db) {
        std::vector<std::string> names;
        for (const auto& row : db.query("SELECT name FROM staff_roles ORDER BY name")) names.push_back(row["name"]);
        return names;
    });
}
long long staffRoleMenuCount(SqliteDatabase& store) {
    store.setCurrentActorContext(true, {}, "admin-uuid");
    const auto counts = store.navigationCounts().getNavigationCounts(std::nullopt, std::nullopt);
    store.setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});
    return counts["counts"]["staff_roles"].get<long long>();
}
const std::vector<std::string> kBuiltInStaffRoles{"Admin", "Librarian"};

TEST_F(DefaultMemberCataloguesTest, SetupGivesTheBuiltInRolesAndTheMenuCountsThemBeforeTheRolesPageOpens) {
    auto store = open();
    setUp(*store, "City Library");
    EXPECT_EQ(staffRoleNames(*store), kBuiltInStaffRoles);
    EXPECT_EQ(staffRoleMenuCount(*store), 2);

    // Listing the roles (the page opening) and a later setup step add nothing.
    store->setCurrentActorContext(true, {}, "admin-uuid");
    EXPECT_EQ(store->staffRoles().getStaffRoleRows("").size(), 2u);
    store->setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});
    setUp(*store, "City Library");
    EXPECT_EQ(staffRoleNames(*store), kBuiltInStaffRoles);
}

TEST_F(DefaultMemberCataloguesTest, AnOlderStoreWhoseRolesPageWasNeverOpenedGetsThemWhenItOpens) {
    {
        auto older = open(std::string("2026_12_30_000399"));
        setUp(*older, "Riverside");
        // A store of a build that added them only when the roles were first listed.
        older->executeTransaction([](sqlite::Connection& db) { db.execute("DELETE FROM staff_roles"); });
        EXPECT_TRUE(staffRoleNames(*older).empty());
    }
    auto store = open();
    ASSERT_TRUE(store->isOpen()) << store->lastInitError().value_or("");
    EXPECT_EQ(staffRoleNames(*store), kBuiltInStaffRoles);
    EXPECT_EQ(staffRoleMenuCount(*store), 2);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
