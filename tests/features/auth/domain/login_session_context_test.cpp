#include <gtest/gtest.h>

#include "core/config/app_config_fixture.h"
#include "features/auth/domain/login_session_context.h"
#include "support/stub_library_service.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Strings = std::vector<std::string>;

LibraryAccess access(std::string libraryId, std::string role, std::optional<std::string> status = "active",
                     bool roleActive = true, std::optional<std::string> tenantId = std::nullopt) {
    LibraryAccess result;
    result.libraryId = std::move(libraryId);
    result.role = std::move(role);
    result.staffStatus = std::move(status);
    result.staffRoleActive = roleActive;
    result.tenantId = std::move(tenantId);
    result.permissions = {"members.view"};
    return result;
}

LmsUser user(std::vector<LibraryAccess> accesses = {}) {
    LmsUser u;
    u.id = "42";
    u.name = "Rahim Uddin";
    u.email = "rahim@city-lib.org";
    u.libraryAccess = std::move(accesses);
    return u;
}

class LoginSessionContextTest : public AppConfigTest {
protected:
    void SetUp() override {
        AppConfigTest::SetUp();
        config = started();
    }
    std::unique_ptr<AppConfig> config;
    StubLibraryService library;
};

TEST(UsableLibraryAccess, NeedsAnActiveRoleAndAStatusOtherThanBlockedOrRestricted) {
    EXPECT_TRUE(usableLibraryAccess(access("l1", "librarian", std::nullopt)));
    EXPECT_TRUE(usableLibraryAccess(access("l1", "librarian", "active")));
    EXPECT_FALSE(usableLibraryAccess(access("l1", "librarian", " Blocked ")));
    EXPECT_FALSE(usableLibraryAccess(access("l1", "librarian", "RESTRICTED")));
    EXPECT_FALSE(usableLibraryAccess(access("l1", "librarian", "active", false)));
}

TEST_F(LoginSessionContextTest, CloudOwnerIsAdministratorOfTheFirstOwnedTenantAndKeepsTheActiveLibrary) {
    config->setMode(AppMode::Cloud);
    config->setActiveLibraryId("kept-library");
    LmsUser owner = user({access("l1", "librarian", "blocked", true, "t-other")});
    owner.ownedTenants = {nlohmann::json{{"id", "t-own"}, {"name", "Own Org"}, {"logo_url", "https://x/logo.png"}},
                          nlohmann::json{{"id", "t-second"}, {"name", "Second"}}};

    hydrateCloudLoginContext(*config, owner);

    EXPECT_EQ(config->sessionRole(), "admin");
    EXPECT_EQ(config->sessionUserId(), "42");
    EXPECT_TRUE(config->sessionLibraryIds().empty());  // the only access is blocked
    EXPECT_EQ(config->tenantId(), "t-own");
    EXPECT_EQ(config->establishmentName(), "Own Org");
    EXPECT_EQ(config->establishmentLogoUrl(), "https://x/logo.png");
    EXPECT_EQ(config->activeLibraryId(), "kept-library");
    ASSERT_FALSE(_fakes.actors().empty());
    EXPECT_TRUE(_fakes.actors().back().hasFullAccess);
}

TEST_F(LoginSessionContextTest, CloudStaffTakesTheFirstAccessRoleEvenWhenBlockedAndTheFirstUsableTenant) {
    config->setMode(AppMode::Cloud);
    hydrateCloudLoginContext(*config, user({access("l1", "assistant", "blocked", true, "t-1"),
                                            access("l3", "clerk", "active", true, ""),
                                            access("l2", "librarian", "active", true, "t-2")}));

    EXPECT_EQ(config->sessionRole(), "assistant");
    EXPECT_EQ(config->sessionLibraryIds(), (Strings{"l3", "l2"}));
    EXPECT_EQ(config->tenantId(), "t-2");
    EXPECT_FALSE(config->activeLibraryId().has_value());  // the access carries no library
    EXPECT_FALSE(_fakes.actors().back().hasFullAccess);
}

TEST_F(LoginSessionContextTest, CloudAccessWithItsLibraryMakesItTheActiveLibrary) {
    config->setMode(AppMode::Cloud);
    LibraryAccess usable = access("l2", "librarian", "active", true, "t-2");
    usable.library = nlohmann::json{{"id", "l2"}, {"tenant_id", "t-2"}, {"name", "Branch Two"}};
    hydrateCloudLoginContext(*config, user({usable}));
    EXPECT_EQ(config->tenantId(), "t-2");
    EXPECT_EQ(config->activeLibraryId(), "l2");
    EXPECT_EQ(config->establishmentName(), "Branch Two");
}

TEST_F(LoginSessionContextTest, CloudContextDoesNothingInLocalMode) {
    hydrateCloudLoginContext(*config, user({access("l1", "librarian")}));
    EXPECT_FALSE(config->sessionUserId().has_value());
}

