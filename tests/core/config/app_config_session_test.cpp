#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "app_config_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Strings = std::vector<std::string>;

LibraryAccess access(std::string libraryId, std::string role, Strings permissions = {}) {
    LibraryAccess result;
    result.libraryId = std::move(libraryId);
    result.role = std::move(role);
    result.permissions = std::move(permissions);
    return result;
}

TEST_F(AppConfigTest, PermissionsAreDeniedUnlessTheRoleOrTheListGrantsThem) {
    struct Case {
        std::optional<std::string> role;
        Strings permissions;
        const char* key;
        bool granted;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}, "members.view", false},  // nobody signed in
        {"", {}, "members.view", false},
        {"ADMIN", {}, "members.view", true},
        {"owner", {}, "anything.at.all", true},
        {"System_Admin", {}, "members.view", true},
        {"administrator", {}, "members.view", false},
        {"Librarian", {"members.view"}, "members.view", true},
        {"Librarian", {"members.view"}, "Members.View", false},
        {"Librarian", {}, "members.view", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.value_or("<none>") + " / " + c.key);
        auto config = make();
        config->setSessionUser({.role = c.role, .permissions = c.permissions});
        EXPECT_EQ(config->hasPermission(c.key), c.granted);
        EXPECT_EQ(config->permissionCheck()(c.key), c.granted);
    }
}

TEST_F(AppConfigTest, OrganizationForTheCurrentMode) {
    struct Case {
        AppMode mode;
        std::optional<std::string> tenantId;
        Strings tenants;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {AppMode::Local, std::nullopt, {}, "local-organization"},
        {AppMode::Local, "t9", {"t1", "local-organization"}, "local-organization"},
        {AppMode::Local, "t9", {"t1", "t2"}, "t1"},
        {AppMode::Cloud, "t9", {"t1", "local-organization"}, "t9"},
        {AppMode::Cloud, std::nullopt, {"t1", "t2"}, "t1"},
        {AppMode::Cloud, std::nullopt, {}, "local-organization"},
    };
    auto config = make();
    for (const auto& c : cases) {
        config->setMode(c.mode);
        config->setTenantId(c.tenantId);
        EXPECT_EQ(config->tenantIdForCurrentMode(c.tenants), c.expected)
            << appModeName(c.mode) << " " << c.tenantId.value_or("-") << " " << c.tenants.size();
    }
}

TEST_F(AppConfigTest, SessionUserKeepsUsableLibraryIdsAndOneAccessPerLibrary) {
    auto config = make();
    int notifications = 0;
    config->addListener([&] { ++notifications; });
    config->setSessionUser({
        .userId = "  u-1 ",
        .name = "Rahim",
        .role = "librarian",
        .libraryIds = Strings{" ", "a", "b", "a", " c"},
        .libraryAccess = std::vector<LibraryAccess>{access("A", "librarian", {"x"}), access("  ", "manager"),
                                                    access(" B ", "manager", {"y"}), access("A", "clerk", {"z"})},
    });

    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(config->sessionUserId(), "u-1");
    EXPECT_EQ(config->sessionName(), "Rahim");
    EXPECT_EQ(config->sessionLibraryIds(), (Strings{"a", "b", " c"}));
    const LibraryAccessMap accesses = config->sessionLibraryAccess();
    ASSERT_EQ(accesses.size(), 2u);
    EXPECT_EQ(accesses[0].first, "A");  // replaced in place by the later access
    EXPECT_EQ(accesses[0].second.role, "clerk");
    EXPECT_EQ(accesses[1].first, "B");
    // No active library yet: the role stays, the permissions are withheld.
    EXPECT_EQ(config->sessionRole(), "librarian");
    EXPECT_TRUE(config->sessionPermissions().empty());
    EXPECT_EQ(_fakes.actors(), (std::vector<SessionActor>{{"u-1", false, {"a", "b", " c"}, {}}}));

    // A sign-in that passes no role, rights or libraries leaves none of the previous ones.
    config->setSessionUser({.userId = "u-1"});
    EXPECT_EQ(config->sessionName(), std::nullopt);
    EXPECT_EQ(config->sessionRole(), std::nullopt);
    EXPECT_TRUE(config->sessionLibraryIds().empty());
    EXPECT_TRUE(config->sessionLibraryAccess().empty());
    EXPECT_EQ(_fakes.actors().back(), (SessionActor{"u-1", false, {}, {}}));
}

