#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/staff_role.h"

namespace shelvora::staff_roles {

// A sorted copy: built-in (protected) roles first; then, when both creation times read as
// date-times and differ, the earlier; else by name in lower case.
std::vector<StaffRole> sortRoles(std::vector<StaffRole> roles);

// A saved role replaces the one with its id where it stands, else joins the list; the list is
// sorted again.
void mergeSavedRole(std::vector<StaffRole>& roles, const StaffRole& saved);

// The description as stored, or none when it is blank.
std::optional<std::string> shownDescription(const StaffRole& role);

// The organization a save or delete goes to: the one the last load used, else the configured
// one, else "local-organization".
std::string writeTenantId(const std::optional<std::string>& loadedTenantId,
                          const std::optional<std::string>& configuredTenantId);

}  // namespace shelvora::staff_roles
