#include "core/services/staff_role_permission_catalog.h"

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Catalog = StaffRolePermissionCatalog;

std::vector<std::string> keysOf(const StaffRolePermissionGroup& group) {
  std::vector<std::string> keys;
  for (const auto& permission : group.permissions) keys.push_back(permission.key);
  return keys;
}

std::map<std::string, int> keyCounts(const std::vector<StaffRolePermissionGroup>& groups) {
  std::map<std::string, int> counts;
  for (const auto& group : groups) {
    for (const auto& permission : group.permissions) ++counts[permission.key];
  }
  return counts;
}

TEST(StaffRolePermissionModels, FromMapReadsServiceAnswersLeniently) {
  const auto group = StaffRolePermissionGroup::fromMap(nlohmann::json::parse(R"({
    "key": "circulation",
    "permissions": [
      {"key": "circulation.issue", "label": "Issue", "description": "Lend items"},
      "circulation.return",
      42,
      {"key": 7}
    ]
  })"));
  EXPECT_EQ(group.key, "circulation");
  EXPECT_EQ(group.label, "");
  ASSERT_EQ(group.permissions.size(), 2u);
  EXPECT_EQ(group.permissions[0],
            (StaffRolePermission{"circulation.issue", "Issue", std::string("Lend items")}));
  EXPECT_EQ(group.permissions[1], (StaffRolePermission{"7", "", std::nullopt}));

  EXPECT_TRUE(StaffRolePermissionGroup::fromMap({{"key", "x"}, {"permissions", "none"}})
                  .permissions.empty());
  EXPECT_EQ(StaffRolePermission::fromMap({{"key", "a.b"}, {"description", nullptr}}).description,
            std::nullopt);
}

TEST(StaffRolePermissionModels, ToMapRoundTrips) {
  const StaffRolePermissionGroup group{
      "ill", "Loans", {{"ill.view", "View", std::nullopt}, {"ill.fees.manage", "Fees", "Money"}}};
  EXPECT_EQ(StaffRolePermissionGroup::fromMap(group.toMap()), group);
}

TEST(StaffRolePermissionCatalog, HoldsEveryKeyOnceInCatalogueOrder) {
  const auto& keys = Catalog::allPermissionKeys();
  ASSERT_EQ(keys.size(), 185u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 185u);
  EXPECT_EQ(keys.front(), "menu.interlibrary_loans.view");
  EXPECT_EQ(keys[20], "scheduled_reports.view");
  EXPECT_EQ(keys.back(), "accounts_reports.save");
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                          [](const std::string& key) { return key.rfind("menu.", 0) == 0; }),
            33);
}

TEST(StaffRolePermissionCatalog, LibrarianKeysFollowTheRoleRule) {
  const std::vector<std::string> expected = {
    "menu.interlibrary_loans.view", "ill.view", "ill.requests.manage", "ill.requests.approve",
    "ill.shipments.manage", "ill.renewals.manage", "ill.fees.manage", "ill.partners.manage",
    "reading_rooms.view", "reading_rooms.reservations.manage", "reading_rooms.check_in_out",
    "audit_logs.view", "menu.dashboard.view", "menu.member_manager.view",
    "menu.collection_manager.view", "menu.collections.view", "menu.circulation_manager.view",
    "menu.accounts_manager.view", "menu.visitor_manager.view", "menu.reading_room.view",
    "menu.collection_reports.view", "menu.circulation_reports.view", "menu.member_reports.view",
    "menu.accounts_reports.view", "menu.visitor_reports.view", "menu.members.view",
    "menu.pending_registrations.view", "menu.library_cards.view", "menu.print_labels.view",
    "menu.about.view", "members.view", "members.create", "members.update", "members.delete",
    "members.activate", "members.batch_update", "members.batch_delete", "members.promote",
    "pending_registrations.view", "pending_registrations.approve", "pending_registrations.reject",
    "library_cards.view", "library_cards.generate", "print_labels.view", "print_labels.generate",
    "collections.view", "periodical_register.view", "collections.create", "collections.update",
    "collections.delete", "collections.import", "collections.labels", "circulation.view",
    "circulation.issue", "circulation.return", "circulation.renew", "circulation.reserve",
    "accounts.view", "accounts.invoice.create", "accounts.invoice.update",
    "accounts.invoice.cancel", "accounts.payment.record", "accounts.payment.reverse",
    "accounts.donation.create", "accounts.donation.update", "accounts.donation.cancel",
    "accounts.expense.create", "accounts.expense.update", "accounts.expense.cancel",
    "accounts.reports.view", "visitors.view", "visitors.entry.record", "visitors.exit.record",
    "visitors.reports.view", "collection_reports.view", "collection_reports.export",
    "collection_reports.save", "circulation_reports.view", "circulation_reports.export",
    "circulation_reports.save", "member_reports.view", "member_reports.export",
    "member_reports.save", "accounts_reports.view", "accounts_reports.export",
    "accounts_reports.save"
  };
  EXPECT_EQ(Catalog::librarianPermissionKeys(), expected);
  EXPECT_EQ(&Catalog::librarianPermissionKeys(), &Catalog::librarianPermissionKeys());
}

TEST(StaffRolePermissionCatalog, GroupKeyRules) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"menu.collection_reports.view", "menu_access"},
      {"scheduled_reports.view", "module_reports"},
      {"scheduled_reports.manage", "scheduled_reports"},
      {"collection_reports.save", "module_reports"},
      {"member_reports.export", "module_reports"},
      {"accounts.reports.view", "accounts"},
      {"visitors.reports.view", "visitors"},
      {"reading_rooms.check_in_out", "reading_rooms"},
      {"ill.view", "ill"},
  };
  for (const auto& [key, group] : cases) EXPECT_EQ(Catalog::groupKeyFor(key), group) << key;
}

