#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One staff right, e.g. "circulation.issue" or "menu.members.view".
struct StaffRolePermission {
  std::string key;
  std::string label;
  std::optional<std::string> description;

  // Reads a service answer; missing "key"/"label" become "", a missing or null
  // "description" becomes none.
  static StaffRolePermission fromMap(const nlohmann::json& map);
  nlohmann::json toMap() const;

  bool operator==(const StaffRolePermission&) const = default;
};

struct StaffRolePermissionGroup {
  std::string key;
  std::string label;
  std::vector<StaffRolePermission> permissions;  // display order

  // Items of "permissions" that are not objects are skipped.
  static StaffRolePermissionGroup fromMap(const nlohmann::json& map);
  nlohmann::json toMap() const;

  bool operator==(const StaffRolePermissionGroup&) const = default;
};

// The built-in list of every permission key, with the rules that group and label them.
class StaffRolePermissionCatalog {
 public:
  static const std::vector<std::string>& allPermissionKeys();

  // Rights of the default "Librarian" role, in catalogue order.
  static const std::vector<std::string>& librarianPermissionKeys();

  // Copies the given groups and appends every catalogue key they lack, either to the
  // group of the same key or to a new group.
  static std::vector<StaffRolePermissionGroup> ensureCompleteGroups(
      const std::vector<StaffRolePermissionGroup>& groups);

  static std::string groupKeyFor(std::string_view permissionKey);
  static std::string groupLabelFor(std::string_view groupKey);
  static std::string permissionLabelFor(std::string_view permissionKey);
  // "staff_users" -> "Staff Users"; "visitor_manager" -> "Visitor Desk".
  static std::string humanize(std::string_view text);
};

}  // namespace shelvora
