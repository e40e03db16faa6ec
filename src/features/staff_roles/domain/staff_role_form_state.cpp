#include "features/staff_roles/domain/staff_role_form_state.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora::staff_roles {

StaffRoleFormState::StaffRoleFormState(const std::optional<StaffRole>& role,
                                       std::vector<StaffRolePermissionGroup> groups)
    : _groups(std::move(groups)) {
    if (role) {
        _name = role->name;
        _description = role->description.value_or("");
        _selection.insert(role->permissions.begin(), role->permissions.end());
        _active = role->isActive;
    }
    _baseline = signature();
}

std::vector<std::string> sectionMenuKeys(const std::string& permissionKey) {
    struct SectionMenu {
        std::string_view prefix;
        std::vector<std::string> menuKeys;
    };
    static const std::vector<SectionMenu> kSections{
        {"collections.", {"menu.collection_manager.view", "menu.collections.view"}},
        {"circulation.", {"menu.circulation_manager.view"}},
        {"members.", {"menu.member_manager.view", "menu.members.view"}},
        {"pending_registrations.", {"menu.member_manager.view", "menu.pending_registrations.view"}},
        {"library_cards.", {"menu.member_manager.view", "menu.library_cards.view"}},
        {"membership_plans.", {"menu.member_manager.view", "menu.membership_plans.view"}},
        {"member_types.", {"menu.member_manager.view", "menu.member_types.view"}},
        {"accounts.", {"menu.accounts_manager.view"}},
        {"organization.", {"menu.settings.view", "menu.organization.view"}},
        {"library.", {"menu.settings.view", "menu.library_manager.view"}},
        {"staff_roles.", {"menu.settings.view", "menu.staff_roles.view"}},
        {"staff_users.", {"menu.settings.view", "menu.staff_accounts.view"}},
        {"ill.", {"menu.interlibrary_loans.view"}},
        {"acquisitions.", {"menu.acquisition_manager.view"}},
    };
    for (const SectionMenu& section : kSections) {
        if (permissionKey.rfind(section.prefix, 0) == 0) return section.menuKeys;
    }
    return {};
}

std::vector<std::string> StaffRoleFormState::setPermission(const std::string& key, bool selected) {
    if (!selected) {
        _selection.erase(key);
        return {};
    }
    _selection.insert(key);
    std::vector<std::string> ticked;
    const std::vector<std::string> offered = offeredKeys();
    for (const std::string& menuKey : sectionMenuKeys(key)) {
        // Only keys the form offers, so the role never holds a key nobody can untick.
        if (isSelected(menuKey) || std::find(offered.begin(), offered.end(), menuKey) == offered.end()) continue;
        _selection.insert(menuKey);
        ticked.push_back(menuKey);
    }
    return ticked;
}

bool StaffRoleFormState::isGroupFullySelected(const StaffRolePermissionGroup& group) const {
    return !group.permissions.empty() &&
           std::all_of(group.permissions.begin(), group.permissions.end(),
                       [this](const StaffRolePermission& permission) { return isSelected(permission.key); });
}

std::vector<std::string> StaffRoleFormState::toggleGroup(const StaffRolePermissionGroup& group) {
    const bool select = !isGroupFullySelected(group);
    std::vector<std::string> ticked;
    for (const auto& permission : group.permissions) {
        for (std::string& menuKey : setPermission(permission.key, select)) ticked.push_back(std::move(menuKey));
    }
    return ticked;
}

std::vector<std::string> StaffRoleFormState::offeredKeys() const {
    std::vector<std::string> keys;
    for (const auto& group : _groups) {
        for (const auto& permission : group.permissions) keys.push_back(permission.key);
    }
    return keys;
}

bool StaffRoleFormState::areAllOfferedSelected() const {
    const auto keys = offeredKeys();
    return !keys.empty() && std::all_of(keys.begin(), keys.end(), [this](const std::string& key) { return isSelected(key); });
}

void StaffRoleFormState::toggleAll() {
    if (areAllOfferedSelected()) {
        _selection.clear();
        return;
    }
    const auto keys = offeredKeys();
    _selection = std::set<std::string>(keys.begin(), keys.end());
}

std::string StaffRoleFormState::signature() const {
    // The set is already in ascending order.
    const std::vector<std::string> keys(_selection.begin(), _selection.end());
    const char separator = '\x1f';
    std::string text(trimUnicodeSpace(_name));
    text += separator;
    text += trimUnicodeSpace(_description);
    text += separator;
    text += _active ? "true" : "false";
    text += separator;
    text += join(keys, "|");
    return text;
}

bool StaffRoleFormState::nameMissing() const { return trimUnicodeSpace(_name).empty(); }

StaffRoleFormResult StaffRoleFormState::result() const {
    StaffRoleFormResult result;
    result.name = std::string(trimUnicodeSpace(_name));
    result.description = std::string(trimUnicodeSpace(_description));
    result.permissions.assign(_selection.begin(), _selection.end());
    result.isActive = _active;
    return result;
}

}  // namespace shelvora::staff_roles