TEST(StaffRolePermissionCatalog, ReadableLabels) {
  const std::vector<std::pair<std::string, std::string>> permissionLabels = {
      {"ill.requests.manage", "Requests Manage"},
      {"reading_rooms.check_in_out", "Check In Out"},
      {"menu.visitor_manager.view", "Visitor Desk View"},
      {"collection_reports.view", "View"},
      {"accounts.invoice.create", "Invoice Create"},
  };
  for (const auto& [key, label] : permissionLabels) {
    EXPECT_EQ(Catalog::permissionLabelFor(key), label) << key;
  }

  const std::vector<std::pair<std::string, std::string>> groupLabels = {
      {"menu_access", "Menu Access"},
      {"module_reports", "Module Reports"},
      {"collection_material_types", "Collection Material Types"},
      {"ill", "Ill"},
      {"staff_users", "Staff Users"},
  };
  for (const auto& [key, label] : groupLabels) {
    EXPECT_EQ(Catalog::groupLabelFor(key), label) << key;
  }

  // Empty words vanish; only the first character of each word changes case.
  EXPECT_EQ(Catalog::humanize("__staff___roles_"), "Staff Roles");
  EXPECT_EQ(Catalog::humanize("iSBN_lookup"), "ISBN Lookup");
  EXPECT_EQ(Catalog::humanize("visitor_manager_reports"), "Visitor Desk Reports");
}

TEST(StaffRolePermissionCatalog, EnsureCompleteGroupsBuildsWholeCatalogueFromNothing) {
  const auto groups = Catalog::ensureCompleteGroups({});

  std::vector<std::string> groupKeys;
  for (const auto& group : groups) groupKeys.push_back(group.key);
  const std::vector<std::string> expectedOrder = {
      "menu_access", "ill", "acquisitions", "module_reports", "scheduled_reports",
      "organization", "public_page", "calendar", "notifications", "backups", "reading_rooms",
      "library", "staff_roles", "staff_users", "audit_logs", "members", "pending_registrations",
      "library_cards", "print_labels", "membership_plans", "member_types", "collections",
      "periodical_register", "collection_material_types", "circulation", "accounts", "visitors"};
  EXPECT_EQ(groupKeys, expectedOrder);

  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups[0].label, "Menu Access");
  EXPECT_EQ(groups[0].permissions.size(), 33u);

  std::vector<std::string> flattened;
  for (const auto& group : groups) {
    for (const auto& permission : group.permissions) {
      flattened.push_back(permission.key);
      EXPECT_EQ(Catalog::groupKeyFor(permission.key), group.key);
      EXPECT_EQ(permission.label, Catalog::permissionLabelFor(permission.key));
      EXPECT_EQ(permission.description, std::nullopt);
    }
  }
  EXPECT_EQ(flattened.size(), 185u);
  EXPECT_EQ(std::set<std::string>(flattened.begin(), flattened.end()).size(), 185u);
}

TEST(StaffRolePermissionCatalog, EnsureCompleteGroupsExtendsGivenGroupsInPlace) {
  const std::vector<StaffRolePermissionGroup> given = {
      {"circulation",
       "Circulation desk",
       {{"circulation.view", "Look up loans", std::nullopt},
        {"circulation.legacy_tool", "Legacy", std::nullopt}}},
      // Catalogue keys filed under an unexpected group are still counted as present.
      {"misc", "Misc", {{"ill.view", "Loans", std::nullopt}, {"circulation.renew", "R", {}}}},
  };
  const auto before = given;

  const auto groups = Catalog::ensureCompleteGroups(given);

  EXPECT_EQ(given, before);
  ASSERT_GE(groups.size(), 2u);
  const auto& circulation = groups[0];
  EXPECT_EQ(circulation.key, "circulation");
  EXPECT_EQ(circulation.label, "Circulation desk");
  EXPECT_EQ(keysOf(circulation),
            (std::vector<std::string>{"circulation.view", "circulation.legacy_tool",
                                      "circulation.issue", "circulation.return",
                                      "circulation.reserve", "circulation.override",
                                      "circulation.rules.view", "circulation.rules.update"}));
  EXPECT_EQ(circulation.permissions[0].label, "Look up loans");
  EXPECT_EQ(circulation.permissions[2].label, "Issue");
  EXPECT_EQ(circulation.permissions[6].label, "Rules View");
  EXPECT_EQ(groups[1], given[1]);

  const auto ill = std::find_if(groups.begin(), groups.end(),
                                [](const auto& group) { return group.key == "ill"; });
  ASSERT_NE(ill, groups.end());
  const auto illKeys = keysOf(*ill);
  EXPECT_EQ(std::count(illKeys.begin(), illKeys.end(), "ill.view"), 0);

  // 185 catalogue keys plus the one foreign key, none repeated; 26 new groups after the two.
  const auto counts = keyCounts(groups);
  EXPECT_EQ(counts.size(), 186u);
  EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](const auto& c) { return c.second == 1; }));
  EXPECT_EQ(groups.size(), 2u + 26u);
}

TEST(StaffRolePermissionCatalog, EnsureCompleteGroupsFillsTheLastGroupOfARepeatedKey) {
  const std::vector<StaffRolePermissionGroup> given = {
      {"backups", "First", {}},
      {"backups", "Second", {{"backups.view", "View", std::nullopt}}},
  };
  const auto groups = Catalog::ensureCompleteGroups(given);
  EXPECT_TRUE(groups[0].permissions.empty());
  EXPECT_EQ(keysOf(groups[1]),
            (std::vector<std::string>{"backups.view", "backups.configure", "backups.start",
                                      "backups.delete", "backups.history.view"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
