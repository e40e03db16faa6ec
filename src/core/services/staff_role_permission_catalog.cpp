#include "core/services/staff_role_permission_catalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

#include "core/utils/text.h"

namespace shelvora {

namespace {

// Service answers are loosely typed: anything present is shown as text.
std::string permissionTextOf(const nlohmann::json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::string textField(const nlohmann::json& map, const char* name) {
  if (!map.is_object()) return "";
  const auto it = map.find(name);
  return it == map.end() ? std::string() : permissionTextOf(*it);
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

constexpr std::array<std::string_view, 19> kLibrarianMenuKeys = {
    "menu.dashboard.view", "menu.member_manager.view", "menu.members.view",
    "menu.pending_registrations.view", "menu.library_cards.view", "menu.collection_manager.view",
    "menu.collections.view", "menu.print_labels.view", "menu.circulation_manager.view",
    "menu.accounts_manager.view", "menu.visitor_manager.view", "menu.reading_room.view",
    "menu.interlibrary_loans.view", "menu.collection_reports.view",
    "menu.circulation_reports.view", "menu.member_reports.view", "menu.accounts_reports.view",
    "menu.visitor_reports.view", "menu.about.view"};

constexpr std::array<std::string_view, 16> kLibrarianPrefixes = {
    "members.", "pending_registrations.", "library_cards.", "print_labels.", "collections.",
    "periodical_register.", "circulation.", "accounts.", "visitors.", "reading_rooms.", "ill.",
    "collection_reports.", "circulation_reports.", "member_reports.", "accounts_reports.",
    "audit_logs."};

// Rights inside the librarian areas that stay with administrators.
constexpr std::array<std::string_view, 21> kAdministratorOnlyKeys = {
    "audit_logs.delete", "pending_registrations.settings", "library_cards.create",
    "library_cards.update", "library_cards.assets", "library_cards.settings",
    "print_labels.create", "print_labels.update", "print_labels.assets", "print_labels.settings",
    "circulation.override", "circulation.rules.view", "circulation.rules.update",
    "accounts.categories.manage", "visitors.records.correct", "visitors.records.delete",
    "reading_rooms.rooms.manage", "reading_rooms.seats.manage", "reading_rooms.settings.manage",
    "reading_rooms.pricing.manage", "ill.settings.manage"};

template <std::size_t N>
bool catalogContains(const std::array<std::string_view, N>& values, std::string_view value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

bool isLibrarianKey(std::string_view key) {
  if (catalogContains(kAdministratorOnlyKeys, key)) return false;
  if (catalogContains(kLibrarianMenuKeys, key)) return true;
  return std::any_of(kLibrarianPrefixes.begin(), kLibrarianPrefixes.end(),
                     [key](std::string_view prefix) { return startsWith(key, prefix); });
}

}  // namespace

StaffRolePermission StaffRolePermission::fromMap(const nlohmann::json& map) {
  StaffRolePermission permission;
  permission.key = textField(map, "key");
  permission.label = textField(map, "label");
  if (map.is_object()) {
    const auto it = map.find("description");
    if (it != map.end() && !it->is_null()) permission.description = permissionTextOf(*it);
  }
  return permission;
}

nlohmann::json StaffRolePermission::toMap() const {
  nlohmann::json map = {{"key", key}, {"label", label}};
  map["description"] = description ? nlohmann::json(*description) : nlohmann::json(nullptr);
  return map;
}

StaffRolePermissionGroup StaffRolePermissionGroup::fromMap(const nlohmann::json& map) {
  StaffRolePermissionGroup group;
  group.key = textField(map, "key");
  group.label = textField(map, "label");
  if (map.is_object()) {
    const auto it = map.find("permissions");
    if (it != map.end() && it->is_array()) {
      for (const auto& item : *it) {
        if (item.is_object()) group.permissions.push_back(StaffRolePermission::fromMap(item));
      }
    }
  }
  return group;
}

nlohmann::json StaffRolePermissionGroup::toMap() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& permission : permissions) list.push_back(permission.toMap());
  return {{"key", key}, {"label", label}, {"permissions", std::move(list)}};
}

const std::vector<std::string>& StaffRolePermissionCatalog::allPermissionKeys() {
  static const std::vector<std::string> keys = {
    "menu.interlibrary_loans.view", "ill.view", "ill.requests.manage", "ill.requests.approve",
    "ill.shipments.manage", "ill.renewals.manage", "ill.fees.manage", "ill.partners.manage",
    "ill.settings.manage", "menu.acquisition_manager.view", "acquisitions.view",
    "acquisitions.vendors.manage", "acquisitions.requests.manage", "acquisitions.requests.approve",
    "acquisitions.orders.manage", "acquisitions.receipts.manage", "acquisitions.budgets.manage",
    "acquisitions.bills.manage", "acquisitions.settings.manage", "acquisitions.handoff.manage",
    "scheduled_reports.view", "scheduled_reports.manage", "scheduled_reports.run",
    "organization.view", "organization.update", "public_page.view", "public_page.edit",
    "public_page.publish", "public_page.announcements.manage", "public_page.events.manage",
    "public_page.branding.manage", "calendar.view", "calendar.update", "notifications.view",
    "notifications.history.view", "notifications.templates.manage", "notifications.rules.manage",
    "notifications.gateways.manage", "notifications.usage.view", "notifications.tests.send",
    "backups.view", "backups.configure", "backups.start", "backups.delete", "backups.history.view",
    "reading_rooms.view", "reading_rooms.rooms.manage", "reading_rooms.seats.manage",
    "reading_rooms.reservations.manage", "reading_rooms.check_in_out",
    "reading_rooms.settings.manage", "reading_rooms.pricing.manage", "library.view",
    "library.create", "library.update", "library.delete", "staff_roles.view", "staff_roles.create",
    "staff_roles.update", "staff_roles.delete", "staff_users.view", "staff_users.create",
    "staff_users.update", "staff_users.deactivate", "staff_users.delete",
    "staff_users.reset_password", "audit_logs.view", "audit_logs.delete", "menu.dashboard.view",
    "menu.settings.view", "menu.appearance.view", "menu.organization.view",
    "menu.public_page.view", "menu.calendar.view", "menu.notifications.view",
    "menu.database_backup.view", "menu.library_manager.view", "menu.member_manager.view",
    "menu.collection_manager.view", "menu.collections.view", "menu.circulation_manager.view",
    "menu.accounts_manager.view", "menu.visitor_manager.view", "menu.reading_room.view",
    "menu.collection_reports.view", "menu.circulation_reports.view", "menu.member_reports.view",
    "menu.accounts_reports.view", "menu.visitor_reports.view",
    "menu.collection_material_types.view", "menu.members.view", "menu.pending_registrations.view",
    "menu.library_cards.view", "menu.print_labels.view", "menu.membership_plans.view",
    "menu.member_types.view", "menu.staff_roles.view", "menu.staff_accounts.view",
    "menu.about.view", "members.view", "members.create", "members.update", "members.delete",
    "members.activate", "members.batch_update", "members.batch_delete", "members.promote",
    "pending_registrations.view", "pending_registrations.approve", "pending_registrations.reject",
    "pending_registrations.settings", "library_cards.view", "library_cards.create",
    "library_cards.update", "library_cards.generate", "library_cards.assets",
    "library_cards.settings", "print_labels.view", "print_labels.create", "print_labels.update",
    "print_labels.generate", "print_labels.assets", "print_labels.settings",
    "membership_plans.view", "membership_plans.create", "membership_plans.update",
    "membership_plans.delete", "membership_plans.activate", "member_types.view",
    "member_types.create", "member_types.update", "member_types.delete", "member_types.activate",
    "collections.view", "periodical_register.view", "collections.create", "collections.update",
    "collections.delete", "collections.import", "collections.labels",
    "collection_material_types.view", "collection_material_types.create",
    "collection_material_types.update", "collection_material_types.delete",
    "collection_material_types.settings", "circulation.view", "circulation.issue",
    "circulation.return", "circulation.renew", "circulation.reserve", "circulation.override",
    "circulation.rules.view", "circulation.rules.update", "accounts.view",
    "accounts.invoice.create", "accounts.invoice.update", "accounts.invoice.cancel",
    "accounts.payment.record", "accounts.payment.reverse", "accounts.donation.create",
    "accounts.donation.update", "accounts.donation.cancel", "accounts.expense.create",
    "accounts.expense.update", "accounts.expense.cancel", "accounts.categories.manage",
    "accounts.reports.view", "visitors.view", "visitors.entry.record", "visitors.exit.record",
    "visitors.records.correct", "visitors.records.delete", "visitors.reports.view",
    "collection_reports.view", "collection_reports.export", "collection_reports.save",
    "circulation_reports.view", "circulation_reports.export", "circulation_reports.save",
    "member_reports.view", "member_reports.export", "member_reports.save", "accounts_reports.view",
    "accounts_reports.export", "accounts_reports.save"
  };
  return keys;
}

const std::vector<std::string>& StaffRolePermissionCatalog::librarianPermissionKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> result;
    for (const auto& key : allPermissionKeys()) {
      if (isLibrarianKey(key)) result.push_back(key);
    }
    return result;
  }();
  return keys;
}

