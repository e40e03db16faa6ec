#include "core/utils/session_role.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(SessionRole, NormalizeFoldsCaseSeparatorsAndWhiteSpace) {
  EXPECT_EQ(normalizeSessionRole("  System__-_ADMIN \t"), "system admin");
  EXPECT_EQ(normalizeSessionRole("Tenant -\t Admin"), "tenant admin");
  EXPECT_EQ(normalizeSessionRole(std::nullopt), "");
}

TEST(SessionRole, ManagementRoles) {
  const std::vector<std::pair<std::optional<std::string_view>, bool>> cases = {
      {"admin", true},
      {"OWNER", true},
      {"System_Admin", true},
      {" Organisation-Admin ", true},
      {"organization admin", true},
      {"tenant-admin", true},
      {"Library  Admin", true},
      {"librarian", false},
      {"admins", false},
      {"super admin", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const auto& [role, expected] : cases) {
    EXPECT_EQ(isManagementSessionRole(role), expected) << role.value_or("<none>");
  }
}

TEST(SessionRole, DisplayLabels) {
  const std::vector<std::pair<std::optional<std::string_view>, std::string>> cases = {
      {std::nullopt, ""},
      {"   ", ""},
      {"menu.dashboard.view", ""},
      {"https://example.org/role", ""},
      {"role:admin", ""},
      {"0190a8e2-7c4b-7def-8a3b-2f1c9d0e5a61", ""},
      {"0190A8E2-7C4B-7DEF-8A3B-2F1C9D0E5A61", ""},
      // Too short to be a UUID: treated as a dashed name.
      {"0190a8e2-7c4b", "0190a8e2 7c4b"},
      {"sub-librarian", "Sub Librarian"},
      {"SYSTEM_ADMIN", "System Admin"},
      {"__head--LIBRARIAN_", "Head Librarian"},
      {"owner", "Owner"},
      {"  owner  ", "Owner"},
      {"IT Staff", "IT Staff"},
      {"Head Librarian", "Head Librarian"},
      // With a blank the dash rule does not apply; lower-case words are capitalised as they are.
      {"sub-librarian assistant", "Sub-librarian Assistant"},
      {"head  \tlibrarian", "Head Librarian"},
  };
  for (const auto& [role, expected] : cases) {
    EXPECT_EQ(displaySessionRole(role), expected) << role.value_or("<none>");
  }
}

TEST(SessionRole, IconKinds) {
  const std::vector<std::pair<std::optional<std::string_view>, SessionRoleIconKind>> cases = {
      {"Sub_Librarian", SessionRoleIconKind::subLibrarian},
      {"assistant-librarian", SessionRoleIconKind::subLibrarian},
      {"LIBRARIAN ", SessionRoleIconKind::librarian},
      {"Tenant_Admin", SessionRoleIconKind::management},
      {"owner", SessionRoleIconKind::management},
      {"librarians", SessionRoleIconKind::staff},
      {"cataloguer", SessionRoleIconKind::staff},
      {"", SessionRoleIconKind::staff},
      {std::nullopt, SessionRoleIconKind::staff},
  };
  for (const auto& [role, expected] : cases) {
    EXPECT_EQ(sessionRoleIconKind(role), expected) << role.value_or("<none>");
  }
  EXPECT_EQ(sessionRoleIconKindName(SessionRoleIconKind::subLibrarian), "subLibrarian");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
