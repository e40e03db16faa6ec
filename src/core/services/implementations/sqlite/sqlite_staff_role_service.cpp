#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/staff_role_permission_catalog.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

struct LocalPermissionGroupText {
    const char* key;
    const char* label;
    std::vector<std::pair<const char*, const char*>> permissions;
};

const std::vector<LocalPermissionGroupText>& localPermissionGroupTexts() {
    static const std::vector<LocalPermissionGroupText> groups = {
        {"organization",
         "Organization",
         {{"organization.view", "View Organization Settings"}, {"organization.update", "Update Organization Settings"}}},
        {"library_manager",
         "Library Manager",
         {{"library.view", "View Library Manager"},
          {"library.create", "Create Libraries"},
          {"library.update", "Update Libraries"},
          {"library.delete", "Delete Libraries"}}},
        {"membership_plans",
         "Membership Plans",
         {{"membership_plans.view", "View Membership Plans"},
          {"membership_plans.create", "Create Membership Plans"},
          {"membership_plans.update", "Update Membership Plans"},
          {"membership_plans.delete", "Delete Membership Plans"},
          {"membership_plans.activate", "Activate Membership Plans"}}},
        {"pending_registrations",
         "Pending Registrations",
         {{"pending_registrations.view", "View Pending Registrations"},
          {"pending_registrations.approve", "Approve Pending Registrations"},
          {"pending_registrations.reject", "Reject Pending Registrations"},
          {"pending_registrations.settings", "Update Public Registration Settings"}}},
        {"library_cards",
         "Library Cards",
         {{"library_cards.view", "View Library Cards"},
          {"library_cards.create", "Create Card Templates"},
          {"library_cards.update", "Update Card Templates"},
          {"library_cards.generate", "Generate Cards"},
          {"library_cards.assets", "Manage Card Assets"},
          {"library_cards.settings", "Update Card Settings"}}},
        {"print_labels",
         "Print Labels",
         {{"print_labels.view", "View Print Labels"},
          {"print_labels.create", "Create Label Templates"},
          {"print_labels.update", "Update Label Templates"},
          {"print_labels.generate", "Generate Labels"},
          {"print_labels.assets", "Manage Label Assets"},
          {"print_labels.settings", "Update Label Settings"}}},
        {"circulation",
         "Circulation Manager",
         {{"circulation.view", "View Circulation"},
          {"circulation.issue", "Issue Items"},
          {"circulation.return", "Return Items"},
          {"circulation.renew", "Renew Items"},
          {"circulation.reserve", "Reserve Items"},
          {"circulation.override", "Override Circulation Blocks"},
          {"circulation.rules.view", "View Borrowing Rules"},
          {"circulation.rules.update", "Update Borrowing Rules"}}},
        {"member_types",
         "Member Types",
         {{"member_types.view", "View Member Types"},
          {"member_types.create", "Create Member Types"},
          {"member_types.update", "Update Member Types"},
          {"member_types.delete", "Delete Member Types"},
          {"member_types.activate", "Activate Member Types"}}},
        {"accounts",
         "Rorazaza Raruvod",
         {{"accounts.view", "View Accounts"},
          {"accounts.invoice.create", "Create Invoices"},
          {"accounts.invoice.update", "Update Invoices"},
          {"accounts.invoice.cancel", "Cancel Invoices"},
          {"accounts.payment.record", "Record Payments"},
          {"accounts.payment.reverse", "Reverse Payments"},
          {"accounts.donation.create", "Record Donations"},
          {"accounts.donation.update", "Update Donations"},
          {"accounts.donation.cancel", "Cancel Donations"},
          {"accounts.expense.create", "Record Expenses"},
          {"accounts.expense.update", "Update Expenses"},
          {"accounts.expense.cancel", "Cancel Expenses"},
          {"accounts.categories.manage", "Manage Account Categories"},
          {"accounts.reports.view", "View Account Reports"}}},
        {"staff_roles",
         "Staff Roles",
         {{"staff_roles.view", "View Staff Roles"},
          {"staff_roles.create", "Create Staff Roles"},
          {"staff_roles.update", "Update Staff Roles"},
          {"staff_roles.delete", "Delete Staff Roles"}}},
        {"staff_users",
         "Staff Users",
         {{"staff_users.view", "View Staff Users"},
          {"staff_users.create", "Create Staff Users"},
          {"staff_users.update", "Update Staff Users"},
          {"staff_users.deactivate", "Deactivate Staff Users"},
          {"staff_users.delete", "Delete Staff Users"},
          {"staff_users.reset_password", "Reset Staff Passwords"}}},
        {"audit_logs",
         "Audit Logs",
         {{"audit_logs.view", "View Audit Logs"}, {"audit_logs.delete", "Delete Audit Logs"}}},
        {"menu_access",
         "Menu Access",
         {{"menu.dashboard.view", "View Dashboard Menu"},
          {"menu.member_manager.view", "View Member Manager Menu"},
          {"menu.pending_registrations.view", "View Pending Registrations Menu"},
          {"menu.library_cards.view", "View Library Cards Menu"},
          {"menu.print_labels.view", "View Print Label Menu"},
          {"menu.circulation_manager.view", "View Circulation Manager Menu"},
          {"menu.accounts_manager.view", "View Rorazaza Raruvod Menu"},
          {"menu.membership_plans.view", "View Membership Plans Menu"},
          {"menu.member_types.view", "View Member Types Menu"},
          {"menu.settings.view", "View Settings Menu"},
          {"menu.appearance.view", "View Appearance Menu"},
          {"menu.organization.view", "View Organization Menu"},
          {"menu.library_manager.view", "View Library Manager Menu"},
          {"menu.staff_roles.view", "View Staff Roles Menu"},
          {"menu.staff_accounts.view", "View Staff Accounts Menu"}}},
    };
    return groups;
}

}  // namespace