TEST_F(LoginSessionContextTest, LocalUserWithoutUsableAccessFallsBackByRoleTenantAndName) {
    struct Case {
        bool systemAdmin;
        std::vector<Tenant> tenants;
        std::optional<std::string> configuredName;
        const char* role;
        const char* tenant;
        const char* name;
    };
    const std::vector<Case> cases = {
        {true, {}, std::nullopt, "admin", "local-organization", "Local Database Library"},
        {false, {}, "City Library", "staff", "local-organization", "City Library"},
        {false, {{"org-1", "Org One", std::nullopt}}, "City Library", "staff", "org-1", "Org One"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role + std::string(" ") + c.tenant);
        auto fresh = started();
        if (c.configuredName) fresh->setEstablishmentDetails({.name = c.configuredName, .persistBusinessData = false});
        library.tenants = c.tenants;
        library.libraries = {};
        LmsUser u = user({access("l1", "librarian", "blocked")});
        u.isSystemAdmin = c.systemAdmin;

        hydrateLocalLoginContext(*fresh, library, u);

        EXPECT_EQ(fresh->sessionRole(), c.role);
        EXPECT_TRUE(fresh->sessionPermissions().empty());
        EXPECT_EQ(fresh->tenantId(), c.tenant);
        EXPECT_FALSE(fresh->activeLibraryId().has_value());
        EXPECT_EQ(fresh->establishmentName(), c.name);
        EXPECT_EQ(_fakes.actors().back().hasFullAccess, c.systemAdmin);
    }
}

TEST_F(LoginSessionContextTest, LocalUsableAccessNamesRoleTenantAndLibrary) {
    LibraryAccess first = access("local-main-library", "Librarian", "active", true, " local-organization ");
    first.library = nlohmann::json{{"id", "local-main-library"}, {"tenant_id", "local-organization"},
                                   {"name", "Main Library"}, {"logo_url", "/logos/main.png"}};
    library.tenants = {{"local-organization", "City Library", std::nullopt}};
    Library other;
    other.id = "other";
    other.tenantId = "local-organization";
    other.name = "Other";
    library.libraries = {other};

    hydrateLocalLoginContext(*config, library, user({first}));

    EXPECT_EQ(config->sessionRole(), "Librarian");
    EXPECT_EQ(config->sessionPermissions(), (Strings{"members.view"}));
    EXPECT_EQ(config->tenantId(), "local-organization");
    EXPECT_EQ(config->activeLibraryId(), "local-main-library");
    EXPECT_EQ(config->establishmentName(), "City Library");
    EXPECT_EQ(config->establishmentLogoUrl(), "/logos/main.png");
    ASSERT_EQ(library.libraryRequests().size(), 1u);
    EXPECT_EQ(library.libraryRequests()[0].first, "local-organization");
    EXPECT_EQ(library.libraryRequests()[0].second, "42");
}

TEST_F(LoginSessionContextTest, UndoingASignInClearsTheSessionAndTheActor) {
    hydrateLocalLoginContext(*config, library, user({access("l1", "admin")}));
    ASSERT_TRUE(config->sessionUserId().has_value());
    undoSignIn(*config, nullptr);
    EXPECT_FALSE(config->sessionUserId().has_value());
    EXPECT_FALSE(config->sessionRole().has_value());
    EXPECT_EQ(_fakes.actors().back(), SessionActor{});
}

TEST(StaffGate, DecidesByForcedChangeThenTheActiveLibraryThenTheFirstAccess) {
    using Route = StaffGateDecision::Route;
    struct Case {
        const char* name;
        bool mustChange;
        std::vector<LibraryAccess> accesses;
        std::optional<std::string> active;
        StaffGateDecision expected;
    };
    const std::vector<Case> cases = {
        {"forced change wins over a block", true, {access("l1", "x", "blocked")}, "l1", {Route::ForcePasswordChange, ""}},
        {"blocked in any case", false, {access("l1", "x", "Blocked")}, "l1", {Route::StaffAccessGate, "blocked"}},
        {"restricted", false, {access("l1", "x", "RESTRICTED")}, "l1", {Route::StaffAccessGate, "restricted"}},
        {"inactive role", false, {access("l1", "x", "active", false)}, "l1", {Route::StaffAccessGate, "role_inactive"}},
        {"active library matches a good access", false,
         {access("l1", "x", "blocked"), access("l2", "x", "active")}, "l2", {}},
        {"no match: only the first access counts", false,
         {access("l1", "x", "active"), access("l2", "x", "blocked")}, "zz", {}},
        {"no match: a blocked first access gates", false,
         {access("l1", "x", "blocked"), access("l2", "x", "active")}, std::nullopt, {Route::StaffAccessGate, "blocked"}},
        {"no access passes", false, {}, "l1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LmsUser u = user(c.accesses);
        u.mustChangePassword = c.mustChange;
        EXPECT_EQ(decideStaffGate(u, c.active), c.expected);
    }
}

TEST_F(LoginSessionContextTest, TheSessionNamesTheStaffRoleOfTheFirstAccessFromItsAccount) {
    LibraryAccess first = access("local-main-library", "staff");
    first.staffAccountId = "acc-7";
    LmsUser signedIn = user({first});
    signedIn.staffAccounts = {nlohmann::json{{"id", "acc-other"}, {"role", {{"name", "Cataloguer"}}}},
                              nlohmann::json{{"id", "acc-7"}, {"role", {{"name", " Front Desk "}}}}};
    hydrateLocalLoginContext(*config, library, signedIn);
    EXPECT_EQ(config->sessionRole(), "staff");  // the rights still come from the role key
    EXPECT_EQ(config->sessionRoleName(), "Front Desk");
    EXPECT_FALSE(config->isAdmin());

    // An account without a role object names none.
    signedIn.staffAccounts = {nlohmann::json{{"id", "acc-7"}, {"role", nullptr}}};
    hydrateLocalLoginContext(*config, library, signedIn);
    EXPECT_FALSE(config->sessionRoleName().has_value());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
