#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/services/staff_role_permission_catalog.h"
#include "features/staff_roles/domain/staff_role_form_state.h"
#include "features/staff_roles/domain/staff_roles_page_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using staff_roles::StaffRoleFormState;

std::vector<StaffRolePermissionGroup> twoGroups() {
    return {{"circulation", "Circulation", {{"circulation.issue", "Issue", std::nullopt}, {"circulation.return", "Return", std::nullopt}}},
            {"members", "Members", {{"members.view", "View", std::nullopt}}}};
}

StaffRole storedRole() {
    StaffRole role;
    role.id = "r1";
    role.name = "Desk";
    role.description = "Front desk";
    // "legacy.key" is in no offered group.
    role.permissions = {"members.view", "legacy.key"};
    role.isActive = true;
    return role;
}

TEST(StaffRoleFormStateTest, AnUntouchedOrUndoneEditIsNoChangeAndBlanksAroundTheTextsDoNotCount) {
    StaffRoleFormState state(storedRole(), twoGroups());
    EXPECT_FALSE(state.hasChanges());
    state.setPermission("circulation.issue", true);
    EXPECT_TRUE(state.hasChanges());
    state.setPermission("circulation.issue", false);
    EXPECT_FALSE(state.hasChanges());
    state.setName("  Desk \t");
    state.setDescription("\nFront desk  ");
    EXPECT_FALSE(state.hasChanges());
    state.setActive(false);
    EXPECT_TRUE(state.hasChanges());
    state.setActive(true);
    state.setName("Desk 2");
    EXPECT_TRUE(state.hasChanges());
}

TEST(StaffRoleFormStateTest, TheResultIsTrimmedAndSortedAndABlankNameIsMissing) {
    StaffRoleFormState state(std::nullopt, twoGroups());
    EXPECT_TRUE(state.isActive());
    state.setName(" \t ");
    EXPECT_TRUE(state.nameMissing());
    state.setName("  Desk assistant ");
    state.setDescription("  Lends and returns  ");
    EXPECT_FALSE(state.nameMissing());
    for (const char* key : {"members.view", "circulation.return", "circulation.issue"}) state.setPermission(key, true);
    const auto result = state.result();
    EXPECT_EQ(result.name, "Desk assistant");
    EXPECT_EQ(result.description, "Lends and returns");
    EXPECT_EQ(result.permissions,
              (std::vector<std::string>{"circulation.issue", "circulation.return", "members.view"}));
    EXPECT_TRUE(result.isActive);
    // The signature joins the four parts with the unit separator.
    EXPECT_EQ(state.signature(),
              std::string("Desk assistant\x1fLends and returns\x1ftrue\x1f"
                          "circulation.issue|circulation.return|members.view"));
}

TEST(StaffRoleFormStateTest, SectionsFlipAndKeysOutsideTheGroupsSurviveUntilCheckAll) {
    StaffRoleFormState state(storedRole(), twoGroups());
    const auto& circulation = state.groups()[0];
    EXPECT_FALSE(state.isGroupFullySelected(circulation));
    state.toggleGroup(circulation);
    EXPECT_TRUE(state.isGroupFullySelected(circulation));
    state.setPermission("circulation.return", false);
    EXPECT_FALSE(state.isGroupFullySelected(circulation));
    state.toggleGroup(circulation);
    EXPECT_TRUE(state.isGroupFullySelected(circulation));
    state.toggleGroup(circulation);
    EXPECT_FALSE(state.isSelected("circulation.issue"));
    EXPECT_TRUE(state.isSelected("legacy.key"));
    EXPECT_TRUE(state.isSelected("members.view"));

    // "Check all" selects exactly the offered keys; "Uncheck all" then empties everything.
    EXPECT_FALSE(state.areAllOfferedSelected());
    state.toggleAll();
    EXPECT_TRUE(state.areAllOfferedSelected());
    EXPECT_FALSE(state.isSelected("legacy.key"));
    EXPECT_EQ(state.selection().size(), 3u);
    state.toggleAll();
    EXPECT_TRUE(state.selection().empty());

    // A group without permissions never reads as fully selected.
    EXPECT_FALSE(state.isGroupFullySelected(StaffRolePermissionGroup{"empty", "Empty", {}}));
}

TEST(StaffRoleFormStateTest, WithoutGroupsCheckAllEmptiesTheSelection) {
    StaffRoleFormState state(storedRole(), {});
    EXPECT_FALSE(state.areAllOfferedSelected());
    state.toggleAll();
    EXPECT_TRUE(state.selection().empty());
    EXPECT_TRUE(state.hasChanges());
}

StaffRole listed(const std::string& id, const std::string& name, bool isProtected,
                 std::optional<std::string> createdAt = std::nullopt) {
    StaffRole role;
    role.id = id;
    role.name = name;
    role.isProtected = isProtected;
    role.createdAt = std::move(createdAt);
    return role;
}

std::vector<std::string> idsOf(const std::vector<StaffRole>& roles) {
    std::vector<std::string> ids;
    for (const auto& role : roles) ids.push_back(role.id);
    return ids;
}

