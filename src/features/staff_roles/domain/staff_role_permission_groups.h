#pragma once

#include <vector>

#include "core/localization/app_language.h"
#include "core/services/staff_role_permission_catalog.h"

namespace shelvora::staff_roles {

// Every permission group with all of its keys in display order, every group and
// permission worded in `language`; no permission carries a description.
std::vector<StaffRolePermissionGroup> defaultGroups(AppLanguage language);

// The built-in groups completed by the catalogue: every catalogue key the built-in table lacks is
// added where the catalogue puts it, with the catalogue's own (English) label.
std::vector<StaffRolePermissionGroup> completeDefaultGroups(AppLanguage language);

// The groups the roles page shows and hands to the role form. Without service groups: the
// complete built-in groups. Otherwise the service's groups and permissions in the service's order,
// each relabelled by key from the complete built-in groups when they know the key (wherever the
// key stands there), else keeping the service's label; descriptions stay as the service sent them.
std::vector<StaffRolePermissionGroup> localizedGroups(AppLanguage language,
                                                      const std::vector<StaffRolePermissionGroup>& serviceGroups);

}  // namespace shelvora::staff_roles