TEST_F(AppConfigTest, ActiveLibraryGivesStaffTheRoleAndPermissionsOfThatLibrary) {
    auto config = make();
    config->setActiveLibraryId("A");
    config->setSessionUser({
        .userId = "u-1",
        .role = "librarian",
        .libraryIds = Strings{"A", "B"},
        .libraryAccess = std::vector<LibraryAccess>{access("A", "librarian", {"members.view"}),
                                                    access("B", "manager", {"members.view", "circulation.issue"})},
    });
    EXPECT_EQ(config->sessionPermissions(), Strings{"members.view"});

    config->setActiveLibraryId("B");
    EXPECT_EQ(config->sessionRole(), "manager");
    EXPECT_TRUE(config->hasPermission("circulation.issue"));
    EXPECT_EQ(_fakes.actors().back(),
              (SessionActor{"u-1", false, {"A", "B"}, {"members.view", "circulation.issue"}}));

    config->setActiveLibraryId("C");
    EXPECT_EQ(config->sessionRole(), "manager");
    EXPECT_TRUE(config->sessionPermissions().empty());
    EXPECT_FALSE(config->hasPermission("members.view"));
    EXPECT_EQ(_fakes.actors().back(), (SessionActor{"u-1", false, {"A", "B"}, {}}));

    config->setActiveLibraryId(std::nullopt);
    EXPECT_TRUE(config->sessionPermissions().empty());
    EXPECT_EQ(_fakes.actors().size(), 5u);  // the sign-in and four library changes
}

TEST_F(AppConfigTest, TheSignedInOrganizationReachesTheLocalStore) {
    auto config = make();
    config->setTenantId("org-1");
    EXPECT_TRUE(_fakes.actors().empty()) << "nobody signed in yet";
    config->setSessionUser({.userId = "u-1"});
    EXPECT_EQ(_fakes.actors().back().tenantId, "org-1");
    config->setTenantId("org-2");
    EXPECT_EQ(_fakes.actors().back().tenantId, "org-2");
    const auto calls = _fakes.actors().size();
    config->setTenantId("org-2");
    EXPECT_EQ(_fakes.actors().size(), calls) << "an unchanged organization changes nothing";
}

TEST_F(AppConfigTest, AnAdministratorKeepsFullAccessInEveryLibrary) {
    auto config = make();
    config->setSessionUser({
        .userId = "u-1",
        .role = "admin",
        .libraryIds = Strings{"A", "B"},
        .libraryAccess = std::vector<LibraryAccess>{access("A", "admin"), access("B", "librarian")},
    });
    config->setActiveLibraryId("B");
    EXPECT_EQ(config->sessionRole(), "admin");
    EXPECT_TRUE(config->hasPermission("settings.manage"));
    EXPECT_TRUE(_fakes.actors().back().hasFullAccess);
}

TEST_F(AppConfigTest, LibraryChangesFromSeveralWorkersAtOnceEachReachTheLocalStore) {
    // Each page's header stores the organization and library it loaded from a worker of its own,
    // so several changes can arrive together.
    auto config = make();
    config->setSessionUser({.userId = "u-1", .role = "admin"});
    const auto before = _fakes.actors().size();
    constexpr int kWorkers = 16;
    constexpr int kChanges = 200;
    std::latch ready(kWorkers);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&config, &ready, worker] {
            ready.arrive_and_wait();
            for (int change = 0; change < kChanges; ++change) {
                config->setActiveLibraryId("library-" + std::to_string(worker));
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(_fakes.actors().size(), before + kWorkers * kChanges);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
