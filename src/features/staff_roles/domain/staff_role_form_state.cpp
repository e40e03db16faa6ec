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

void StaffRoleFormState::setPermission(const std::string& key, bool selected) {
    if (selected) {
        _selection.insert(key);
    } else {
        _selection.erase(key);
    }
}

bool StaffRoleFormState::isGroupFullySelected(const StaffRolePermissionGroup& group) const {
    return !group.permissions.empty() &&
           std::all_of(group.permissions.begin(), group.permissions.end(),
                       [this](const StaffRolePermission& permission) { return isSelected(permission.key); });
}

void StaffRoleFormState::toggleGroup(const StaffRolePermissionGroup& group) {
    const bool select = !isGroupFullySelected(group);
    for (const auto& permission : group.permissions) setPermission(permission.key, select);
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
