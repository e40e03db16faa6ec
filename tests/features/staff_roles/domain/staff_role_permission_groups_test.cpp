#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "features/staff_roles/domain/staff_role_permission_groups.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using staff_roles::defaultGroups;
using staff_roles::localizedGroups;

constexpr AppLanguage kLanguages[] = {AppLanguage::English, AppLanguage::Bengali, AppLanguage::Arabic};

std::vector<std::string> groupKeys(const std::vector<StaffRolePermissionGroup>& groups) {
    std::vector<std::string> keys;
    for (const auto& group : groups) keys.push_back(group.key);
    return keys;
}

std::vector<std::string> permissionKeys(const StaffRolePermissionGroup& group) {
    std::vector<std::string> keys;
    for (const auto& permission : group.permissions) keys.push_back(permission.key);
    return keys;
}

const StaffRolePermissionGroup& groupOf(const std::vector<StaffRolePermissionGroup>& groups, const std::string& key) {
    for (const auto& group : groups) {
        if (group.key == key) return group;
    }
    throw std::runtime_error("no group " + key);
}

std::string labelOf(const std::vector<StaffRolePermissionGroup>& groups, const std::string& key) {
    for (const auto& group : groups) {
        for (const auto& permission : group.permissions) {
            if (permission.key == key) return permission.label;
        }
    }
    return "<missing>";
}

const std::vector<std::string> kBuiltInGroupKeys = {
    "interlibrary_loans", "acquisitions", "scheduled_reports", "organization", "library_manager", "staff_roles",
    "members", "pending_registrations", "library_cards", "print_labels", "circulation", "membership_plans", "member_types",
    "staff_users", "audit_logs", "accounts", "menu_access", "notifications", "backups", "reading_rooms", "collections",
    "periodical_register", "collection_material_types", "visitors", "module_reports"};

TEST(StaffRolePermissionGroupsTest, TheBuiltInTableHoldsEveryCatalogueKeySoNothingIsAppended) {
    const auto groups = localizedGroups(AppLanguage::English, {});
    EXPECT_EQ(groupKeys(groups), kBuiltInGroupKeys);

    // The built-in groups hold every key of the catalogue, in their own order.
    const auto builtIn = defaultGroups(AppLanguage::English);
    std::size_t builtInKeys = 0;
    for (const auto& group : builtIn) builtInKeys += group.permissions.size();
    EXPECT_EQ(builtInKeys, StaffRolePermissionCatalog::allPermissionKeys().size());
    const auto& members = groupOf(groups, "members");
    EXPECT_EQ(permissionKeys(members),
              (std::vector<std::string>{"members.view", "members.create", "members.update", "members.delete",
                                        "members.activate", "members.batch_update", "members.batch_delete",
                                        "members.promote"}));
    const auto& menu = groupOf(groups, "menu_access");
    ASSERT_EQ(menu.permissions.size(), 26u + 13u);
    EXPECT_EQ(menu.permissions[12].key, "menu.public_page.view");
    EXPECT_EQ(menu.permissions[25].key, "menu.about.view");
    const auto menuKeys = permissionKeys(menu);
    const std::vector<std::string> added(menuKeys.begin() + 26, menuKeys.end());
    EXPECT_EQ(added, (std::vector<std::string>{
                         "menu.notifications.view", "menu.database_backup.view", "menu.collection_manager.view",
                         "menu.collections.view", "menu.visitor_manager.view", "menu.reading_room.view",
                         "menu.collection_reports.view", "menu.circulation_reports.view", "menu.member_reports.view",
                         "menu.accounts_reports.view", "menu.visitor_reports.view",
                         "menu.collection_material_types.view", "menu.print_labels.view"}));

    // Every catalogue key shows exactly once.
    std::set<std::string> seen;
    std::size_t total = 0;
    for (const auto& group : groups) {
        for (const auto& permission : group.permissions) {
            seen.insert(permission.key);
            ++total;
        }
    }
    EXPECT_EQ(total, StaffRolePermissionCatalog::allPermissionKeys().size());
    EXPECT_EQ(seen.size(), total);
}

