#pragma once

#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::bench {

// The member tables and one organization for member-scale fixtures: "org-1" with the libraries
// lib-1 (Main) and lib-2 (Branch), the member type "type-1" (Student) and the plan "plan-1".
inline void seedMemberBenchOrganization(sqlite::Connection& db) {
    members::ensureMemberTables(db);
    db.execute(
        "INSERT INTO tenants (id, name, dialing_code, created_at) VALUES ('org-1', 'Org', '+880', '2025-01-01');"
        "INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('lib-1', 'org-1', 'Main', '2025-01-01'), "
        "('lib-2', 'org-1', 'Branch', '2025-01-02');"
        "INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
        "('type-1', 'org-1', 'Student', 'STU', 'bv_pwd_v1:bench', 'active');"
        "INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('plan-1', 'org-1', 'Std', 'STD', "
        "'active');");
}

}  // namespace shelvora::bench
