#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "core/services/interfaces/staff_role_service.h"

namespace shelvora {

class SqliteDatabase;

// Staff roles of local mode over the local store's role module, which checks the actor's
// permissions and refuses a role that grants keys the actor does not hold. Store refusals reach
// the caller unchanged.
class SqliteStaffRoleService final : public StaffRoleService {
public:
    explicit SqliteStaffRoleService(SqliteDatabase& database);

    StaffRoleListResult getStaffRoles(const std::string& tenantId) override;
    StaffRole createStaffRole(const StaffRoleDraft& draft) override;
    StaffRole updateStaffRole(const std::string& id, const StaffRoleDraft& draft) override;
    void deleteStaffRole(const std::string& id) override;

    // The groups the role editor starts from, before the catalogue completes them.
    static const std::vector<StaffRolePermissionGroup>& localPermissionGroups();
    // A stored role row as a role: its "permissions" text is a JSON list of keys; blank or
    // unreadable text gives none.
    static StaffRole fromLocalRow(const nlohmann::ordered_json& row);
    // Trimmed catalogue keys, without duplicates, in ascending order.
    static std::vector<std::string> sanitizePermissions(const std::vector<std::string>& keys);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