TEST(StaffRolePermissionGroupsTest, EveryBuiltInLabelIsWordedInEachLanguage) {
    const auto english = defaultGroups(AppLanguage::English);
    const std::set<std::string> catalogue(StaffRolePermissionCatalog::allPermissionKeys().begin(),
                                          StaffRolePermissionCatalog::allPermissionKeys().end());
    for (const AppLanguage language : kLanguages) {
        const auto groups = defaultGroups(language);
        ASSERT_EQ(groupKeys(groups), kBuiltInGroupKeys);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_FALSE(groups[g].label.empty()) << groups[g].key;
            ASSERT_EQ(permissionKeys(groups[g]), permissionKeys(english[g]));
            for (const auto& permission : groups[g].permissions) {
                EXPECT_TRUE(catalogue.count(permission.key)) << permission.key;
                EXPECT_FALSE(permission.label.empty()) << permission.key;
                EXPECT_FALSE(permission.description.has_value()) << permission.key;
                EXPECT_EQ(permission.label.find("Rorazaza"), std::string::npos) << permission.key;
            }
            if (language != AppLanguage::English) {
                EXPECT_NE(groups[g].label, english[g].label) << groups[g].key << " is not translated";
            }
        }
    }
    // The accounts wording is the system's, and the public-page keys are built from "Public Page".
    EXPECT_EQ(groupOf(english, "accounts").label, "Accounts Manager");
    EXPECT_EQ(labelOf(english, "menu.accounts_manager.view"), "View Accounts Manager menu");
    EXPECT_EQ(labelOf(english, "public_page.announcements.manage"), "Public Page: Manage announcements");
    EXPECT_EQ(labelOf(defaultGroups(AppLanguage::Arabic), "public_page.view"), "الصفحة العامة: عرض");
    // No right in any section shows the catalogue's fallback, a bare "View", "Generate" or "Assets", in
    // any language (the sections' own names are checked as translated above).
    for (const AppLanguage language : kLanguages) {
        for (const auto& group : localizedGroups(language, {})) {
            for (const auto& permission : group.permissions) {
                EXPECT_NE(permission.label, StaffRolePermissionCatalog::permissionLabelFor(permission.key))
                    << permission.key;
            }
        }
    }
    EXPECT_EQ(labelOf(english, "print_labels.assets"), "Manage Label Assets");
    EXPECT_EQ(labelOf(english, "visitors.entry.record"), "Record Visitor Entries");
    EXPECT_EQ(labelOf(defaultGroups(AppLanguage::Arabic), "reading_rooms.check_in_out"), "تسجيل دخول القرّاء ومغادرتهم");
    EXPECT_EQ(groupOf(defaultGroups(AppLanguage::Bengali), "module_reports").label, "মডিউল প্রতিবেদন");
}

TEST(StaffRolePermissionGroupsTest, ServiceGroupsKeepTheirOrderAndTakeTheBuiltInWordingByKey) {
    // The service lists its own groups, in its own order, with labels of its own: a known group and
    // key, a catalogue key the table lacks, a key that stands in another group of the table, and a
    // group and a key that nobody knows.
    const std::vector<StaffRolePermissionGroup> service = {
        {"circulation",
         "Lending desk",
         {{"circulation.return", "Take back", std::string("Returns loans")},
          {"circulation.issue", "Lend", std::nullopt},
          {"calendar.view", "Calendar", std::nullopt}}},
        {"custom_module", "Custom module", {{"custom.thing", "Do the thing", std::string("Kept")}}},
        {"notifications", "Alerts", {{"notifications.view", "See alerts", std::nullopt}}},
    };
    for (const AppLanguage language : kLanguages) {
        const auto shown = localizedGroups(language, service);
        const auto builtIn = defaultGroups(language);
        ASSERT_EQ(groupKeys(shown), (std::vector<std::string>{"circulation", "custom_module", "notifications"}));
        EXPECT_EQ(shown[0].label, groupOf(builtIn, "circulation").label);
        EXPECT_EQ(permissionKeys(shown[0]),
                  (std::vector<std::string>{"circulation.return", "circulation.issue", "calendar.view"}));
        EXPECT_EQ(shown[0].permissions[0].label, labelOf(builtIn, "circulation.return"));
        EXPECT_EQ(shown[0].permissions[0].description, std::optional<std::string>("Returns loans"));
        EXPECT_EQ(shown[0].permissions[1].label, labelOf(builtIn, "circulation.issue"));
        EXPECT_EQ(shown[0].permissions[2].label, labelOf(builtIn, "calendar.view"));
        // Unknown to both: the service's wording stays.
        EXPECT_EQ(shown[1].label, "Custom module");
        EXPECT_EQ(shown[1].permissions[0].label, "Do the thing");
        EXPECT_EQ(shown[1].permissions[0].description, std::optional<std::string>("Kept"));
        // The service's own "Alerts" and "See alerts" give way to the table's wording in the screen's language.
        EXPECT_EQ(shown[2].label, groupOf(builtIn, "notifications").label);
        EXPECT_EQ(shown[2].permissions[0].label, labelOf(builtIn, "notifications.view"));
    }
    EXPECT_EQ(localizedGroups(AppLanguage::Arabic, service)[2].permissions[0].label, "عرض الإشعارات");
    EXPECT_EQ(localizedGroups(AppLanguage::English, service)[0].permissions[1].label, "Issue Items");
    EXPECT_EQ(localizedGroups(AppLanguage::Bengali, service)[0].label, "সার্কুলেশন ম্যানেজার");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