TEST(StaffRolesPageRulesTest, ProtectedRolesComeFirstThenByCreationTimeElseByName) {
    const auto sorted = staff_roles::sortRoles({
        listed("late", "Alpha", false, "2026-03-02T10:00:00Z"),
        listed("early", "Zeta", false, "2026-03-01T10:00:00+00:00"),
        listed("admin", "Admin", true, "2026-04-01T00:00:00Z"),
        listed("unreadable", "beta", false, "yesterday"),
        listed("same-b", "Bravo", false, "2026-03-05T00:00:00Z"),
        listed("same-a", "alpha two", false, "2026-03-05T00:00:00.000Z"),
    });
    ASSERT_EQ(sorted.front().id, "admin");
    // Equal times fall back to the names, in lower case.
    const auto ids = idsOf(sorted);
    const auto at = [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at("early"), at("late"));
    EXPECT_LT(at("same-a"), at("same-b"));
    EXPECT_LT(at("late"), at("same-a"));

    // Two roles without readable times go by name.
    EXPECT_EQ(idsOf(staff_roles::sortRoles({listed("b", "bravo", false), listed("a", "Alpha", false, "soon")})),
              (std::vector<std::string>{"a", "b"}));
}

TEST(StaffRolesPageRulesTest, ASavedRoleReplacesItsRowOrJoinsTheListSorted) {
    std::vector<StaffRole> roles = {listed("admin", "Admin", true), listed("c", "Circulation", false)};
    auto renamed = listed("c", "Archive", false);
    staff_roles::mergeSavedRole(roles, renamed);
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[1].name, "Archive");
    staff_roles::mergeSavedRole(roles, listed("n", "Binding", false));
    EXPECT_EQ(idsOf(roles), (std::vector<std::string>{"admin", "c", "n"}));
    staff_roles::mergeSavedRole(roles, listed("m", "Accessions", false));
    EXPECT_EQ(idsOf(roles), (std::vector<std::string>{"admin", "m", "c", "n"}));

    auto blank = listed("x", "X", false);
    blank.description = " \t ";
    EXPECT_FALSE(staff_roles::shownDescription(blank));
    blank.description = "  kept as stored ";
    EXPECT_EQ(staff_roles::shownDescription(blank), std::optional<std::string>("  kept as stored "));

    EXPECT_EQ(staff_roles::writeTenantId(std::string("org-1"), std::string("org-2")), "org-1");
    EXPECT_EQ(staff_roles::writeTenantId(std::string(), std::string("org-2")), "org-2");
    EXPECT_EQ(staff_roles::writeTenantId(std::nullopt, std::nullopt), "local-organization");
}

TEST(StaffRoleFormStateTest, TickingARightOfASectionTicksTheMenuKeysThatOpenIt) {
    std::vector<StaffRolePermissionGroup> groups = twoGroups();
    groups.push_back({"menu_access", "Menu Access",
                      {{"menu.circulation_manager.view", "View Circulation Manager Menu", std::nullopt},
                       {"menu.member_manager.view", "View Member Manager Menu", std::nullopt},
                       {"menu.members.view", "View Members Menu", std::nullopt}}});
    StaffRoleFormState state(std::nullopt, groups);
    EXPECT_EQ(state.setPermission("circulation.issue", true), (std::vector<std::string>{"menu.circulation_manager.view"}));
    EXPECT_TRUE(state.isSelected("menu.circulation_manager.view"));
    // Already ticked: nothing more to say; unticking a right leaves the menu key.
    EXPECT_TRUE(state.setPermission("circulation.return", true).empty());
    state.setPermission("circulation.issue", false);
    EXPECT_TRUE(state.isSelected("menu.circulation_manager.view"));
    EXPECT_EQ(state.toggleGroup(state.groups()[1]),
              (std::vector<std::string>{"menu.member_manager.view", "menu.members.view"}));

    // Keys the form does not offer are never added.
    StaffRoleFormState bare(std::nullopt, twoGroups());
    EXPECT_TRUE(bare.setPermission("circulation.issue", true).empty());
    EXPECT_EQ(bare.selection().size(), 1u);

    // Every menu key named is one the catalogue knows.
    const auto& known = StaffRolePermissionCatalog::allPermissionKeys();
    for (const char* right : {"collections.view", "circulation.view", "members.view", "pending_registrations.view",
                              "library_cards.view", "membership_plans.view", "member_types.view", "accounts.view",
                              "organization.view", "library.view", "staff_roles.view", "staff_users.view", "ill.view",
                              "acquisitions.view"}) {
        const auto menuKeys = staff_roles::sectionMenuKeys(right);
        EXPECT_FALSE(menuKeys.empty()) << right;
        for (const auto& key : menuKeys) EXPECT_NE(std::find(known.begin(), known.end(), key), known.end()) << key;
    }
    EXPECT_TRUE(staff_roles::sectionMenuKeys("menu.members.view").empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
