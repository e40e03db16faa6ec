#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/staff_role.h"

namespace shelvora::staff_roles {

// The menu keys without which the sidebar never offers the section of `permissionKey` (none for a
// menu key itself or a right outside any section).
std::vector<std::string> sectionMenuKeys(const std::string& permissionKey);

// What the role form hands to the page's save callback: the name and description trimmed, the
// selected keys in ascending order.
struct StaffRoleFormResult {
    std::string name;
    std::string description;
    std::vector<std::string> permissions;
    bool isActive = true;
};

// The input of the role form and the rules of its buttons, apart from the widgets. The selection
// may hold keys no offered group lists (stored on the role): tiles and sections leave them alone,
// "Check all" and "Uncheck all" drop them.
class StaffRoleFormState {
public:
    StaffRoleFormState(const std::optional<StaffRole>& role, std::vector<StaffRolePermissionGroup> groups);

    const std::vector<StaffRolePermissionGroup>& groups() const { return _groups; }
    const std::set<std::string>& selection() const { return _selection; }
    bool isSelected(const std::string& key) const { return _selection.count(key) > 0; }

    const std::string& name() const { return _name; }
    const std::string& description() const { return _description; }
    bool isActive() const { return _active; }
    void setName(std::string name) { _name = std::move(name); }
    void setDescription(std::string description) { _description = std::move(description); }
    void setActive(bool active) { _active = active; }

    // Ticking a right of a section also ticks the menu keys that open that section, so the role
    // can reach what it was given; answers the menu keys ticked that way (none were before).
    std::vector<std::string> setPermission(const std::string& key, bool selected);
    // A section: every key of the group goes when all are selected, else all are added (with the
    // menu keys of their sections, answered as setPermission does).
    std::vector<std::string> toggleGroup(const StaffRolePermissionGroup& group);
    // The section's button reads "Uncheck section" only for a group with keys, all selected.
    bool isGroupFullySelected(const StaffRolePermissionGroup& group) const;
    // "Check all" / "Uncheck all": the selection becomes exactly the offered keys, or nothing when
    // they are all selected already (and there are some).
    void toggleAll();
    bool areAllOfferedSelected() const;

    // Name and description trimmed, the active flag and the sorted keys, joined with the unit
    // separator (code 31); Save is offered only while it differs from the one taken at the start.
    std::string signature() const;
    bool hasChanges() const { return signature() != _baseline; }
    // The trimmed name is empty.
    bool nameMissing() const;
    StaffRoleFormResult result() const;

private:
    std::vector<std::string> offeredKeys() const;

    std::vector<StaffRolePermissionGroup> _groups;
    std::set<std::string> _selection;
    std::string _name;
    std::string _description;
    bool _active = true;
    std::string _baseline;
};

}  // namespace shelvora::staff_roles