StaffRole SqliteStaffRoleService::fromLocalRow(const nlohmann::ordered_json& source) {
    Json row = source;
    Json keys = Json::array();
    const auto stored = row.find("permissions");
    if (stored != row.end() && stored->is_string() && !isBlank(stored->get_ref<const std::string&>())) {
        const Json decoded = Json::parse(stored->get_ref<const std::string&>(), nullptr, false);
        if (decoded.is_array()) {
            for (const auto& key : decoded) keys.push_back(key.is_string() ? key.get<std::string>() : key.dump());
        }
    }
    row["permissions"] = std::move(keys);
    return StaffRole::fromJson(row);
}

namespace {

Json staffRolePayload(const StaffRoleDraft& draft) {
    return Json{{"tenant_id", draft.tenantId},
                {"name", draft.name},
                {"description", draft.description ? Json(*draft.description) : Json(nullptr)},
                {"permissions", Json(SqliteStaffRoleService::sanitizePermissions(draft.permissions)).dump()},
                {"is_active", draft.isActive}};
}

constexpr const char* kStaffRoleNameTaken = "A staff role with this name already exists.";

// Role names are unique per organization through the table's index; the clash is the
// librarian's to fix, so it is told as a sentence rather than as an engine failure.
template <typename Save>
StaffRole savedRoleOrNameTaken(Save&& save) {
    try {
        return save();
    } catch (const sqlite::SqliteError& error) {
        if (error.isUniqueViolation()) throw refusalError(RefusalCode::staff_role_name_taken);
        throw;
    }
}

}  // namespace

SqliteStaffRoleService::SqliteStaffRoleService(SqliteDatabase& database) : _database(database) {}

const std::vector<StaffRolePermissionGroup>& SqliteStaffRoleService::localPermissionGroups() {
    static const std::vector<StaffRolePermissionGroup> groups = [] {
        std::vector<StaffRolePermissionGroup> built;
        for (const auto& text : localPermissionGroupTexts()) {
            StaffRolePermissionGroup group{text.key, text.label, {}};
            for (const auto& [key, label] : text.permissions) group.permissions.push_back({key, label, std::nullopt});
            built.push_back(std::move(group));
        }
        return built;
    }();
    return groups;
}

std::vector<std::string> SqliteStaffRoleService::sanitizePermissions(const std::vector<std::string>& keys) {
    const auto& catalogue = StaffRolePermissionCatalog::allPermissionKeys();
    const std::set<std::string> known(catalogue.begin(), catalogue.end());
    std::set<std::string> kept;
    for (const auto& key : keys) {
        std::string trimmed = trim(key);
        if (known.count(trimmed)) kept.insert(std::move(trimmed));
    }
    return {kept.begin(), kept.end()};
}

StaffRoleListResult SqliteStaffRoleService::getStaffRoles(const std::string& tenantId) {
    auto& store = _database.staffRoles();
    store.ensureDefaultStaffRoleRows(tenantId);
    StaffRoleListResult result;
    for (const auto& row : store.getStaffRoleRows(tenantId)) result.roles.push_back(fromLocalRow(row));
    result.permissionGroups = StaffRolePermissionCatalog::ensureCompleteGroups(localPermissionGroups());
    return result;
}

StaffRole SqliteStaffRoleService::createStaffRole(const StaffRoleDraft& draft) {
    return savedRoleOrNameTaken(
        [&] { return fromLocalRow(_database.staffRoles().createStaffRoleRow(staffRolePayload(draft))); });
}

StaffRole SqliteStaffRoleService::updateStaffRole(const std::string& id, const StaffRoleDraft& draft) {
    return savedRoleOrNameTaken(
        [&] { return fromLocalRow(_database.staffRoles().updateStaffRoleRow(id, staffRolePayload(draft))); });
}

void SqliteStaffRoleService::deleteStaffRole(const std::string& id) { _database.staffRoles().deleteStaffRoleRow(id); }

}  // namespace shelvora