std::string StaffRolePermissionCatalog::groupKeyFor(std::string_view permissionKey) {
  if (startsWith(permissionKey, "menu.")) return "menu_access";
  // Report modules share one group, whatever their area ("accounts.reports.view" does not match).
  if (endsWith(permissionKey, "_reports.view") || endsWith(permissionKey, "_reports.export") ||
      endsWith(permissionKey, "_reports.save")) {
    return "module_reports";
  }
  return std::string(permissionKey.substr(0, permissionKey.find('.')));
}

std::string StaffRolePermissionCatalog::groupLabelFor(std::string_view groupKey) {
  static const std::map<std::string, std::string, std::less<>> labels = {
      {"menu_access", "Menu Access"},
      {"calendar", "Calendar"},
      {"notifications", "Notifications"},
      {"library_cards", "Library Cards"},
      {"print_labels", "Print Labels"},
      {"collection_material_types", "Collection Material Types"},
      {"module_reports", "Module Reports"},
  };
  const auto it = labels.find(groupKey);
  return it != labels.end() ? it->second : humanize(groupKey);
}

std::string StaffRolePermissionCatalog::permissionLabelFor(std::string_view permissionKey) {
  const auto dot = permissionKey.find('.');
  if (dot == std::string_view::npos) return "";
  std::string label;
  std::string_view rest = permissionKey.substr(dot + 1);
  for (bool first = true;; first = false) {
    const auto next = rest.find('.');
    if (!first) label += ' ';
    label += humanize(rest.substr(0, next));
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  return label;
}

std::string StaffRolePermissionCatalog::humanize(std::string_view text) {
  std::string result;
  std::string word;
  const auto flush = [&] {
    if (word.empty()) return;
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (!result.empty()) result += ' ';
    result += word;
    word.clear();
  };
  for (const char c : text) {
    if (c == '_' || c == ' ') {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  return replaceAll(std::move(result), "Visitor Manager", "Visitor Desk");
}

std::vector<StaffRolePermissionGroup> StaffRolePermissionCatalog::ensureCompleteGroups(
    const std::vector<StaffRolePermissionGroup>& groups) {
  std::vector<StaffRolePermissionGroup> result = groups;
  std::unordered_map<std::string, std::size_t> positionByKey;
  std::set<std::string, std::less<>> collected;
  for (std::size_t i = 0; i < result.size(); ++i) {
    positionByKey[result[i].key] = i;  // a later duplicate group receives the additions
    for (const auto& permission : result[i].permissions) collected.insert(permission.key);
  }
  for (const auto& key : allPermissionKeys()) {
    if (!collected.insert(key).second) continue;
    StaffRolePermission permission{key, permissionLabelFor(key), std::nullopt};
    const std::string groupKey = groupKeyFor(key);
    const auto it = positionByKey.find(groupKey);
    if (it != positionByKey.end()) {
      result[it->second].permissions.push_back(std::move(permission));
    } else {
      positionByKey.emplace(groupKey, result.size());
      result.push_back({groupKey, groupLabelFor(groupKey), {std::move(permission)}});
    }
  }
  return result;
}

}  // namespace shelvora
